// The page's side of the game's PC: the canvas with the driver's arrow, the
// text screen, the page's clock, the input queue, the speaker and the game's
// folder. The PC itself (backends/pc) runs in the compiled game, and
// backends/web/host.cpp calls in here; nothing here knows the game's rules.
var pelmorix = (function () {
  'use strict';
  var P = {};
  var GAME_DIR = '/pelmorix';        // the data files and the save file, the game's current folder
  var EVENT_SLOTS = 4096;            // input the game has not taken in yet

  var canvas = document.getElementById('screen');
  var textScreen = document.getElementById('text');
  var textOutput = document.getElementById('text-output');
  var againButton = document.getElementById('again');
  var fullscreenButton = document.getElementById('fullscreen');
  var recordButton = document.getElementById('record');
  var exportButton = document.getElementById('export-scores');
  var importLabel = document.getElementById('import-label');
  var importInput = document.getElementById('import-scores');
  var RECORD_PATH = '/tmp/pelmorix-session.txt';  // what the PC writes of the session
  var context = canvas.getContext('2d', { alpha: false });
  var image = context.createImageData(320, 200);
  var imageWords = new Uint32Array(image.data.buffer);

  // --- time: the page's clock, from the moment the PC starts ---

  var origin = performance.now();
  var lastResume = origin;

  function now() { return performance.now(); }

  // The PC's time 0 is now; answers the calendar second it falls in.
  P.startClock = function () {
    origin = now();
    return Math.floor(Date.now() / 1000);
  };

  // The PC's clock in milliseconds, to the page's precision.
  P.clock = function () { return now() - origin; };

  // Every time the game gets the thread back.
  function resumed() {
    lastResume = now();
  }

  var channel = new MessageChannel();
  var channelWaiters = [];
  channel.port1.onmessage = function () {
    var w = channelWaiters.shift();
    if (w) w();
  };

  // A turn of the event loop without a timer's minimum delay.
  function turn() {
    return new Promise(function (resolve) {
      channelWaiters.push(resolve);
      channel.port2.postMessage(0);
    });
  }

  function sleep(ms) {
    return new Promise(function (resolve) { setTimeout(resolve, ms); });
  }

  // Whether the game has kept the thread long enough that the page must have it.
  P.overdue = function () { return now() - lastResume > 25 ? 1 : 0; };

  P.yieldNow = async function () {
    await turn();
    await afterWait();
  };

  // The game's own wait, until the time on the PC's clock or a little
  // before (the game asks again). A timer comes 1 to 4 ms late, so it takes
  // only the long part; the last few milliseconds pass in turns of the event
  // loop, and a sweep of 2 ms steps keeps its length.
  P.waitUntil = async function (at) {
    var left = at - P.clock();
    if (left > 8) await sleep(left - 3);
    else await turn();
    await afterWait();
  };

  // The PC has nothing to do until the time: the next input event, or then.
  P.waitInput = async function (until) {
    if (!events.length) {
      var left = until - P.clock();
      await new Promise(function (resolve) {
        if (left < 1) {
          turn().then(resolve);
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
    await afterWait();
  };

  // --- the frame: 320 x 200 indices through a 256-entry colour table ---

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
    if (firstFrameAt === null) firstFrameAt = now();
    if (firstPictureAt === null && mask && colours.some(function (v) { return v; })) firstPictureAt = now();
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

  // --- the page's layout: the canvas at 4:3, as large as the window allows ---

  // The full-screen button never covers the picture: it sits beside it, or
  // below it, and where the window leaves no room for it either way the
  // picture gives up the room (a strip of 40 px on its right or at its foot,
  // whichever keeps it larger). In full screen the button is hidden.
  var BUTTON_ROOM = 40;
  var filling = false;  // the picture fills the view without a full screen
  function layout() {
    var w = window.innerWidth, h = window.innerHeight;
    var width = Math.min(w, Math.floor(h * 4 / 3));
    var full = !!document.fullscreenElement || filling;
    if (!full && w - width < 2 * BUTTON_ROOM && h - Math.floor(width * 3 / 4) < 2 * BUTTON_ROOM) {
      var narrower = Math.min(w - 2 * BUTTON_ROOM, Math.floor(h * 4 / 3));
      var lower = Math.min(w, Math.floor((h - 2 * BUTTON_ROOM) * 4 / 3));
      width = Math.max(0, narrower, lower);
    }
    var height = Math.floor(width * 3 / 4);
    var left = Math.floor((w - width) / 2), top = Math.floor((h - height) / 2);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    var beside = left >= BUTTON_ROOM;
    fullscreenButton.style.top = beside ? '6px' : '';
    fullscreenButton.style.bottom = beside ? '' : '6px';
    // The other buttons below it in a strip at the side, beside it in one below.
    [recordButton, exportButton, importLabel].forEach(function (button, n) {
      button.style.top = beside ? 40 + 34 * n + 'px' : '';
      button.style.bottom = beside ? '' : '6px';
      button.style.right = beside ? '6px' : 40 + 34 * n + 'px';
    });
  }
  window.addEventListener('resize', layout);
  layout();

  // Where the page may not have the whole screen (an iPhone has no
  // requestFullscreen), the button lets the picture fill the page's view
  // instead (filling), the other buttons out of the way, and brings it back.
  function showButtons() {
    var full = !!document.fullscreenElement;
    fullscreenButton.hidden = full;
    [recordButton, exportButton, importLabel].forEach(function (button) { button.hidden = full || filling; });
    document.documentElement.classList.toggle('filling', filling);
    layout();
  }
  fullscreenButton.addEventListener('click', function () {
    var page = document.documentElement;
    if (document.fullscreenElement) document.exitFullscreen();
    else if (filling || !page.requestFullscreen) filling = !filling;
    else page.requestFullscreen().catch(function () {});
    showButtons();
    fullscreenButton.blur();
  });
  function download(bytes, name, type) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  }
  // The session so far as a runner script: pelmorix-headless --script FILE
  // with the clock its first line names plays it again.
  recordButton.addEventListener('click', function () {
    var bytes;
    try { bytes = FS.readFile(RECORD_PATH); } catch (e) { bytes = new Uint8Array(0); }
    download(bytes, 'pelmorix-session.txt', 'text/plain');
    recordButton.blur();
  });
  P.recordText = function () {
    try { return new TextDecoder().decode(FS.readFile(RECORD_PATH)); } catch (e) { return ''; }
  };
  document.addEventListener('fullscreenchange', showButtons);

  // --- the text screen: what the game prints, shown when it ends ---

  function printText(text) {
    textOutput.textContent += text;
  }
  Module['print'] = function (line) { printText(line + '\n'); };
  Module['printErr'] = function (line) {
    printText(line + '\n');
    console.error(line);
  };
  // The download's progress, on the text screen until the game starts.
  var started = false;
  Module['setStatus'] = function (status) {
    if (!started) textOutput.textContent = status;
  };
  Module['onAbort'] = function (what) {
    graphics = false;
    canvas.hidden = true;
    textScreen.hidden = false;
    printText('\nThe game stopped: ' + what + '\n');
    againButton.hidden = false;
  };
  againButton.addEventListener('click', function () { location.reload(); });

  // --- input: moves, buttons and keys queued for the game, in order ---

  var MOVE = 1, BUTTON = 2, KEY = 3, PAD = 4;  // as host.cpp reads them
  var events = [];
  var inputWaiters = [];
  var live = { buttons: 0, x: 0, y: 0 };  // the mouse as the page sees it now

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

  // The next event for the game into two ints of its memory; its kind, or 0.
  P.takeEvent = function (aAt, bAt) {
    var e = events.shift();
    if (!e) return 0;
    HEAP32[aAt >> 2] = e[1];
    HEAP32[bAt >> 2] = e[2];
    return e[0];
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
    if (arrowShown) askForFrame();
  }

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
    startSound();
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

  // --- the keyboard: BIOS words, the character or an extended key's scan code << 8 ---

  var named = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };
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
    // The page's own buttons take their keys (Enter on "Start again").
    if (event.target && event.target.tagName === 'BUTTON') return;
    var word = biosWord(event);
    if (word === null) return;
    event.preventDefault();
    startSound();
    queue(KEY, word, 0);
  });

  // --- the gamepad: the keys the keyboard gives, so a record holds keys ---

  // The game puts the pointer somewhere itself when an arrow moves it: the
  // arrow is drawn there until the mouse takes it elsewhere.
  P.placeArrow = function (x, y) {
    if (x === live.x && y === live.y) return;
    live.x = x;
    live.y = y;
    if (arrowShown) askForFrame();
  };

  // The standard mapping: the D-pad (buttons 12-15), A (0), B (1) and Start
  // (9), in the PC's order of pad controls, and the left stick (axes 0, 1).
  // The PC's pad part (backends/pc/pad_keys) turns them into keys and
  // repeats them, as on the desktop: the page only reads the pads, once a
  // frame while one is connected, and hands over what they hold.
  var PAD_BUTTONS = [12, 13, 14, 15, 0, 1, 9];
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
      if (padSent !== null) queue(PAD, -1, 0);  // gone: nothing stays held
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
      if (padSent === null || (held & ~padSent.held)) startSound();
      queue(PAD, held, stick);
      padSent = { held: held, stick: stick };
    }
    requestAnimationFrame(pollPads);
  }

  window.addEventListener('gamepadconnected', function () {
    if (padPolling) return;
    padPolling = true;
    requestAnimationFrame(pollPads);
  });

  // --- the speaker: a square wave for each tone, placed on the PC's clock ---

  var sound = null;
  var SOUND_DELAY = 0.04;  // s: tones are placed this far behind the PC's clock
  var LOUDNESS = 0.12;
  var QUIET_AFTER = 1;     // s of silence after which the audio device is let go
  var toneLog = [], toneCount = 0, oscillators = 0;
  // A tab shown again may find its audio stopped by the browser (an iPhone
  // interrupts it), and only an input may start it again: the first one does.
  var backAgain = false;
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible') backAgain = true;
  });

  // Browsers start sound only from a click or a key. No oscillator runs
  // until a tone sounds.
  function startSound() {
    if (sound) {
      if (sound.context.state !== 'running' && (!sound.quiet || backAgain)) wake(sound.context);
      backAgain = false;
      return;
    }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      var audio = new Context();
      var gain = audio.createGain();
      gain.gain.value = LOUDNESS;
      gain.connect(audio.destination);
      sound = { context: audio, gain: gain, wave: null, base: null, last: 0, quiet: false, resuming: false,
        quietTimer: null };
      // Started by the player's gesture, it may resume later without one.
      quietLater(0, 0);
    } catch (e) {
      sound = null;
    }
  }

  // After a while with nothing sounding the context is suspended, which
  // stops the audio thread; the next tone resumes it. Its clock stands still
  // meanwhile, so what is placed on it while it resumes keeps its spacing.
  function quietLater(current, when) {
    clearTimeout(sound.quietTimer);
    sound.quietTimer = setTimeout(function () {
      if (sound.wave || sound.context.state !== 'running') return;
      sound.quiet = true;
      sound.context.suspend();
    }, (when - current + QUIET_AFTER) * 1000);
  }

  function wake(audio) {
    sound.quiet = false;
    sound.resuming = true;
    sound.base = null;
    audio.resume().then(function () {
      sound.resuming = false;
      if (!sound.wave) quietLater(audio.currentTime, audio.currentTime);
    }, function () { sound.resuming = false; });
  }

  // Turns the speaker to hz, or off with 0, at the time on the PC's clock.
  P.tone = function (at, hz) {
    var entry = { at: at, hz: hz, when: null };
    toneLog.push(entry);
    toneCount++;
    if (toneLog.length > 1000) toneLog.splice(0, 500);
    if (!sound) return;
    var audio = sound.context;
    if (sound.quiet) wake(audio);
    else if (audio.state !== 'running' && !sound.resuming) return;
    clearTimeout(sound.quietTimer);
    var current = audio.currentTime;
    // Anchored once; again only if the two clocks drifted too far apart
    // (not while the context resumes: its clock stands still until then).
    if (sound.base === null) sound.base = current - at / 1000;
    var when = sound.base + at / 1000 + SOUND_DELAY;
    if (when < current + 0.005 || (!sound.resuming && when > current + 0.5)) {
      when = current + SOUND_DELAY;
      entry.anchored = true;  // the page fell behind the sound's clock, or ran ahead
    }
    // Never before what is placed already (the sound's clock stood still
    // while the page's ran): the tones after it keep their spacing from here.
    if (when < sound.last) {
      when = sound.last;
      entry.anchored = true;
    }
    if (entry.anchored) sound.base = when - SOUND_DELAY - at / 1000;
    sound.last = when;
    entry.when = when;
    if (hz > 0) {
      if (sound.wave) {
        sound.wave.frequency.setValueAtTime(hz, when);
      } else {
        var wave = audio.createOscillator();
        wave.type = 'square';
        wave.frequency.setValueAtTime(hz, when);
        wave.connect(sound.gain);
        wave.onended = function () {
          wave.disconnect();
          oscillators--;
        };
        wave.start(when);
        oscillators++;
        sound.wave = wave;
      }
    } else if (sound.wave) {
      sound.wave.stop(when);
      sound.wave = null;
      quietLater(current, when);
    }
  };

  // --- files: the data preloaded into the game's folder, the save in the page's store (storage.js) ---

  // Before the game starts: the stored save into the game's folder.
  P.start = async function () {
    started = true;
    textOutput.textContent = '';
    await pelmorixStorage.load(GAME_DIR);
    FS.chdir(GAME_DIR);
    // A page that embeds the game may look at or change its folder first.
    if (typeof Module['beforeGame'] === 'function') Module['beforeGame'](FS, GAME_DIR);
    resumed();
  };

  // commit_file: the save's new bytes go to the store at once; 0 when kept.
  P.commit = function (fd) { return pelmorixStorage.commit(fd); };

  // After every wait.
  async function afterWait() {
    resumed();
  }

  // --- the scores as a file: pelmorix.dat, byte for byte the desktop game's ---

  // The game takes these with the input, between its own steps: it checks a
  // file brought in and merges it, and hands out the save as it would write it.
  var TAKE_SCORES = 8, GIVE_SCORES = 9;  // as host.cpp reads them
  var IMPORT_PATH = '/tmp/pelmorix-import.dat';
  var importing = null;  // the name of the file being brought in

  exportButton.addEventListener('click', function () {
    exportButton.blur();
    if (exitStatus === null) {
      queue(GIVE_SCORES, 0, 0);
      return;
    }
    // The game has ended and saved: its file is the whole save.
    var bytes;
    try { bytes = FS.readFile(GAME_DIR + '/pelmorix.dat'); } catch (e) { bytes = null; }
    if (bytes) download(bytes, 'pelmorix.dat', 'application/octet-stream');
  });
  P.scoresGiven = function (at, length) {
    download(HEAPU8.slice(at, at + length), 'pelmorix.dat', 'application/octet-stream');
  };

  importInput.addEventListener('change', function () {
    var file = importInput.files && importInput.files[0];
    importInput.value = '';
    importLabel.blur();
    if (!file) return;
    if (exitStatus !== null) {
      pelmorixStorage.say('scores', 'The game has ended: start it again to bring in scores.', 10000);
      return;
    }
    // The game reads no more than a save and one byte past it.
    file.slice(0, 2193).arrayBuffer().then(function (bytes) {
      FS.writeFile(IMPORT_PATH, new Uint8Array(bytes));
      importing = file.name;
      queue(TAKE_SCORES, 0, 0);
    }, function (error) {
      pelmorixStorage.say('scores', file.name + ' could not be read (' + (error && error.name || error) + ').', 15000);
    });
  });
  P.scoresTaken = function (taken, saved) {
    var name = importing || 'The file';
    importing = null;
    if (taken < 0)
      pelmorixStorage.say('scores', name + ' is not a save file of this game: the scores are as they were.', 15000);
    else if (taken === 0)
      pelmorixStorage.say('scores', name + ' holds no score that the table lacks.', 10000);
    else
      pelmorixStorage.say('scores', (taken === 1 ? 'One score' : taken + ' scores') + ' from ' + name +
        ' joined the table: they show from the next series on' +
        (saved ? '.' : ', but could not be saved and last until the tab is closed.'), saved ? 10000 : 0);
  };
  // A save that holds a score: the browser is asked once to keep the page's storage.
  P.keepForGood = function () { pelmorixStorage.keepForGood(); };

  // --- the end: the text screen, and a way to start again ---

  var exitStatus = null;

  P.exit = async function (status) {
    exitStatus = status;
    graphics = false;
    canvas.hidden = true;
    textScreen.hidden = false;
    againButton.hidden = false;
    againButton.focus();
    await new Promise(function () {});  // the game's thread ends here
  };

  // For the page's own tests: what the game shows and did.
  P.inspect = function () {
    return {
      graphics: graphics,
      exitStatus: exitStatus,
      text: textOutput.textContent,
      saveCount: pelmorixStorage.inspect().saveCount,
      storage: pelmorixStorage.inspect(),
      firstFrameAt: firstFrameAt,
      firstPictureAt: firstPictureAt,
      tones: toneLog.slice(),
      toneCount: toneCount,
      audio: sound ? sound.context.state : 'none',
      oscillators: oscillators,
      pointer: arrowShown ? 'shown' : 'hidden',
      mouse: [live.x, live.y],
      queuedEvents: events.length
    };
  };

  // The frame the game handed over last: indices, six-bit colours, mask.
  P.frame = function () {
    if (!framed) return null;
    return { pixels: Array.from(frame), colours: Array.from(colours), mask: mask };
  };

  return P;
})();
