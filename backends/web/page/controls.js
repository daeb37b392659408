// The page's layout and its buttons: the picture at 4:3 as large as the window allows, the controls around it, full screen, the session's record.
(function (P, page) {
  'use strict';
  var canvas = document.getElementById('screen');
  var fullscreenButton = document.getElementById('fullscreen');
  var recordButton = document.getElementById('record');
  var exportButton = document.getElementById('export-scores');
  var importLabel = document.getElementById('import-label');
  var giveUpButton = document.getElementById('give-up');
  var endGameButton = document.getElementById('end-game');
  var volumeInput = document.getElementById('volume');
  var volumeLabel = document.getElementById('volume-label');
  var speakerInput = document.getElementById('speaker-filter');
  var speakerLabel = document.getElementById('speaker-label');
  var contrastInput = document.getElementById('contrast');
  var contrastLabel = document.getElementById('contrast-label');
  var watchLabel = document.getElementById('watch-label');
  var shareLink = document.getElementById('share-series');
  var RECORD_PATH = '/tmp/pelmorix-session.txt';  // what the PC writes of the session

  // The full-screen button never covers the picture: it sits beside it, or
  // below it, and where the window leaves no room for it either way the
  // picture gives up the room (a strip of 40 px on its right or at its foot,
  // 56 px on a touch screen, whichever keeps it larger). In full screen the
  // button is hidden. The board's controls (touch.js) take the other side.
  var coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : { matches: false };
  page.touchScreen = function () { return coarse.matches; };
  var filling = false;  // the picture fills the view without a full screen
  function layout() {
    var size = coarse.matches ? 44 : 28, room = size + 12, step = size + 6;
    var w = window.innerWidth, h = window.innerHeight;
    var width = Math.min(w, Math.floor(h * 4 / 3));
    var full = !!document.fullscreenElement || filling;
    if (!full && w - width < 2 * room && h - Math.floor(width * 3 / 4) < 2 * room) {
      var narrower = Math.min(w - 2 * room, Math.floor(h * 4 / 3));
      var lower = Math.min(w, Math.floor((h - 2 * room) * 4 / 3));
      width = Math.max(0, narrower, lower);
    }
    var height = Math.floor(width * 3 / 4);
    var left = Math.floor((w - width) / 2), top = Math.floor((h - height) / 2);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    var beside = left >= room;
    fullscreenButton.style.top = beside ? '6px' : '';
    fullscreenButton.style.bottom = beside ? '' : '6px';
    fullscreenButton.style.right = '6px';
    // The other buttons below it in a strip at the side, beside it in one below.
    [exportButton, importLabel, recordButton, watchLabel, shareLink].forEach(function (button, n) {
      button.style.top = beside ? 6 + step * (n + 1) + 'px' : '';
      button.style.bottom = beside ? '' : '6px';
      button.style.right = beside ? '6px' : 6 + step * (n + 1) + 'px';
    });
    // The board's controls: in the strip on the left, or above the picture,
    // or where neither has room over its top left corner.
    [giveUpButton, endGameButton].forEach(function (button, n) {
      if (beside) {
        button.style.left = '6px';
        button.style.top = 6 + step * n + 'px';
      } else if (top >= room) {
        button.style.left = left + 6 + n * (w > 520 ? 140 : 110) + 'px';
        button.style.top = top - size - 8 + 'px';
      } else {
        button.style.left = left + 6 + 'px';
        button.style.top = top + 6 + step * n + 'px';
      }
      button.style.height = size + 'px';
    });
    // The sound and the picture: in the strip on the left below the board's
    // controls, the volume's slider upright above the two switches (a note
    // of the page takes the strip's foot); or across, on the right of the
    // row above the picture (shorter on a touch screen).
    var slider = coarse.matches ? 70 : 100, above = top >= room ? top - size - 8 : 6;
    volumeLabel.classList.toggle('upright', beside);
    volumeLabel.style.width = (beside ? size : slider) + 'px';
    volumeLabel.style.height = (beside ? slider : size) + 'px';
    var along = 6;
    (beside ? [volumeLabel, speakerLabel, contrastLabel] : [contrastLabel, speakerLabel, volumeLabel]).forEach(
      function (control) {
        control.classList.toggle('left-strip', beside);
        control.style.left = beside ? '6px' : '';
        control.style.right = beside ? '' : along + 'px';
        control.style.top = beside ? 6 + 2 * step + along - 6 + 'px' : above + 'px';
        along += (control === volumeLabel ? slider : size) + 6;
      });
    pelmorixStorage.placeNote();
  }
  page.layout = layout;
  window.addEventListener('resize', layout);
  if (coarse.addEventListener) coarse.addEventListener('change', layout);
  layout();

  // Where the page may not have the whole screen (an iPhone has no
  // requestFullscreen), the button lets the picture fill the page's view
  // instead (filling), the other buttons out of the way, and brings it back.
  function showButtons() {
    var full = !!document.fullscreenElement;
    fullscreenButton.hidden = full;
    [recordButton, exportButton, importLabel, watchLabel, volumeLabel, speakerLabel, contrastLabel].forEach(
      function (button) { button.hidden = full || filling; });
    // The series' link once a series has begun.
    shareLink.hidden = full || filling || !page.seriesShown();
    document.documentElement.classList.toggle('filling', filling);
    layout();
  }
  fullscreenButton.addEventListener('click', function () {
    var root = document.documentElement;
    if (document.fullscreenElement) document.exitFullscreen();
    else if (filling || !root.requestFullscreen) filling = !filling;
    else root.requestFullscreen().catch(function () {});
    showButtons();
    fullscreenButton.blur();
  });

  // Bytes handed to the browser as a file the player keeps.
  function download(bytes, name, type) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  }
  page.download = download;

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
  page.showButtons = showButtons;

  // --- the page's own settings: the volume, the speaker's sound, the contrast ---

  // Kept in the browser's storage beside the save's record, never in it.
  var SETTINGS = 'pelmorix-settings';
  var VOLUME = 10, SPEAKER = 11, CONTRAST = 12;  // as host.cpp reads them
  var settings = { volume: 100, speaker: 'filtered', contrast: 'normal' };
  function store() {
    try { return window.localStorage || null; } catch (e) { return null; }
  }
  (function readSettings() {
    var kept = null;
    try { kept = JSON.parse(store().getItem(SETTINGS)); } catch (e) { kept = null; }
    if (!kept || typeof kept !== 'object') return;
    if (Number.isInteger(kept.volume) && kept.volume >= 0 && kept.volume <= 100) settings.volume = kept.volume;
    if (kept.speaker === 'filtered' || kept.speaker === 'raw') settings.speaker = kept.speaker;
    if (kept.contrast === 'normal' || kept.contrast === 'high') settings.contrast = kept.contrast;
  })();
  function keepSettings() {
    try { store().setItem(SETTINGS, JSON.stringify(settings)); } catch (e) { /* kept for this visit only */ }
  }
  function showSettings() {
    volumeInput.value = String(settings.volume);
    volumeLabel.querySelector('.name').textContent = 'Volume ' + settings.volume;
    speakerInput.checked = settings.speaker === 'filtered';
    speakerLabel.classList.toggle('off', !speakerInput.checked);
    contrastInput.checked = settings.contrast === 'high';
    contrastLabel.classList.toggle('off', !contrastInput.checked);
  }
  showSettings();

  // Before the game starts: what it plays and shows with.
  P.settings = function (volumeAt, filteredAt, contrastAt) {
    HEAP32[volumeAt >> 2] = settings.volume;
    HEAP32[filteredAt >> 2] = settings.speaker === 'filtered' ? 1 : 0;
    HEAP32[contrastAt >> 2] = settings.contrast === 'high' ? 1 : 0;
  };

  volumeInput.addEventListener('input', function () {
    settings.volume = Math.max(0, Math.min(100, Math.round(Number(volumeInput.value))));
    keepSettings();
    showSettings();
    page.queue(VOLUME, settings.volume, 0);
  });
  speakerInput.addEventListener('change', function () {
    settings.speaker = speakerInput.checked ? 'filtered' : 'raw';
    keepSettings();
    showSettings();
    page.queue(SPEAKER, speakerInput.checked ? 1 : 0, 0);
  });
  contrastInput.addEventListener('change', function () {
    settings.contrast = contrastInput.checked ? 'high' : 'normal';
    keepSettings();
    showSettings();
    page.queue(CONTRAST, contrastInput.checked ? 1 : 0, 0);
  });
  // The game's keys stay the game's: a switch lets go of the focus once used
  // (the volume keeps it for its arrows until the player moves on).
  [speakerInput, contrastInput].forEach(function (control) {
    control.addEventListener('change', function () { control.blur(); });
  });
})(pelmorix, pelmorixPage);
