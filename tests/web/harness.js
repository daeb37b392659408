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
    let answer;
    try {
      answer = await predicate();
    } catch (e) {
      // A page between two documents (a navigation, the offline copy's
      // worker taking over) has no game to ask yet: ask again.
      if (!/pelmorix is not defined|Execution context was destroyed|navigat/.test(String(e && e.message)) ||
          Date.now() > deadline) throw e;
      answer = null;
    }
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

// A screenshot's pixels: an 8-bit RGB or RGBA PNG, not interlaced, as the
// browser takes it; { width, height, rgba }. An indexed one, as the runner
// writes its shots, gives { width, height, indices }.
function decodePng(png) {
  const zlib = require('zlib');
  const width = png.readUInt32BE(16), height = png.readUInt32BE(20);
  const depth = png[24], type = png[25], interlaced = png[28];
  if (depth !== 8 || (type !== 2 && type !== 3 && type !== 6) || interlaced) throw new Error('an unexpected PNG');
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') chunks.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const channels = type === 6 ? 4 : type === 3 ? 1 : 3, stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  const paeth = (a, b, c) => {
    const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
  };
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = y * (stride + 1) + 1, out = y * stride;
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? rows[out + i - channels] : 0;
      const b = y ? rows[out - stride + i] : 0;
      const c = y && i >= channels ? rows[out - stride + i - channels] : 0;
      const predict = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      rows[out + i] = (raw[line + i] + predict) & 255;
    }
  }
  // An indexed PNG (the runner's shots): its palette indices.
  if (type === 3) return { width, height, indices: rows };
  const rgba = Buffer.alloc(width * height * 4, 255);
  for (let i = 0; i < width * height; i++) rows.copy(rgba, i * 4, i * channels, i * channels + 3);
  return { width, height, rgba };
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

// Looks at the picture every 120 ms until three looks in a row find it
// unchanged: the game waits for the player. look() answers the picture in
// any form that compares with ===; the last answer is returned.
async function settled(page, look) {
  let last = await look();
  for (let still = 0; still < 3;) {
    await page.waitForTimeout(120);
    const now = await look();
    still = now === last ? still + 1 : 0;
    last = now;
  }
  return last;
}

module.exports = { test, check, finish, afterFailure, waitFor, settled, fixCalendar, decodePng };
