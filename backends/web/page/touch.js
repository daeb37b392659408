// What a touch screen lacks of the keyboard: a text field for the name, so the phone's keyboard comes up, and the board's Q and Esc.
(function (P, page) {
  'use strict';
  var KEY = 3;  // as host.cpp reads it
  var BOARD = 1, NAME = 2;  // what the game's screen asks for, as host.cpp tells it
  var ASK_FOR_MS = 4000;  // how long "tap again to end" waits for the second tap

  var canvas = document.getElementById('screen');
  var nameForm = document.getElementById('name-form');
  var nameField = document.getElementById('name-field');
  var giveUpButton = document.getElementById('give-up');
  var endGameButton = document.getElementById('end-game');
  var screen = 0;

  function key(word) {
    page.startSound();
    page.queue(KEY, word, 0);
  }

  // --- the name: what the field holds reaches the game as the keys that make it ---

  // What the game keeps of a text, as its name entry does: letters in lower
  // case and spaces, nine at most. The field shows no more than that, so
  // that a Backspace in it takes away what the game took.
  function kept(text) {
    return text.toLowerCase().replace(/[^a-z ]/g, '').slice(0, 9);
  }
  var sent = '';  // the field's text as the game has had it

  // Any change of the field, however the keyboard made it (keys, input
  // events alone, a composition, a suggestion taken): Backspaces for what
  // went after the part that stayed, then the new characters, every one, for
  // the game's own rules to keep or not.
  function fieldChanged(event) {
    var now = nameField.value;
    var same = 0;
    while (same < sent.length && same < now.length && sent[same] === now[same]) same++;
    for (var i = same; i < sent.length; i++) key(8);
    for (var j = same; j < now.length; j++) {
      var code = now.charCodeAt(j);
      if (code >= 32 && code < 127) key(code);
    }
    sent = now;
    if (event && event.isComposing) return;  // a composition is left alone until it ends
    var clean = kept(now);
    if (clean !== now) {
      nameField.value = clean;
      sent = clean;
    }
  }
  nameField.addEventListener('input', fieldChanged);
  nameField.addEventListener('compositionend', function () { fieldChanged(null); });
  // The keyboard's Enter ("done") ends the name; where it came as a key,
  // keys.js has sent it already and the form is not sent.
  nameForm.addEventListener('submit', function (event) {
    event.preventDefault();
    key(13);
  });

  // Over the name's row of the picture, where the game draws it.
  function placeField() {
    var r = canvas.getBoundingClientRect();
    nameForm.style.left = r.left + 'px';
    nameForm.style.top = r.top + r.height * 96 / 200 + 'px';
    nameForm.style.width = r.width + 'px';
    nameForm.style.height = Math.max(24, r.height * 24 / 200) + 'px';
  }
  window.addEventListener('resize', placeField);

  // A tap on the picture during the name entry brings up the phone's
  // keyboard; a click there with a mouse does the same and changes nothing.
  function focusField() {
    if (screen !== NAME) return;
    placeField();
    nameField.focus({ preventScroll: true });
  }
  canvas.addEventListener('pointerdown', focusField);
  canvas.addEventListener('click', focusField);

  // --- the board: give up (Q) and end the game (Esc), the second asked for once ---

  var askTimer = null;
  function stopAsking() {
    clearTimeout(askTimer);
    askTimer = null;
    endGameButton.classList.remove('asking');
    endGameButton.textContent = 'end game';
  }
  giveUpButton.addEventListener('click', function () { key('q'.charCodeAt(0)); });
  endGameButton.addEventListener('click', function () {
    if (askTimer === null) {
      endGameButton.classList.add('asking');
      endGameButton.textContent = 'tap again to end';
      askTimer = setTimeout(stopAsking, ASK_FOR_MS);
      return;
    }
    stopAsking();
    key(27);
  });

  function showControls() {
    var board = screen === BOARD && page.touchScreen() && page.exitStatus() === null;
    if (!board) stopAsking();
    giveUpButton.hidden = endGameButton.hidden = !board;
    nameForm.hidden = screen !== NAME || page.exitStatus() !== null;
  }
  window.addEventListener('resize', showControls);

  // The game's screen changed: a board, the name entry or anything else.
  P.setScreen = function (what) {
    var was = screen;
    screen = what;
    if (screen === NAME && was !== NAME) {
      // A fresh name: the game starts from nothing too.
      nameField.value = '';
      sent = '';
      placeField();
    }
    if (screen !== NAME && document.activeElement === nameField) canvas.focus({ preventScroll: true });
    showControls();
  };
  page.screenEnded = function () {
    screen = 0;
    showControls();
  };
  page.nameField = nameField;
})(pelmorix, pelmorixPage);
