// The page side of the game's PC: the canvas and its colour table, the text
// screen, the mouse and keyboard queues, the speaker, the clock and the game's
// folder. The compiled game calls in through the small shims of backends/web;
// nothing here knows the game's rules.
var pelmorix = (function () {
  'use strict';
  var P = {};
  var GAME_DIR = '/pelmorix';        // the data files and the save file, the game's current folder
  var KEY_SLOTS = 16;
  var BUTTON_SLOTS = 64;

  var canvas = document.getElementById('screen');
  var textScreen = document.getElementById('text');
  var textOutput = document.getElementById('text-output');
  var againButton = document.getElementById('again');
  var fullscreenButton = document.getElementById('fullscreen');
  var context = canvas.getContext('2d', { alpha: false });
  var image = context.createImageData(320, 200);
  var imageWords = new Uint32Array(image.data.buffer);

  // --- time: the game's own clock runs ahead of the page's by short waits ---

  var gameClock = 0;   // ms on performance.now()'s scale
  var lastResume = performance.now();

  function now() { return performance.now(); }

  // The game's clock, never more than 20 ms behind the page's: a game busy
  // elsewhere, or a tab put to sleep, catches up rather than racing.
  function clock() {
    var t = now();
    if (gameClock < t - 20) gameClock = t;
    return gameClock;
  }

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
    beforeWait();
    await turn();
    await afterWait();
  };

  // wait_ms: moves the game's clock on; returns how long the game must sleep
  // to stay in step (short waits run ahead and are slept off together).
  P.advanceClock = function (ms) {
    clock();
    gameClock += ms;
    var ahead = gameClock - now();
    return ahead >= 4 ? Math.floor(ahead) : 0;
  };

  P.sleep = async function (ms) {
    beforeWait();
    await sleep(ms);
    await afterWait();
  };

  P.seconds = function () { return Math.floor(Date.now() / 1000) >>> 0; };
  P.msToNextSecond = function () { return 1001 - Date.now() % 1000; };

  // --- the frame: 320 x 200 indices through a 256-entry colour table ---

  var frameAt = 0, coloursAt = 0, maskAt = 0;
  var graphics = false;
  var shownFrame = new Uint32Array(16000);
  var shownColours = new Uint8Array(768);
  var shownMask = -1;
  var mustDraw = true;
  var rgba = new Uint32Array(256);
  var frameWaiters = [];
  var firstFrameAt = null, firstPictureAt = null;  // ms after the navigation began

  P.attachFrame = function (frame, colours, mask) {
    frameAt = frame;
    coloursAt = colours;
    maskAt = mask;
  };

  function frameWords() { return HEAPU32.subarray(frameAt >> 2, (frameAt >> 2) + 16000); }
  function colourBytes() { return HEAPU8.subarray(coloursAt, coloursAt + 768); }

  // Kept apart so that each stays a tight loop over one kind of array.
  function wordsDiffer(a, b) {
    for (var i = 0; i < 16000; i++) if (a[i] !== b[i]) return true;
    return false;
  }

  function coloursDiffer(a, b) {
    for (var i = 0; i < 768; i++) if (a[i] !== b[i]) return true;
    return false;
  }

  // Whether the canvas no longer shows what the game's frame and colours are.
  function outdated() {
    return graphics && frameAt !== 0 &&
      (mustDraw || HEAPU8[maskAt] !== shownMask || coloursDiffer(colourBytes(), shownColours) || wordsDiffer(frameWords(), shownFrame));
  }

  function present() {
    if (!outdated()) return;
    var colours = colourBytes(), mask = HEAPU8[maskAt], i;
    shownFrame.set(frameWords());
    shownColours.set(colours);
    shownMask = mask;
    mustDraw = false;
    for (i = 0; i < 256; i++) {
      var c = 3 * (i & mask);
      var r = ((colours[c] & 63) * 255 + 31) / 63 | 0;
      var g = ((colours[c + 1] & 63) * 255 + 31) / 63 | 0;
      var b = ((colours[c + 2] & 63) * 255 + 31) / 63 | 0;
      rgba[i] = (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;
    }
    var pixels = HEAPU8.subarray(frameAt, frameAt + 64000);
    for (i = 0; i < 64000; i++) imageWords[i] = rgba[pixels[i]];
    context.putImageData(image, 0, 0);
    if (firstFrameAt === null) firstFrameAt = now();
    if (firstPictureAt === null && mask && colours.some(function (v) { return v; })) firstPictureAt = now();
  }

  // Each animation frame is a retrace: the frame as it stands now is shown,
  // then every wait for the retrace ends. Frames are asked for only when
  // the game waits for one or has changed what shows, so a still screen
  // costs the browser nothing.
  var framePending = false;

  function onAnimationFrame() {
    framePending = false;
    present();
    var waiting = frameWaiters;
    frameWaiters = [];
    for (var i = 0; i < waiting.length; i++) waiting[i]();
  }

  function askForFrame() {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(onAnimationFrame);
  }

  // Before every wait of the game: what it drew meanwhile is shown next frame.
  function beforeWait() {
    if (!framePending && outdated()) askForFrame();
  }

  P.nextFrame = async function () {
    var frame = new Promise(function (resolve) { frameWaiters.push(resolve); });
    askForFrame();
    await frame;
    await afterWait();
  };

  // Whether the game drew into the frame since the last time it was asked.
  var checkedFrame = new Uint32Array(16000);
  P.frameDrawn = function () {
    if (!frameAt) return 0;
    var words = frameWords();
    if (!wordsDiffer(words, checkedFrame)) return 0;
    checkedFrame.set(words);
    return 1;
  };

  P.setMode = function (isGraphics) {
    graphics = !!isGraphics;
    mustDraw = true;
    // Like the BIOS mode switch, the text screen starts empty.
    textOutput.textContent = '';
    canvas.hidden = !graphics;
    textScreen.hidden = graphics;
    if (graphics) askForFrame();
  };

  P.setPointerVisible = function (visible) {
    canvas.style.cursor = visible ? 'default' : 'none';
  };

  // --- the page's layout: the canvas at 4:3, as large as the window allows ---

  // The full-screen button sits beside the picture when there is room, and
  // otherwise over its top right corner, where the first menu has nothing
  // to click.
  function layout() {
    var w = window.innerWidth, h = window.innerHeight;
    var width = Math.min(w, Math.floor(h * 4 / 3));
    var height = Math.floor(width * 3 / 4);
    var left = Math.floor((w - width) / 2), top = Math.floor((h - height) / 2);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    var beside = left >= 40, below = !beside && top >= 40;
    fullscreenButton.style.top = below ? '' : '6px';
    fullscreenButton.style.bottom = below ? '6px' : '';
  }
  window.addEventListener('resize', layout);
  layout();

  fullscreenButton.addEventListener('click', function () {
    var page = document.documentElement;
    if (document.fullscreenElement) document.exitFullscreen();
    else if (page.requestFullscreen) page.requestFullscreen().catch(function () {});
    fullscreenButton.blur();
  });
  document.addEventListener('fullscreenchange', function () {
    fullscreenButton.hidden = !!document.fullscreenElement;
    layout();
  });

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

  // --- the mouse: transitions queued with where they happened ---

  var live = { buttons: 0, x: 0, y: 0 };    // the mouse as the page sees it now
  var told = { buttons: 0, x: 0, y: 0 };    // what the game was last told
  var buttonQueue = [];
  var inputWaiters = [];

  function wakeInput() {
    var waiting = inputWaiters;
    inputWaiters = [];
    for (var i = 0; i < waiting.length; i++) waiting[i]();
  }

  // Waits for the next input event, or ms at most.
  P.waitInput = async function (ms) {
    beforeWait();
    await new Promise(function (resolve) {
      var timer = setTimeout(resolve, ms);
      inputWaiters.push(function () {
        clearTimeout(timer);
        resolve();
      });
    });
    await afterWait();
  };

  // Mouse units through the canvas rectangle: x 0..639, y 0..199.
  function place(event) {
    var r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return;
    var x = Math.floor((event.clientX - r.left) * 640 / r.width);
    var y = Math.floor((event.clientY - r.top) * 200 / r.height);
    live.x = Math.max(0, Math.min(639, x));
    live.y = Math.max(0, Math.min(199, y));
  }

  function setButtons(buttons) {
    if (buttons === live.buttons) return;
    live.buttons = buttons;
    if (buttonQueue.length < BUTTON_SLOTS) buttonQueue.push({ buttons: buttons, x: live.x, y: live.y });
    else buttonQueue[buttonQueue.length - 1] = { buttons: buttons, x: live.x, y: live.y };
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
    wakeInput();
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
    wakeInput();
  }
  window.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) releaseAll();
  });

  // The next transition for the game, or -1 when none is queued.
  P.takeButtons = function () {
    if (!buttonQueue.length) return -1;
    var t = buttonQueue.shift();
    told.buttons = t.buttons;
    told.x = t.x;
    told.y = t.y;
    return t.buttons;
  };

  // The buttons when no transition is queued: the pointer is where it is now.
  P.buttonsUnchanged = function () {
    told.x = live.x;
    told.y = live.y;
    return told.buttons;
  };

  P.positionX = function () { return told.x; };
  P.positionY = function () { return told.y; };

  // --- the keyboard: BIOS codes, an extended key as 0 and its scan code ---

  var keyQueue = [];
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

  // The codes the BIOS would store for a key press, or null to leave the key
  // to the browser (reload, its own full screen, developer tools, shortcuts).
  function biosCodes(event) {
    var key = event.key;
    if (event.ctrlKey || event.metaKey) return null;
    if (event.altKey) {
      if (letterScan[event.code]) return [0, letterScan[event.code]];
      var f = /^F([0-9]+)$/.exec(key);
      if (f && +f[1] >= 1 && +f[1] <= 10) return [0, 103 + +f[1]];
      return null;
    }
    if (named[key] !== undefined) return [named[key]];
    if (extended[key] !== undefined) {
      var scan = extended[key];
      if (event.shiftKey && scan >= 59 && scan <= 68) scan += 25;
      return [0, scan];
    }
    if (key.length === 1) {
      var code = key.charCodeAt(0);
      if (code >= 32 && code < 127) return [code];
    }
    return null;
  }

  window.addEventListener('keydown', function (event) {
    // The page's own buttons take their keys (Enter on "Start again").
    if (event.target && event.target.tagName === 'BUTTON') return;
    var codes = biosCodes(event);
    if (!codes) return;
    event.preventDefault();
    startSound();
    // A full buffer drops the key, as the BIOS does.
    if (keyQueue.length + codes.length <= KEY_SLOTS) keyQueue.push.apply(keyQueue, codes);
    wakeInput();
  });

  P.keyReady = function () { return keyQueue.length ? 1 : 0; };
  P.readKey = function () { return keyQueue.length ? keyQueue.shift() : -1; };

  // --- the speaker: one square wave, switched on the game's clock ---

  var sound = null;
  var SOUND_DELAY = 0.04;  // s: tones are placed this far behind the game's clock
  var LOUDNESS = 0.12;
  var toneLog = [], toneCount = 0;

  // Browsers start sound only from a click or a key.
  function startSound() {
    if (sound) {
      if (sound.context.state === 'suspended') sound.context.resume();
      return;
    }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      var context = new Context();
      var wave = context.createOscillator();
      var gain = context.createGain();
      wave.type = 'square';
      gain.gain.value = 0;
      wave.connect(gain);
      gain.connect(context.destination);
      wave.start();
      sound = { context: context, wave: wave, gain: gain, base: null, last: 0 };
    } catch (e) {
      sound = null;
    }
  }

  // Turns the speaker to hz, or off with 0, at the game's clock now.
  P.tone = function (hz) {
    var at = clock();
    var entry = { at: at, hz: hz, when: null };
    toneLog.push(entry);
    toneCount++;
    if (toneLog.length > 1000) toneLog.splice(0, 500);
    if (!sound || sound.context.state !== 'running') return;
    var current = sound.context.currentTime;
    // Anchored once; again only if the two clocks drifted too far apart.
    if (sound.base === null) sound.base = current - at / 1000;
    var when = sound.base + at / 1000 + SOUND_DELAY;
    if (when < current + 0.005 || when > current + 0.5) {
      sound.base = current - at / 1000;
      when = current + SOUND_DELAY;
    }
    when = Math.max(when, sound.last);
    sound.last = when;
    entry.when = when;
    if (hz > 0) {
      sound.wave.frequency.setValueAtTime(hz, when);
      sound.gain.gain.setValueAtTime(LOUDNESS, when);
    } else {
      sound.gain.gain.setValueAtTime(0, when);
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
      pointer: canvas.style.cursor,
      mouse: [live.x, live.y],
      queuedButtons: buttonQueue.length,
      queuedKeys: keyQueue.length
    };
  };

  // The game's own frame: the indices and the colour table as 8-bit RGB.
  P.frame = function () {
    if (!frameAt) return null;
    return {
      pixels: Array.from(HEAPU8.subarray(frameAt, frameAt + 64000)),
      colours: Array.from(HEAPU8.subarray(coloursAt, coloursAt + 768)),
      mask: HEAPU8[maskAt]
    };
  };

  return P;
})();
