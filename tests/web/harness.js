// What every suite of the page's tests shares: a test, a check, and the
// closing "N passed, N failed" line that run.sh adds up.
'use strict';

const results = [];
let recover = null;

// After a failed test, the next one starts from what this brings back.
function afterFailure(fn) { recover = fn; }

async function test(name, body) {
  const started = Date.now();
  try {
    await body();
    results.push(true);
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    results.push(false);
    console.log(`FAIL ${name}: ${error.message}`);
    if (!recover) return;
    try {
      await recover();
    } catch (again) {
      console.log(`     (no way back to the first menu: ${again.message})`);
    }
  }
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// Asks the predicate every 100 ms until it answers; its answer, or an error
// "no WHAT after N s".
async function waitFor(page, what, predicate, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const answer = await predicate();
    if (answer) return answer;
    if (Date.now() > deadline) throw new Error(`no ${what} after ${timeoutMs / 1000} s`);
    await page.waitForTimeout(100);
  }
}

// The page's calendar clock stands at SECONDS in every page of the context.
// The game seeds its generator from it when it starts, so every run plays
// the same boards: on a board of another seed a test's press may light it.
function fixCalendar(context, seconds) {
  return context.addInitScript((ms) => {
    Date.now = () => ms;
  }, seconds * 1000);
}

// Runs the suite and ends with its count.
function finish(main) {
  main()
    .catch((error) => {
      console.log('FAIL the run: ' + error.message);
      results.push(false);
    })
    .finally(() => {
      const passed = results.filter(Boolean).length;
      const failed = results.length - passed;
      console.log(`${passed} passed, ${failed} failed`);
      process.exitCode = failed ? 1 : 0;
    });
}

module.exports = { test, check, finish, afterFailure, waitFor, fixCalendar };
