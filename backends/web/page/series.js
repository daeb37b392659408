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

  // A record as the runner reads a script: its first line names the clock
  // (and the series), then an event a line at its time in milliseconds, to
  // the microsecond. The events go to the game as the runner keeps them:
  // [microseconds, kind, a, b], kinds as script.h has them; a shot is the
  // runner's alone. Null, with the line, for a text that is no record.
  var MOVE = 0, DOWN = 1, UP = 2, KEY = 3, CLICK = 5;
  function readRecord(text) {
    var lines = text.split('\n');
    var first = /^#\s+pelmorix-headless\b(.*)$/.exec(lines[0].trim());
    var clock = first && /--clock\s+(\d{1,10})(?!\S)/.exec(first[1]);
    if (!clock || +clock[1] > 4294967295) return { error: 'its first line names no clock' };
    var series = /--series\s+(\S+)/.exec(first[1]);
    var events = [], last = 0;
    for (var n = 0; n < lines.length; n++) {
      var body = lines[n].split('#')[0];
      var words = body.trim().split(/\s+/);
      if (!words[0]) continue;
      var bad = function (what) { return { error: 'line ' + (n + 1) + ': ' + what }; };
      var time = /^(\d{1,11})(?:\.(\d{1,3}))?$/.exec(words[1] || '');
      if (words[0] !== 'at' || !time) return bad('expected "at MS"');
      var at = +time[1] * 1000 + +((time[2] || '') + '000').slice(0, 3);
      if (at < last) return bad('times must not go down');
      last = at;
      var verb = words[2], args = words.slice(3).map(Number);
      var int16 = function (v) { return Math.max(-32768, Math.min(32767, v)); };
      if ((verb === 'move' || verb === 'click') && args.length === 2 && args.every(Number.isInteger))
        events.push([at, verb === 'move' ? MOVE : CLICK, args[0], int16(args[1])]);
      else if ((verb === 'down' || verb === 'up') && words.length === 4 && /^(left|right)$/.test(words[3]))
        events.push([at, verb === 'down' ? DOWN : UP, words[3] === 'left' ? 1 : 2, 0]);
      else if (verb === 'key' && args.length && args.every(function (c) { return Number.isInteger(c) && c >= 0 && c <= 255; }))
        args.forEach(function (c) { events.push([at, KEY, c, 0]); });
      else if (verb === 'text' && words.length > 3) {
        var typed = body.slice(body.indexOf('text') + 4).replace(/^[ \t]+|[ \t\r]+$/g, '');
        for (var i = 0; i < typed.length; i++) events.push([at, KEY, typed.charCodeAt(i) & 255, 0]);
      } else if (verb !== 'shot' || words.length !== 4)
        return bad('not an event of a record');
    }
    return { clock: +clock[1], series: series ? series[1] : '', events: events };
  }

  var watched = null;
  try {
    var text = sessionStorage.getItem(WATCH_KEY);
    sessionStorage.removeItem(WATCH_KEY);
    if (text !== null) watched = readRecord(text);
  } catch (e) {}
  if (watched && watched.error) {
    pelmorixStorage.say('watch', 'The record cannot be played: ' + watched.error + '.', 15000);
    watched = null;
  }
  var watching = watched !== null;
  page.watching = function () { return watching; };
  P.watchedCount = function () { return watching ? watched.events.length : -1; };
  P.watchedClock = function () { return watched.clock; };
  P.watchedSeries = function () { return watched.series; };
  P.watchedEvent = function (n, fields) {
    var e = watched.events[n];
    HEAP32[fields >> 2] = e[1];
    HEAP32[(fields >> 2) + 1] = e[2];
    HEAP32[(fields >> 2) + 2] = e[3];
    return e[0];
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
  // Taken before keys.js hears of them: the game gets no key of the player's.
  window.addEventListener('keydown', function (event) {
    if (!watching) return;
    if (event.key === ' ') page.pauseClock(!page.clockPaused());
    else if (event.key === '.') page.stepClock(1000);
    else if (event.key === 'Escape') location.reload();
    else return;
    event.preventDefault();
    event.stopPropagation();
    page.wakeInput();
  }, true);
  if (watching) pelmorixStorage.say('watch', 'Playing a record: Space pauses, . steps a second, Esc ends it.', 10000);
})(pelmorix, pelmorixPage);
