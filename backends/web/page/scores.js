// The scores as a file: pelmorix.dat, byte for byte the desktop game's, handed out and brought in.
(function (P, page) {
  'use strict';
  var exportButton = document.getElementById('export-scores');
  var importLabel = document.getElementById('import-label');
  var importInput = document.getElementById('import-scores');

  // The game takes these with the input, between its own steps: it checks a
  // file brought in and merges it, and hands out the save as it would write it.
  var TAKE_SCORES = 8, GIVE_SCORES = 9;  // as host.cpp reads them
  var IMPORT_PATH = '/tmp/pelmorix-import.dat';
  var importing = null;  // the name of the file being brought in

  exportButton.addEventListener('click', function () {
    exportButton.blur();
    if (page.exitStatus() === null) {
      page.queue(GIVE_SCORES, 0, 0);
      return;
    }
    // The game has ended and saved: its file is the whole save.
    var bytes;
    try { bytes = FS.readFile(page.GAME_DIR + '/pelmorix.dat'); } catch (e) { bytes = null; }
    if (bytes) page.download(bytes, 'pelmorix.dat', 'application/octet-stream');
  });
  P.scoresGiven = function (at, length) {
    page.download(HEAPU8.slice(at, at + length), 'pelmorix.dat', 'application/octet-stream');
  };

  importInput.addEventListener('change', function () {
    var file = importInput.files && importInput.files[0];
    importInput.value = '';
    importLabel.blur();
    if (!file) return;
    if (page.exitStatus() !== null) {
      pelmorixStorage.say('scores', 'The game has ended: start it again to bring in scores.', 10000);
      return;
    }
    // The game reads no more than a save and one byte past it.
    file.slice(0, 2193).arrayBuffer().then(function (bytes) {
      FS.writeFile(IMPORT_PATH, new Uint8Array(bytes));
      importing = file.name;
      page.queue(TAKE_SCORES, 0, 0);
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
})(pelmorix, pelmorixPage);
