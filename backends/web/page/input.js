// The input queue: moves, buttons, keys and the pads' controls for the game, in order, and the mouse.
(function (P, page) {
  'use strict';
  var EVENT_SLOTS = 4096;  // input the game has not taken in yet
  var MOVE = 1, BUTTON = 2;  // as host.cpp reads them; the other files name theirs
  var canvas = document.getElementById('screen');
  var events = [];
  var inputWaiters = [];
  var live = { buttons: 0, x: 0, y: 0 };  // the mouse as the page sees it now
  page.live = live;

  function wakeInput() {
    var waiting = inputWaiters;
    inputWaiters = [];
    for (var i = 0; i < waiting.length; i++) waiting[i]();
  }

  // Moves that follow one another are one move: only where the pointer is
  // when the game looks matters, and where each button changed.
  function queue(kind, a, b) {
    var last = events[events.length - 1];
    if (kind === MOVE && last && last[0] === MOVE) {
      last[1] = a;
      last[2] = b;
    } else if (events.length < EVENT_SLOTS) {
      events.push([kind, a, b]);
    }
    wakeInput();
  }
  page.queue = queue;
  page.wakeInput = wakeInput;

  // The next event for the game into two ints of its memory; its kind, or 0.
  P.takeEvent = function (aAt, bAt) {
    var e = events.shift();
    if (!e) return 0;
    HEAP32[aAt >> 2] = e[1];
    HEAP32[bAt >> 2] = e[2];
    return e[0];
  };

  // The PC has nothing to do until the time: the next input event, or then.
  P.waitInput = async function (until) {
    if (!events.length) {
      var left = until - P.clock();
      await new Promise(function (resolve) {
        if (left < 1) {
          page.turn().then(resolve);
          return;
        }
        // A timer's delay is whole milliseconds, cut short: rounded down it
        // would wake the loop just before its second, only to sleep again.
        var timer = setTimeout(resolve, Math.ceil(left));
        inputWaiters.push(function () {
          clearTimeout(timer);
          resolve();
        });
      });
    }
    await page.afterWait();
  };

  // Mouse units through the canvas rectangle: x 0..639, y 0..199.
  function place(event) {
    var r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return;
    var x = Math.floor((event.clientX - r.left) * 640 / r.width);
    var y = Math.floor((event.clientY - r.top) * 200 / r.height);
    x = Math.max(0, Math.min(639, x));
    y = Math.max(0, Math.min(199, y));
    if (x === live.x && y === live.y) return;
    live.x = x;
    live.y = y;
    queue(MOVE, x, y);
    page.arrowMoved();
  }

  // The game puts the pointer somewhere itself when an arrow moves it: the
  // arrow is drawn there until the mouse takes it elsewhere.
  P.placeArrow = function (x, y) {
    if (x === live.x && y === live.y) return;
    live.x = x;
    live.y = y;
    page.arrowMoved();
  };

  function setButtons(buttons) {
    for (var bit = 1; bit <= 2; bit <<= 1)
      if ((buttons ^ live.buttons) & bit) queue(BUTTON, bit, buttons & bit ? 1 : 0);
    live.buttons = buttons;
  }

  // The left button is bit 0 and the right one bit 1, as the driver reports
  // them. A button counts when it went down on the picture (which then holds
  // the pointer until it comes up); elsewhere on the page only releases do.
  var held = 0;
  function onPointer(event) {
    place(event);
    var down = event.type === 'pointercancel' ? 0 : event.buttons & 3;
    held = event.target === canvas ? down : held & down;
    setButtons(held);
  }

  canvas.addEventListener('pointerdown', function (event) {
    page.startSound();
    if (canvas.setPointerCapture) {
      try { canvas.setPointerCapture(event.pointerId); } catch (e) { /* not capturable */ }
    }
    event.preventDefault();
    onPointer(event);
  });
  window.addEventListener('pointermove', onPointer);
  window.addEventListener('pointerup', onPointer);
  window.addEventListener('pointercancel', onPointer);
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // A button still down when the page loses the focus would never come up.
  function releaseAll() {
    held = 0;
    setButtons(0);
  }
  window.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) releaseAll();
  });

  page.inputFigures = function () {
    return { mouse: [live.x, live.y], queuedEvents: events.length };
  };
})(pelmorix, pelmorixPage);
