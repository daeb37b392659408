// The gamepads, read once a frame and handed to the PC, which turns them into the keys the keyboard gives.
(function (P, page) {
  'use strict';
  var PAD = 4;  // as host.cpp reads it

  // The standard mapping: the D-pad (buttons 12-15), A (0), B (1) and Start
  // (9), in the PC's order of pad controls, and the left stick (axes 0, 1).
  // The PC's pad part (backends/pc/pad_keys) turns them into keys and
  // repeats them, as on the desktop, so a record holds keys: the page only
  // reads the pads, once a frame while one is connected, and hands over
  // what they hold.
  var PAD_BUTTONS = [12, 13, 14, 15, 0, 1, 9, 3];
  var padPolling = false, padSent = null;

  function padButton(pad, i) {
    var b = pad.buttons[i];
    return !!b && (typeof b === 'object' ? b.pressed : b === 1);
  }
  // An axis as the PC's -32768..32767.
  function padAxis(pad, i) {
    var v = pad.axes && pad.axes.length > i ? +pad.axes[i] || 0 : 0;
    return Math.max(-32768, Math.min(32767, Math.round(v * 32767)));
  }

  function connectedPads() {
    var all = navigator.getGamepads ? navigator.getGamepads() : [];
    var pads = [];
    for (var i = 0; i < all.length; i++) if (all[i] && all[i].connected !== false) pads.push(all[i]);
    return pads;
  }

  function pollPads() {
    var pads = connectedPads();
    if (!pads.length) {
      padPolling = false;
      if (padSent !== null) page.queue(PAD, -1, 0);  // gone: nothing stays held
      padSent = null;
      return;
    }
    // Every pad's buttons count; the stick is the one pushed furthest.
    var held = 0, x = 0, y = 0;
    pads.forEach(function (pad) {
      PAD_BUTTONS.forEach(function (button, bit) { if (padButton(pad, button)) held |= 1 << bit; });
      var px = padAxis(pad, 0), py = padAxis(pad, 1);
      if (Math.abs(px) + Math.abs(py) > Math.abs(x) + Math.abs(y)) { x = px; y = py; }
    });
    var stick = ((x & 0xffff) << 16) | (y & 0xffff);
    // A change, and every frame while something is held, so that its
    // repeat comes on time.
    var pushed = held || Math.abs(x) > 8192 || Math.abs(y) > 8192;
    if (padSent === null || held !== padSent.held || stick !== padSent.stick || pushed) {
      if (padSent === null || (held & ~padSent.held)) page.startSound();
      page.queue(PAD, held, stick);
      padSent = { held: held, stick: stick };
    }
    requestAnimationFrame(pollPads);
  }

  window.addEventListener('gamepadconnected', function () {
    if (padPolling) return;
    padPolling = true;
    requestAnimationFrame(pollPads);
  });
})(pelmorix, pelmorixPage);
