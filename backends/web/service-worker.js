// The page's offline copy. Online, every file comes from the server as
// usual (so a new build is played on the very next visit) and the copy is
// brought up to date; without the network the copy is played. Only a file
// that arrives whole is kept: the build lists the size and the SHA-256 of
// each file it serves (files.json), and a response that differs (a deploy
// cut short, a proxy's error page sent as 200) leaves the last whole copy.
'use strict';
var CACHE = 'pelmorix';
var LIST = 'files.json';
var list = null;  // the build's list, as the server has it now

function freshList() {
  list = fetch(LIST, { cache: 'no-cache' }).then(function (response) {
    return response.ok ? response.json() : null;
  }).catch(function () { return null; });
  return list;
}

// A file's name in the list: its path under the worker's scope.
function nameOf(url) {
  var path = new URL(url).pathname, scope = new URL(self.registration.scope).pathname;
  var name = path.indexOf(scope) === 0 ? path.slice(scope.length) : path;
  return name === '' ? 'index.html' : name;
}

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
}

// What is wrong with a response for the list's file, or null when it is whole.
function fault(wanted, response) {
  return response.arrayBuffer().then(function (body) {
    if (body.byteLength !== wanted.size) return 'with ' + body.byteLength + ' of its ' + wanted.size + ' bytes';
    if (!self.crypto || !self.crypto.subtle) return null;
    return self.crypto.subtle.digest('SHA-256', body).then(function (sum) {
      return hex(sum) === wanted.sha256 ? null : 'with other bytes than the build made';
    });
  });
}

function tell(name, what) {
  return self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then(function (windows) {
    windows.forEach(function (w) { w.postMessage({ type: 'pelmorix-not-kept', name: name, what: what }); });
  });
}

// Keeps a response of the build's list when it is whole; says so when not.
function keep(request, response) {
  var name = nameOf(request.url || request);
  return (list || freshList()).then(function (files) {
    var wanted = files && Object.prototype.hasOwnProperty.call(files, name) ? files[name] : null;
    if (!wanted) return undefined;
    var copy = response.clone();
    return fault(wanted, response).then(function (what) {
      if (what) return tell(name, what);
      return caches.open(CACHE).then(function (cache) { return cache.put(request, copy); });
    });
  });
}

self.addEventListener('install', function (event) {
  event.waitUntil(freshList().then(function (files) {
    if (!files) throw new Error('no ' + LIST + ' on the server');
    // Straight from the server: a copy in the browser's HTTP cache may be older.
    return Promise.all(Object.keys(files).map(function (name) {
      var request = new Request(name, { cache: 'no-cache' });
      return fetch(request).then(function (response) {
        if (!response.ok) return tell(name, 'with status ' + response.status);
        return keep(new Request(name), response);
      }, function () { return undefined; });
    }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

function fromCopy(request) {
  return caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (kept) {
      if (kept) return kept;
      if (request.mode === 'navigate') return cache.match('index.html');
      return undefined;
    });
  }).then(function (kept) {
    return kept || Response.error();
  });
}

// A server that answers nothing for this long, or stops sending, is as
// good as no network when there is a copy to play.
var STALL_MS = 2000;  // sooner than the page gives up on a file (index.html)

// The whole body of a response, or a failure once nothing of it came for STALL_MS.
function wholeBody(response) {
  var reader = response.body.getReader(), parts = [], size = 0;
  return new Promise(function (resolve, reject) {
    var timer = null;
    function poke() {
      clearTimeout(timer);
      timer = setTimeout(function () {
        reader.cancel().catch(function () {});
        reject(new Error('stalled'));
      }, STALL_MS);
    }
    function next() {
      poke();
      reader.read().then(function (part) {
        if (!part.done) {
          parts.push(part.value);
          size += part.value.length;
          next();
          return;
        }
        clearTimeout(timer);
        var all = new Uint8Array(size), at = 0;
        parts.forEach(function (p) { all.set(p, at); at += p.length; });
        resolve(all);
      }, function (error) {
        clearTimeout(timer);
        reject(error);
      });
    }
    next();
  });
}

function answeredInTime(request) {
  return new Promise(function (resolve, reject) {
    var timer = setTimeout(function () { reject(new Error('no answer')); }, STALL_MS);
    fetch(request, { cache: 'no-cache' }).then(function (response) {
      clearTimeout(timer);
      resolve(response);
    }, function (error) {
      clearTimeout(timer);
      reject(error);
    });
  });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // A visit reads the build's list afresh: the files that follow are of it.
  if (request.mode === 'navigate') freshList();
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true });
  }).then(function (kept) {
    if (!kept) {
      return fetch(request, { cache: 'no-cache' }).then(function (response) {
        if (response.ok) event.waitUntil(keep(request, response.clone()));
        return response;
      }, function () {
        return fromCopy(request);
      });
    }
    // With a copy to play, the server's file is taken only when it comes
    // whole; an error, a break or a stall plays the copy.
    return answeredInTime(request).then(function (response) {
      if (!response.ok || !response.body) return kept;
      return wholeBody(response).then(function (body) {
        var whole = new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers });
        event.waitUntil(keep(request, whole.clone()));
        return whole;
      }, function () { return kept; });
    }, function () { return kept; });
  }));
});
