// The keyboard: each key the game knows as the BIOS word it would store, the character or an extended key's scan code << 8.
(function (P, page) {
  'use strict';
  var KEY = 3;  // as host.cpp reads it

  // The PC's key table (pelmorixKeys, made from backends/pc/bios_keys.cpp
  // when the page is built) by the key's place, event.code. An event
  // without a place (a phone's keyboard, one a page makes) finds its row by
  // what it types or by its name, which for the named keys is the place's.
  var rows = {}, byKey = {};
  pelmorixKeys.forEach(function (row) {
    rows[row[0]] = row;
    byKey[row[0]] = row;
    [row[1], row[2]].forEach(function (word) {
      var c = word >= 32 && word < 127 ? String.fromCharCode(word) : null;
      if (c && !byKey[c]) byKey[c] = row;
    });
  });
  function rowOf(event) { return (event.code ? rows[event.code] : byKey[event.key]) || null; }

  // Keys the browser keeps for itself although the PC knows them: Tab, to
  // move between the page's controls (the game never reads it), reloading and
  // its developer tools. Every key with the Meta key is the browser's too.
  function browsersOwn(event) {
    var row = rowOf(event), place = row ? row[0] : '';
    if (event.metaKey || place === 'Tab') return true;
    if (place === 'F5' && !event.altKey) return true;
    if (event.ctrlKey && !event.altKey && place === 'KeyR') return true;
    return event.ctrlKey && event.shiftKey && /^Key[IJC]$/.test(place);
  }

  // The word the BIOS would store for a key press, as the PC's bios_word
  // makes it: Alt wins over Ctrl, Ctrl over what the layout typed, and that
  // over Shift; a key the table lacks gives only what it types. 0 where the
  // PC stores nothing (F11, F12, Ctrl with a digit): the browser keeps it.
  function biosWord(event) {
    var row = rowOf(event), key = event.key;
    if (event.altKey) return row ? row[4] : 0;
    if (event.ctrlKey) return row ? row[3] : 0;
    if (key.length === 1 && key.charCodeAt(0) >= 32 && key.charCodeAt(0) < 127) return key.charCodeAt(0);
    return row ? (event.shiftKey ? row[2] : row[1]) : 0;
  }
  page.biosWord = biosWord;

  // The PC's keyboard buffer keeps the key or drops it when full.
  window.addEventListener('keydown', function (event) {
    // The page's own buttons, its link and the file inputs take their keys
    // (Enter on "Start again").
    var target = event.target;
    if (target && (target.tagName === 'BUTTON' || target.tagName === 'A' ||
                   (target.tagName === 'INPUT' && target !== page.nameField))) return;
    if (browsersOwn(event)) return;
    var word = biosWord(event);
    if (!word) return;
    // In the name's text field the characters and Backspace go in as the
    // field's input (touch.js), as a phone's keyboard sends them; Enter, Esc
    // and the arrows go to the game from here.
    if (target === page.nameField && (word === 8 || (word >= 32 && word < 127))) return;
    event.preventDefault();
    page.startSound();
    page.queue(KEY, word, 0);
  });
})(pelmorix, pelmorixPage);
