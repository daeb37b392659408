// Series to race and records to watch: the address's #series=CODE, the link that shares the series being played, a record file played again.
(function (P, page) {
  'use strict';
  var shareLink = document.getElementById('share-series');
  var watchLabel = document.getElementById('watch-label');
  var watchInput = document.getElementById('watch-record');
  var WATCH_KEY = 'pelmorix-watch';  // sessionStorage: the record the next start plays

  // --- a series by its code: asked for by the address, shared by the link ---

  function askedIn(text) {
    var m = /(?:^|[#?&])series=([^&#]*)/.exec(text);
    return m ? decodeURIComponent(m[1]) : null;
  }
  // #series=CODE or ?series=CODE; the game checks it.
  P.askedSeries = function () {
    if (watching) return '';
    var asked = askedIn(location.hash);
    if (asked === null) asked = askedIn(location.search);
    return asked === null ? '' : asked.slice(0, 40);
  };
  P.seriesRefused = function (code) {
    pelmorixStorage.say('series', '"' + code + '" is not a series code (one is like c1e-6acf, or today): ' +
      'the menus come instead.', 15000);
  };

  // The page's own address with the code: anyone who opens it plays the
  // same boards in the same order.
  function addressOf(code) {
    return location.origin + location.pathname + '#series=' + code;
  }
  P.seriesBegun = function (code) {
    if (watching) return;
    shareLink.href = addressOf(code);
    shareLink.dataset.code = code;
    page.showButtons();
  };
  page.seriesShown = function () { return !!shareLink.dataset.code; };
  shareLink.addEventListener('click', function (event) {
    event.preventDefault();
    shareLink.blur();
    var url = shareLink.href;
    if (navigator.share) {
      navigator.share({ title: 'Pelmorix', text: 'Race this series of Pelmorix', url: url }).catch(function () {});
      return;
    }
    var copied = navigator.clipboard ? navigator.clipboard.writeText(url) : Promise.reject(new Error('no clipboard'));
    copied.then(function () {
      pelmorixStorage.say('share', 'The address of this series was copied: ' + url, 10000);
    }, function () {
      pelmorixStorage.say('share', 'The address of this series: ' + url, 0);
    });
  });
  // Another code asked for in the same tab: the game starts again for it.
  window.addEventListener('hashchange', function () {
    if (askedIn(location.hash) !== null) location.reload();
  });

  // --- a record watched: the next start plays it, on its own clock ---

  var watched = null;
  try {
    watched = sessionStorage.getItem(WATCH_KEY);
    sessionStorage.removeItem(WATCH_KEY);
  } catch (e) {}
  var watching = watched !== null;
  page.watching = function () { return watching; };
  P.watchedLength = function () { return watching ? watched.length : 0; };
  P.watchedRecord = function () { return watched || ''; };
  P.watchRefused = function (why) {
    watching = false;
    pelmorixStorage.say('watch', 'The record cannot be played: ' + why + '.', 15000);
  };

  watchInput.addEventListener('change', function () {
    var file = watchInput.files && watchInput.files[0];
    watchInput.value = '';
    watchLabel.blur();
    if (!file) return;
    file.text().then(function (text) {
      try {
        sessionStorage.setItem(WATCH_KEY, text);
      } catch (e) {
        pelmorixStorage.say('watch', file.name + ' is too large to play here.', 15000);
        return;
      }
      location.reload();
    }, function (error) {
      pelmorixStorage.say('watch', file.name + ' could not be read (' + (error && error.name || error) + ').', 15000);
    });
  });

  // While a record plays, the keys steer it: Space pauses the game's clock,
  // "." lets one second of it pass while paused, Esc ends the replay and
  // the page's own game starts again.
  page.watchKey = function (event) {
    if (!watching) return false;
    if (event.key === ' ') page.pauseClock(!page.clockPaused());
    else if (event.key === '.') page.stepClock(1000);
    else if (event.key === 'Escape') location.reload();
    else return false;
    page.wakeInput();
    return true;
  };
  if (watching) pelmorixStorage.say('watch', 'Playing a record: Space pauses, . steps a second, Esc ends it.', 10000);
})(pelmorix, pelmorixPage);
