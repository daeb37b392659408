// The page's offline copy. Online, every file comes from the server as
// usual (so a new build is played on the very next visit) and the copy is
// brought up to date; without the network the copy is played.
'use strict';
var CACHE = 'pelmorix';
var PAGE_FILES = ['./', 'index.html', 'pelmorix.js', 'pelmorix.wasm', 'pelmorix.data', 'manifest.webmanifest',
                  'pelmorix-32.png', 'pelmorix-192.png', 'pelmorix-512.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Straight from the server: a copy in the browser's HTTP cache may be older.
    return cache.addAll(PAGE_FILES.map(function (name) { return new Request(name, { cache: 'no-cache' }); }));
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

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request, { cache: 'no-cache' }).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.put(request, copy); }));
    }
    return response;
  }, function () {
    return fromCopy(request);
  }));
});
