// The page's clock from the moment the PC starts, and the game's waits on it.
(function (P, page) {
  'use strict';
  var origin = performance.now();
  var lastResume = origin;

  function now() { return performance.now(); }
  page.now = now;

  // The PC's time 0 is now; answers the calendar second it falls in.
  P.startClock = function () {
    origin = now();
    return Math.floor(Date.now() / 1000);
  };

  // The PC's clock in milliseconds, to the page's precision. A record being
  // watched may stop it (frozenAt) and let it run on to a time (stepUntil).
  var frozenAt = null, pausedTotal = 0, stepUntil = null;
  P.clock = function () {
    if (frozenAt !== null) return frozenAt;
    var t = now() - origin - pausedTotal;
    // The first look past a step's end stops the clock right there.
    if (stepUntil !== null && t >= stepUntil) {
      frozenAt = stepUntil;
      stepUntil = null;
      return frozenAt;
    }
    return t;
  };
  page.pauseClock = function (pause) {
    stepUntil = null;
    if (pause && frozenAt === null) frozenAt = P.clock();
    if (!pause && frozenAt !== null) {
      pausedTotal = now() - origin - frozenAt;
      frozenAt = null;
    }
  };
  page.stepClock = function (ms) {
    if (frozenAt === null || stepUntil !== null) return;
    var until = frozenAt + ms;
    page.pauseClock(false);
    stepUntil = until;
  };
  page.clockPaused = function () { P.clock(); return frozenAt !== null; };
  P.clockPaused = function () { return page.clockPaused() ? 1 : 0; };

  // Every time the game gets the thread back.
  function resumed() {
    lastResume = now();
  }
  page.resumed = resumed;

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
  page.turn = turn;

  function sleep(ms) {
    return new Promise(function (resolve) { setTimeout(resolve, ms); });
  }

  // After every wait.
  async function afterWait() {
    resumed();
  }
  page.afterWait = afterWait;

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
})(pelmorix, pelmorixPage);
