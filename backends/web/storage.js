// The page's store for the save file: its 2192 bytes, as base64 in one
// localStorage record. localStorage writes at once, so a save the game has
// committed is kept even if the tab is closed in the next moment. Whatever
// the record holds, the page never fails on it: a record it cannot use is set
// aside and the game starts from the defaults; a save the browser refuses is
// said on the page, under the picture.
//
// Two tabs of the game share the record. Each writes its save at once, and
// then, holding a lock of the page's address (the Web Locks API), reads the
// record afresh and puts its scores into whatever another tab stored
// meanwhile; a tab whose browser has no such lock does that when the other's
// record reaches it (the storage event). So two tabs saving in the same
// moment both keep their scores.
var pelmorixStorage = (function () {
  'use strict';
  var S = {};
  var SAVE_NAME = 'pelmorix.dat';
  var SAVE_SIZE = 2192;
  var RECORD = 'pelmorix-save';
  var FORMAT = 1;                          // the record's layout, written into it
  var SET_ASIDE = 'pelmorix-save-unusable';  // the last record that could not be used
  var LOCK = 'pelmorix-save';              // the Web Lock the tabs take around a merge
  var ENTRIES = 135;                       // the score table: groups of three, 16 bytes each
  var OLD_DATABASE = '/pelmorix-saved';    // where earlier pages kept the file (IDBFS)
  var OLD_KEY = OLD_DATABASE + '/' + SAVE_NAME;

  var gameDir = null;
  var kept = null;      // the base64 of what the store holds, as far as this page knows
  var unkept = null;    // the bytes of a save the browser refused, to try again at the end
  var ours = null;      // this tab's last save: its scores are merged into what another tab stores
  var saveCount = 0;
  var note = null;

  // --- the line under the picture ---

  function noteElement() {
    if (note) return note;
    note = document.createElement('p');
    note.id = 'storage-note';
    note.setAttribute('role', 'status');
    note.hidden = true;
    note.style.cssText = 'position:fixed;left:0;right:0;margin:0;padding:4px 8px;text-align:center;' +
      'font:14px/1.3 "DejaVu Sans", sans-serif;color:#fd6;background:rgba(0,0,0,0.75);pointer-events:none;';
    document.body.appendChild(note);
    window.addEventListener('resize', placeNote);
    return note;
  }

  // Never over the picture's lowest rows, where the menus' choices are, nor
  // over the page's controls: under the picture when the window has room
  // there, else above it, else in the strip on its left below the board's
  // controls, else over its top rows.
  function placeNote() {
    if (!note || note.hidden) return;
    var canvas = document.getElementById('screen');
    var r = canvas && !canvas.hidden ? canvas.getBoundingClientRect() : null;
    var s = note.style;
    s.top = s.bottom = s.left = s.right = s.width = '';
    if (!r || r.height <= 0) {
      s.left = s.right = '0';
      s.bottom = '0';
      return;
    }
    s.left = r.left + 'px';
    s.width = r.width + 'px';
    s.boxSizing = 'border-box';
    if (window.innerHeight - r.bottom >= note.offsetHeight) {
      s.top = r.bottom + 'px';
    } else if (r.top >= note.offsetHeight) {
      s.top = r.top - note.offsetHeight + 'px';
    } else if (r.left >= 120) {
      s.left = '0';
      s.width = r.left + 'px';
      s.top = '';
      s.bottom = '6px';
    } else {
      s.top = r.top + 'px';
    }
  }

  var noteTimer = null;
  var noteKind = null;

  // kind tells which trouble the line is about, so that only its end clears it.
  function say(kind, text, forMs) {
    var p = noteElement();
    clearTimeout(noteTimer);
    noteKind = kind;
    p.textContent = text;
    p.hidden = false;
    placeNote();
    if (forMs) noteTimer = setTimeout(function () { unsay(kind); }, forMs);
  }

  // Not over another line: after it.
  function sayWhenQuiet(kind, text, forMs) {
    if (note && !note.hidden) setTimeout(function () { sayWhenQuiet(kind, text, forMs); }, 1000);
    else say(kind, text, forMs);
  }

  function sayUnreadable() {
    say('heal', 'The stored scores could not be read: the game starts from the defaults.', 15000);
  }

  function unsay(kind) {
    if (!note || noteKind !== kind) return;
    note.hidden = true;
    noteKind = null;
  }

  // --- the record ---

  function encode(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
    return btoa(text);
  }

  // The bytes of a record's text, or null when it is not one this page can use.
  function decode(text) {
    var record;
    try {
      record = JSON.parse(text);
    } catch (e) {
      return null;
    }
    if (!record || typeof record !== 'object' || record.format !== FORMAT || typeof record.bytes !== 'string') return null;
    if (!/^[A-Za-z0-9+/]*={0,2}$/.test(record.bytes)) return null;
    var binary;
    try {
      binary = atob(record.bytes);
    } catch (e) {
      return null;
    }
    if (binary.length !== SAVE_SIZE) return null;
    var bytes = new Uint8Array(SAVE_SIZE);
    for (var i = 0; i < SAVE_SIZE; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The browser's localStorage, or null where the page may not have one
  // (storage switched off: even reading the property throws).
  function storage() {
    try {
      return window.localStorage || null;
    } catch (e) {
      return null;
    }
  }

  // Puts the bytes in the store; the name of the error when the browser refuses.
  function keep(bytes) {
    var text = encode(bytes);
    var store = storage();
    try {
      if (!store) throw new DOMException('no storage for this page', 'SecurityError');
      store.setItem(RECORD, JSON.stringify({ format: FORMAT, bytes: text }));
    } catch (e) {
      unkept = bytes;
      console.error('pelmorix: the save file was not kept', e);
      say('save', 'The scores could not be kept in this browser (' + (e && e.name || e) +
        '): they last until the tab is closed.');
      return e && e.name || 'Error';
    }
    kept = text;
    unkept = null;
    saveCount++;
    unsay('save');
    return null;
  }

  function fileBytes(path) {
    try {
      return FS.readFile(path);
    } catch (e) {
      return null;
    }
  }

  function putFile(bytes) {
    try {
      FS.writeFile(gameDir + '/' + SAVE_NAME, bytes);
    } catch (e) {
      console.error('pelmorix: the save file could not be put in the game folder', e);
    }
  }

  // --- two tabs' saves, merged as the game merges two files ---

  function entryName(bytes, i) {
    var name = '';
    for (var j = 0; j < 12 && bytes[16 * i + j] !== 0; j++) name += String.fromCharCode(bytes[16 * i + j]);
    return name;
  }

  function entryValue(bytes, i) {
    var at = 16 * i + 12;
    return (bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
  }

  function sameEntry(a, i, b, j) {
    return entryValue(a, i) === entryValue(b, j) && entryName(a, i) === entryName(b, j);
  }

  // Into's table with from's scores brought in by the table's rule: an entry
  // goes in where its group holds it fewer times than from does up to there
  // (so nothing is counted twice), below the equal ones; the "no one" entries
  // of a fresh table are never brought. A copy; the rest of into stays.
  function withScoresOf(into, from) {
    var table = Uint8Array.from(into);
    for (var group = 0; group < ENTRIES; group += 3) {
      var before = table.slice(16 * group, 16 * (group + 3));
      for (var i = 0; i < 3; i++) {
        var e = group + i;
        if (entryValue(from, e) === 0 && entryName(from, e) === 'no one') continue;
        var inFrom = 0, inTable = 0;
        for (var j = 0; j <= i; j++) if (sameEntry(from, group + j, from, e)) inFrom++;
        for (var k = 0; k < 3; k++) if (sameEntry(before, k, from, e)) inTable++;
        if (inFrom <= inTable) continue;
        var place = 0;
        while (place < 3 && !(entryValue(table, group + place) < entryValue(from, e))) place++;
        if (place === 3) continue;
        table.copyWithin(16 * (group + place + 1), 16 * (group + place), 16 * (group + 2));
        table.set(from.subarray(16 * e, 16 * e + 16), 16 * (group + place));
      }
    }
    return table;
  }

  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  function storedBytes() {
    var store = storage();
    try {
      return store ? decode(store.getItem(RECORD)) : null;
    } catch (e) {
      return null;
    }
  }

  // This tab's save put into the record as it stands now: this tab's
  // settings and name, everybody's scores. Written only when that adds
  // anything; the game's folder follows.
  function mergeIntoStored(bytes) {
    var stored = storedBytes();
    if (!stored) return;
    var merged = withScoresOf(bytes, stored);
    if (!sameBytes(merged, stored)) keep(merged);
    putFile(merged);
  }

  // A save kept at once and then merged, in turn with the other tabs.
  function mergeInTurn(bytes) {
    ours = bytes;
    var locks = null;
    try {
      locks = navigator.locks || null;
    } catch (e) { /* none */ }
    if (!locks || typeof locks.request !== 'function') return;  // the storage event does it
    locks.request(LOCK, function () { mergeIntoStored(bytes); }).catch(function (e) {
      console.error('pelmorix: the save could not be merged with the other tabs', e);
    });
  }

  // --- a save kept by an earlier page, in Emscripten's IDBFS database ---

  // Settles with what the request gives, or null after ms.
  function request(make, ms) {
    return new Promise(function (resolve) {
      var timer = setTimeout(function () { resolve(null); }, ms);
      function done(value) {
        clearTimeout(timer);
        resolve(value);
      }
      try {
        make(done);
      } catch (e) {
        done({ error: e });
      }
    });
  }

  // The old database's save file and whether the database may go now. The
  // database may hold anything (another layout, another version, a folder
  // where the file was, timestamps of any type): only a record with 2192
  // bytes of contents is taken, and the database is never created here.
  async function readOldSave() {
    var idb;
    try {
      idb = window.indexedDB;
    } catch (e) {
      idb = null;
    }
    if (!idb) return { bytes: null, done: false };
    if (typeof idb.databases === 'function') {
      var list = await request(function (done) {
        idb.databases().then(done, function (e) { done({ error: e }); });
      }, 3000);
      if (Array.isArray(list) && !list.some(function (d) { return d && d.name === OLD_DATABASE; }))
        return { bytes: null, done: false };
    }
    var opened = await request(function (done) {
      var open = idb.open(OLD_DATABASE);
      // No such database: the open would create one, so it is called off.
      open.onupgradeneeded = function () { open.transaction.abort(); };
      open.onsuccess = function () { done({ db: open.result }); };
      open.onerror = function (event) {
        event.preventDefault();
        done({ error: open.error });
      };
      open.onblocked = function () { done({ error: 'blocked' }); };
    }, 3000);
    if (!opened) return { bytes: null, done: false };
    if (!opened.db) return { bytes: null, done: opened.error && opened.error.name !== 'AbortError' };
    var db = opened.db;
    var value = null;
    if (db.objectStoreNames.contains('FILE_DATA')) {
      value = await request(function (done) {
        var get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get(OLD_KEY);
        get.onsuccess = function () { done(get.result); };
        get.onerror = function (event) {
          event.preventDefault();
          done(null);
        };
      }, 3000);
    }
    try {
      db.close();
    } catch (e) { /* closed already */ }
    var contents = value && typeof value === 'object' ? value.contents : null;
    var bytes = null;
    if (contents instanceof ArrayBuffer) contents = new Uint8Array(contents);
    if (ArrayBuffer.isView(contents) && contents.byteLength === SAVE_SIZE)
      bytes = new Uint8Array(contents.buffer.slice(contents.byteOffset, contents.byteOffset + SAVE_SIZE));
    return { bytes: bytes, done: true, unusable: !bytes && value !== undefined && value !== null };
  }

  function dropOldDatabase() {
    try {
      var del = window.indexedDB.deleteDatabase(OLD_DATABASE);
      del.onerror = function (event) { event.preventDefault(); };
    } catch (e) { /* it stays; nothing reads it again once the record exists */ }
  }

  // --- the game's side ---

  // Before the game starts: the stored save into the game's folder.
  S.load = async function (dir) {
    gameDir = dir;
    var store = storage();
    var text = null;
    if (!store) {
      say('storage', 'This browser keeps nothing for this page: scores and settings last until the tab is closed.');
    } else {
      try {
        text = store.getItem(RECORD);
      } catch (e) {
        text = null;
      }
    }
    if (text !== null) {
      var bytes = decode(text);
      if (bytes) {
        putFile(bytes);
        kept = encode(bytes);
        return;
      }
      // Kept beside, not destroyed: it may be a later page's. It takes the
      // place of the last one set aside; one too large to be kept twice in
      // the store is dropped, and that is said.
      var asideKept = true;
      try {
        store.removeItem(SET_ASIDE);
        store.setItem(SET_ASIDE, text);
      } catch (e) {
        asideKept = false;
      }
      try {
        store.removeItem(RECORD);
      } catch (e) { /* the first save replaces it */ }
      if (asideKept) {
        console.warn('pelmorix: the stored save could not be used and was set aside as ' + SET_ASIDE);
        sayUnreadable();
      } else {
        console.warn('pelmorix: the stored save could not be used and was too large to set aside');
        say('heal', 'The stored scores could not be read, and were too large to keep aside: ' +
          'the game starts from the defaults.', 15000);
      }
      return;
    }
    // Nothing stored yet: a save from an earlier page is carried over once.
    var old;
    try {
      old = await readOldSave();
    } catch (e) {
      old = { bytes: null, done: false };
    }
    if (old.bytes) {
      putFile(old.bytes);
      if (store && keep(old.bytes) === null) dropOldDatabase();
    } else if (old.done) {
      if (old.unusable) sayUnreadable();
      dropOldDatabase();
    }
  };

  // commit_file: the game has put the save's new bytes down (in a temporary
  // file it renames next, or in the file itself). The store takes them now;
  // 0 when it did.
  S.commit = function (fd) {
    var stream = FS.getStream(fd);
    var node = stream && stream.node;
    var bytes = null;
    // The file's node holds its bytes even when its name is already gone.
    if (node && node.contents && typeof node.usedBytes === 'number')
      bytes = Uint8Array.from(node.contents.slice(0, node.usedBytes));
    else if (stream && stream.path)
      bytes = fileBytes(stream.path);
    if (!bytes || bytes.length !== SAVE_SIZE) {
      console.error('pelmorix: a committed file is not a save file', stream && stream.path);
      return -1;
    }
    if (keep(bytes) !== null) return -1;
    mergeInTurn(bytes);
    return 0;
  };

  // The tab going away: a save the browser refused gets one more try, and a
  // save file changed past the store (by any way) is kept, merged into what
  // the store holds now. A file the store already holds is not written
  // again, so a tab left open long does not put back its old settings over
  // another tab's newer ones.
  function atTheEnd() {
    if (!gameDir) return;
    var bytes = fileBytes(gameDir + '/' + SAVE_NAME);
    if (!(bytes && bytes.length === SAVE_SIZE && encode(bytes) !== kept)) bytes = unkept;
    if (!bytes) return;
    var stored = storedBytes();
    var merged = stored ? withScoresOf(bytes, stored) : bytes;
    if (!sameBytes(merged, stored)) keep(merged);
  }
  window.addEventListener('pagehide', atTheEnd);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') atTheEnd();
  });

  // Another tab of the game kept its save: the file in this tab's folder
  // follows, so that what this tab reads next is the latest. Should that
  // save lack this tab's last scores (the two saved in the same moment, and
  // the lock did not keep them apart, or there is none), they go into it and
  // it is stored again; its settings stand.
  window.addEventListener('storage', function (event) {
    if (!gameDir || event.key !== RECORD || event.newValue === null) return;
    var bytes = decode(event.newValue);
    if (!bytes) return;
    kept = encode(bytes);
    var merged = ours ? withScoresOf(bytes, ours) : bytes;
    if (!sameBytes(merged, bytes)) keep(merged);
    putFile(merged);
  });

  // A save that holds a score: the browser is asked, once, to keep the page's
  // storage for good, since one short of space (or Safari after a week
  // without a visit) may clear it. A refusal is said once, for a moment.
  var PERSIST_REFUSED = 'pelmorix-persist-refused';
  var askedForGood = false;
  S.keepForGood = function () {
    if (askedForGood) return;
    askedForGood = true;
    var manager = navigator.storage;
    if (!manager || typeof manager.persist !== 'function') return;
    Promise.resolve(typeof manager.persisted === 'function' ? manager.persisted() : false).then(function (already) {
      return already || manager.persist();
    }).then(function (granted) {
      if (granted) return;
      var store = storage();
      try {
        if (!store || store.getItem(PERSIST_REFUSED)) return;
        store.setItem(PERSIST_REFUSED, '1');
      } catch (e) {
        return;
      }
      sayWhenQuiet('persist', 'This browser may clear the scores when it runs short of space: ' +
        'the scores button beside the picture keeps a copy (pelmorix.dat).', 8000);
    }, function () {});
  };

  S.say = say;
  S.placeNote = placeNote;

  // For the page's own tests.
  S.inspect = function () {
    var bytes = gameDir ? fileBytes(gameDir + '/' + SAVE_NAME) : null;
    return {
      saveCount: saveCount,
      saveFile: bytes ? encode(bytes) : null,
      note: note && !note.hidden ? note.textContent : null
    };
  };

  return S;
})();
