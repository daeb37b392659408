// The page's start-up and end: the two objects its files fill, the game's folder, the text screen.
// The page is the host side of the game's PC: the PC itself (backends/pc)
// runs in the compiled game, and backends/web/host.cpp calls in through
// `pelmorix`; nothing here knows the game's rules. The files that follow
// (README's Layout gives their order) each add their part to `pelmorix` and
// share what the others need through `pelmorixPage`, looked up when called.
var pelmorix = {};
var pelmorixPage = {};
(function (P, page) {
  'use strict';
  page.GAME_DIR = '/pelmorix';  // the data files and the save file, the game's current folder

  var textOutput = document.getElementById('text-output');
  var againButton = document.getElementById('again');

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
    if (!started && !Module['loadFailed']) textOutput.textContent = status;  // not over the word of a file that did not come
  };
  Module['onAbort'] = function (what) {
    page.showText();
    printText('\nThe game stopped: ' + what + '\n');
    againButton.hidden = false;
  };
  againButton.addEventListener('click', function () { location.reload(); });

  // --- files: the data preloaded into the game's folder, the save in the page's store (storage.js) ---

  // Before the game starts: the stored save into the game's folder.
  P.start = async function () {
    started = true;
    textOutput.textContent = '';
    // A record watched plays from the defaults and keeps nothing: the
    // player's save stays as it is.
    if (!page.watching()) await pelmorixStorage.load(page.GAME_DIR);
    FS.chdir(page.GAME_DIR);
    // A page that embeds the game may look at or change its folder first.
    if (typeof Module['beforeGame'] === 'function') Module['beforeGame'](FS, page.GAME_DIR);
    page.resumed();
  };

  // commit_file: the save's new bytes go to the store at once; 0 when kept.
  P.commit = function (fd) { return page.watching() ? 0 : pelmorixStorage.commit(fd); };

  // --- the end: the text screen, and a way to start again ---

  var exitStatus = null;
  page.exitStatus = function () { return exitStatus; };

  P.exit = async function (status) {
    exitStatus = status;
    page.screenEnded();
    page.showText();
    againButton.hidden = false;
    againButton.focus();
    await new Promise(function () {});  // the game's thread ends here
  };

  // For the page's own tests: what the game shows and did.
  P.inspect = function () {
    var screen = page.screenFigures(), heard = page.soundFigures(), input = page.inputFigures();
    return {
      graphics: screen.graphics,
      exitStatus: exitStatus,
      text: textOutput.textContent,
      saveCount: pelmorixStorage.inspect().saveCount,
      storage: pelmorixStorage.inspect(),
      firstFrameAt: screen.firstFrameAt,
      firstPictureAt: screen.firstPictureAt,
      tones: heard.tones,
      toneCount: heard.toneCount,
      audio: heard.audio,
      oscillators: heard.oscillators,
      pointer: screen.pointer,
      mouse: input.mouse,
      queuedEvents: input.queuedEvents
    };
  };
})(pelmorix, pelmorixPage);
