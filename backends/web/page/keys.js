// The keyboard: each key the game knows as the BIOS word it would store, the character or an extended key's scan code << 8.
(function (P, page) {
  'use strict';
  var KEY = 3;  // as host.cpp reads it

  // Tab is the browser's, to move between the page's controls: the game never reads it.
  var named = { Enter: 13, Backspace: 8, Escape: 27 };
  var extended = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79,
    PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68
  };
  var letterScan = {
    KeyQ: 16, KeyW: 17, KeyE: 18, KeyR: 19, KeyT: 20, KeyY: 21, KeyU: 22, KeyI: 23, KeyO: 24, KeyP: 25,
    KeyA: 30, KeyS: 31, KeyD: 32, KeyF: 33, KeyG: 34, KeyH: 35, KeyJ: 36, KeyK: 37, KeyL: 38,
    KeyZ: 44, KeyX: 45, KeyC: 46, KeyV: 47, KeyB: 48, KeyN: 49, KeyM: 50
  };

  // The word the BIOS would store for a key press, or null to leave the key
  // to the browser (reload, its own full screen, developer tools, shortcuts).
  function biosWord(event) {
    var key = event.key;
    if (event.ctrlKey || event.metaKey) return null;
    if (event.altKey) {
      if (letterScan[event.code]) return letterScan[event.code] << 8;
      var f = /^F([0-9]+)$/.exec(key);
      if (f && +f[1] >= 1 && +f[1] <= 10) return (103 + +f[1]) << 8;
      return null;
    }
    if (named[key] !== undefined) return named[key];
    if (extended[key] !== undefined) {
      var scan = extended[key];
      if (event.shiftKey && scan >= 59 && scan <= 68) scan += 25;
      return scan << 8;
    }
    if (key.length === 1) {
      var code = key.charCodeAt(0);
      if (code >= 32 && code < 127) return code;
    }
    return null;
  }

  // The PC's keyboard buffer keeps the key or drops it when full.
  window.addEventListener('keydown', function (event) {
    // The page's own buttons and the file input take their keys (Enter on
    // "Start again").
    var target = event.target;
    if (target && (target.tagName === 'BUTTON' || (target.tagName === 'INPUT' && target !== page.nameField))) return;
    var word = biosWord(event);
    if (word === null) return;
    // In the name's text field the characters and Backspace go in as the
    // field's input (touch.js), as a phone's keyboard sends them; Enter, Esc
    // and the arrows go to the game from here.
    if (target === page.nameField && (word === 8 || (word >= 32 && word < 127))) return;
    event.preventDefault();
    page.startSound();
    page.queue(KEY, word, 0);
  });
})(pelmorix, pelmorixPage);
