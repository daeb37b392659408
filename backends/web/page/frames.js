// The frame on the canvas: 320 x 200 indices through a 256-entry colour table, with the driver's arrow.
(function (P, page) {
  'use strict';
  var canvas = document.getElementById('screen');
  var textScreen = document.getElementById('text');
  var textOutput = document.getElementById('text-output');
  var context = canvas.getContext('2d', { alpha: false });
  var image = context.createImageData(320, 200);
  var imageWords = new Uint32Array(image.data.buffer);

  var graphics = false;
  var frame = new Uint8Array(64000);
  var colours = new Uint8Array(768);
  var mask = 255;
  var framed = false;       // a frame came since the mode changed
  var arrowShown = false;   // the driver's pointer shows in that frame
  var arrow = null;         // 16 x 16 colour indices, 255 where the frame shows through
  var rgba = new Uint32Array(256);
  var levels = null;        // a six-bit component's 8-bit brightness, from the PC
  var framePending = false;
  var firstFrameAt = null, firstPictureAt = null;  // ms after the navigation began
  // What the canvas holds: the frame without the arrow, its colours, and
  // where the arrow went over it. A mask of -1: nothing of this mode yet.
  var drawn = new Uint8Array(64000);
  var drawnColours = new Uint8Array(768);
  var drawnMask = -1;
  var drawnArrow = null;
  var frameWords = new Uint32Array(frame.buffer), drawnWords = new Uint32Array(drawn.buffer);

  // The browser's own arrow never covers the driver's.
  canvas.style.cursor = 'none';

  P.setArrow = function (at) { arrow = HEAPU8.slice(at, at + 256); };
  P.setLevels = function (at) { levels = HEAPU8.slice(at, at + 64); };

  // A frame that differs from the last one: kept, and drawn at the next
  // animation frame, so a frame that changes several times in one costs one
  // drawing.
  P.present = function (pixelsAt, coloursAt, pixelMask, pointerShown) {
    frame.set(HEAPU8.subarray(pixelsAt, pixelsAt + 64000));
    colours.set(HEAPU8.subarray(coloursAt, coloursAt + 768));
    mask = pixelMask;
    arrowShown = !!pointerShown;
    framed = true;
    askForFrame();
  };

  function sameColours() {
    for (var i = 0; i < 768; i++) if (colours[i] !== drawnColours[i]) return false;
    return true;
  }

  // The part of the canvas to draw again, grown to take in a rectangle.
  var dirty = { left: 320, top: 200, right: 0, bottom: 0 };
  function touch(left, top, right, bottom) {
    dirty.left = Math.min(dirty.left, Math.max(0, left));
    dirty.top = Math.min(dirty.top, Math.max(0, top));
    dirty.right = Math.max(dirty.right, Math.min(320, right));
    dirty.bottom = Math.max(dirty.bottom, Math.min(200, bottom));
  }

  // Only what changed since the last drawing goes to the canvas: a new
  // colour table redraws the whole picture, a frame the rows and columns
  // it changed, and the arrow the square it left and the one it covers.
  function draw() {
    if (!graphics || !framed) return;
    var i, x, y;
    dirty.left = 320; dirty.top = 200; dirty.right = 0; dirty.bottom = 0;
    if (mask !== drawnMask || !sameColours()) {
      for (i = 0; i < 256; i++) {
        var c = 3 * (i & mask);
        var r = levels[colours[c] & 63];
        var g = levels[colours[c + 1] & 63];
        var b = levels[colours[c + 2] & 63];
        rgba[i] = (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;
      }
      drawnColours.set(colours);
      drawnMask = mask;
      touch(0, 0, 320, 200);
    } else {
      // Four pixels a word, 80 words a row.
      for (y = 0; y < 200; y++) {
        var row = y * 80;
        for (x = 0; x < 80; x++) {
          if (frameWords[row + x] === drawnWords[row + x]) continue;
          var last = 79;
          while (frameWords[row + last] === drawnWords[row + last]) last--;
          touch(4 * x, y, 4 * last + 4, y + 1);
          break;
        }
      }
    }
    // An arrow that stays where it was is on the canvas already: the
    // countdown's tick then sends its digits alone, not a rectangle that
    // takes in the arrow too.
    var live = page.live;
    var arrowAt = arrowShown && arrow ? { left: live.x >> 1, top: live.y } : null;
    var arrowStill = arrowAt && drawnArrow && arrowAt.left === drawnArrow.left && arrowAt.top === drawnArrow.top;
    if (!arrowStill) {
      if (drawnArrow) touch(drawnArrow.left, drawnArrow.top, drawnArrow.left + 16, drawnArrow.top + 16);
      if (arrowAt) touch(arrowAt.left, arrowAt.top, arrowAt.left + 16, arrowAt.top + 16);
    }
    drawnArrow = arrowAt;
    var left = dirty.left, top = dirty.top, right = dirty.right, bottom = dirty.bottom;
    if (left < right && top < bottom) {
      for (y = top; y < bottom; y++)
        for (i = y * 320 + left; i < y * 320 + right; i++) imageWords[i] = rgba[frame[i]];
      drawn.set(frame);
      // The arrow's tip at the mouse, clipped at the edges, as the driver
      // draws it into the frame.
      if (arrowAt) {
        for (y = 0; y < 16 && arrowAt.top + y < 200; y++)
          for (x = 0; x < 16 && arrowAt.left + x < 320; x++) {
            var index = arrow[y * 16 + x];
            if (index !== 255) imageWords[(arrowAt.top + y) * 320 + arrowAt.left + x] = rgba[index];
          }
      }
      context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
    }
    if (firstFrameAt === null) firstFrameAt = page.now();
    if (firstPictureAt === null && mask && colours.some(function (v) { return v; })) firstPictureAt = page.now();
  }

  // Frames are asked for only when something changed, so a still screen
  // costs the browser nothing.
  function askForFrame() {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(function () {
      framePending = false;
      draw();
    });
  }

  // The mouse moved, or the game put it somewhere: the arrow goes with it.
  page.arrowMoved = function () {
    if (arrowShown) askForFrame();
  };

  P.setMode = function (isGraphics) {
    graphics = !!isGraphics;
    framed = false;
    drawnMask = -1;
    drawnArrow = null;
    // Like the BIOS mode switch, the text screen starts empty.
    textOutput.textContent = '';
    canvas.hidden = !graphics;
    textScreen.hidden = graphics;
  };

  // The game stopped or ended: what it printed shows instead of the picture.
  page.showText = function () {
    graphics = false;
    canvas.hidden = true;
    textScreen.hidden = false;
  };

  // The frame the game handed over last: indices, six-bit colours, mask.
  P.frame = function () {
    if (!framed) return null;
    return { pixels: Array.from(frame), colours: Array.from(colours), mask: mask };
  };

  page.screenFigures = function () {
    return {
      graphics: graphics,
      firstFrameAt: firstFrameAt,
      firstPictureAt: firstPictureAt,
      pointer: arrowShown ? 'shown' : 'hidden'
    };
  };
})(pelmorix, pelmorixPage);
