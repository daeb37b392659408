// Plays the built page in Debian's Chromium: the opening screens and the first
// menu, the options, a flat board, a burst of clicks and keys, and the save
// file across a reload.
//   node page_test.js SITE_DIR DATA_DIR
'use strict';
const path = require('path');
const { start } = require('./serve');
const { launchChromium } = require('./browser');
const harness = require('./harness');
const { test, check, finish, afterFailure } = harness;
const { readArchive } = require('./archive');

const buildDir = path.resolve(process.argv[2]);
const archive = readArchive(path.join(path.resolve(process.argv[3]), 'pelmorix.img'));
const VIEW = { width: 1024, height: 768 };

// The first menu's and the options screen's rectangles, in mouse units.
// Rows are clicked at their labels, so the arrow never covers a value.
const at = {
  options: [55, 193],
  clear: [436, 46],
  firstKind: [144, 34],
  quit: [592, 192],
  sounds: [40, 58],
  difficulty: [40, 84],
  timer: [40, 110],
  done: [40, 188],
  middle: [320, 100]
};
// Where the options screen draws its values, in pixels.
const value = { sounds: [104, 50], difficulty: [104, 76], timer: [104, 102] };

function lettering(palette) {
  const p = palette.slice();
  for (const [i, r, g, b] of [[0, 0, 0, 0], [1, 31, 31, 31], [2, 63, 63, 63], [15, 63, 63, 63]]) {
    p[3 * i] = r;
    p[3 * i + 1] = g;
    p[3 * i + 2] = b;
  }
  return p;
}

// The pictures the page is compared with, as the game shows them.
function expected() {
  const pick = (name, withLettering) => {
    const pic = archive.get(name);
    if (!pic) throw new Error(name + ' is not in the archive');
    return {
      pixels: Buffer.from(pic.pixels).toString('base64'),
      palette: withLettering ? lettering(pic.palette) : pic.palette
    };
  };
  return {
    'title.lbm': pick('title.lbm'),
    'credits.lbm': pick('credits.lbm'),
    'choose.lbm': pick('choose.lbm'),
    'clear.lbm': pick('clear.lbm'),
    'option.lbm': pick('option.lbm', true),
    'high.lbm': pick('high.lbm', true)
  };
}

// Runs in the page: reads the canvas and compares it with the pictures.
function pageHelpers(pictures) {
  // The page's audio contexts, for a test to stop one as a browser does.
  // With __strictAudio set, one resumes only inside a click's or a key's own
  // handler, as an iPhone's does after the tab was away.
  const Context = window.AudioContext;
  window.__audio = [];
  let gesture = false;
  for (const type of ['pointerdown', 'keydown']) {
    window.addEventListener(type, () => { gesture = true; }, true);
    window.addEventListener(type, () => { gesture = false; });
  }
  if (Context) {
    window.AudioContext = function (...args) {
      const made = new Context(...args);
      const resume = made.resume.bind(made);
      made.resume = () => gesture || !window.__strictAudio ? resume()
        : Promise.reject(new DOMException('resuming needs an input', 'NotAllowedError'));
      window.__audio.push(made);
      return made;
    };
  }
  const decoded = {};
  for (const name of Object.keys(pictures)) {
    const bytes = atob(pictures[name].pixels);
    const pixels = new Uint8Array(64000);
    for (let i = 0; i < 64000; i++) pixels[i] = bytes.charCodeAt(i);
    decoded[name] = { pixels, palette: pictures[name].palette };
  }
  const eight = (v) => ((v & 63) * 255 + 31) / 63 | 0;
  const canvasPixels = () => {
    const canvas = document.getElementById('screen');
    return canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
  };
  // Whether pixel i lies under the driver's arrow (16 x 16, its tip at the mouse).
  const underArrow = () => {
    // The page's script loads once its data is in: until then, no arrow.
    if (typeof pelmorix === 'undefined') return () => false;
    const state = pelmorix.inspect();
    if (state.pointer !== 'shown') return () => false;
    const left = state.mouse[0] >> 1, top = state.mouse[1];
    return (i) => {
      const x = i % 320 - left, y = Math.floor(i / 320) - top;
      return x >= 0 && x < 16 && y >= 0 && y < 16;
    };
  };
  window.__test = {
    // The share of the canvas's pixels that show the picture's colour (the
    // arrow's count as shown).
    match(name) {
      const pic = decoded[name];
      const shown = canvasPixels();
      const arrow = underArrow();
      let same = 0;
      for (let i = 0; i < 64000; i++) {
        if (arrow(i)) {
          same++;
          continue;
        }
        const c = 3 * pic.pixels[i];
        if (Math.abs(shown[4 * i] - eight(pic.palette[c])) <= 2 &&
            Math.abs(shown[4 * i + 1] - eight(pic.palette[c + 1])) <= 2 &&
            Math.abs(shown[4 * i + 2] - eight(pic.palette[c + 2])) <= 2) same++;
      }
      return same / 64000;
    },
    // The best-matching picture, if any matches well.
    showing(threshold) {
      let best = null, score = 0;
      for (const name of Object.keys(decoded)) {
        const s = this.match(name);
        if (s > score) { best = name; score = s; }
      }
      return score >= threshold ? best : null;
    },
    // A rectangle of the canvas as text, for comparing two places or times.
    crop(x, y, w, h) {
      const shown = canvasPixels();
      const out = [];
      for (let row = y; row < y + h; row++)
        for (let col = x; col < x + w; col++) {
          const i = 4 * (row * 320 + col);
          out.push(shown[i], shown[i + 1], shown[i + 2]);
        }
      return out.join(',');
    },
    // Pixels where the canvas differs from the game's own frame and colours,
    // outside the arrow, or (inside: true) under it.
    differsFromGame(inside = false) {
      const frame = pelmorix.frame();
      const shown = canvasPixels();
      const arrow = underArrow();
      let differ = 0;
      for (let i = 0; i < 64000; i++) {
        if (arrow(i) !== inside) continue;
        const c = 3 * (frame.pixels[i] & frame.mask);
        if (shown[4 * i] !== eight(frame.colours[c]) || shown[4 * i + 1] !== eight(frame.colours[c + 1]) ||
            shown[4 * i + 2] !== eight(frame.colours[c + 2])) differ++;
      }
      return differ;
    },
    // Pointer events in one task, so they all land between two polls.
    burst(events) {
      const canvas = document.getElementById('screen');
      const r = canvas.getBoundingClientRect();
      for (const [type, x, y, buttons] of events) {
        const init = {
          bubbles: true, pointerId: 1, pointerType: 'mouse', isPrimary: true,
          clientX: r.left + (x + 0.5) * r.width / 640, clientY: r.top + (y + 0.5) * r.height / 200,
          button: 0, buttons
        };
        (type === 'pointerdown' ? canvas : window).dispatchEvent(new PointerEvent(type, init));
      }
    },
    keys(list) {
      for (const key of list) window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    }
  };
}

// The picture's size in a window: the largest 4:3 that leaves the
// full-screen button a 40 px strip beside or below it.
function pictureSize(w, h) {
  let width = Math.min(w, Math.floor(h * 4 / 3));
  if (w - width < 80 && h - Math.floor(width * 3 / 4) < 80)
    width = Math.max(0, Math.min(w - 80, Math.floor(h * 4 / 3)), Math.min(w, Math.floor((h - 80) * 4 / 3)));
  return [width, Math.floor(width * 3 / 4)];
}

// --- the test runner ---


async function main() {
  const server = await start(buildDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchChromium(['--autoplay-policy=no-user-gesture-required']);
  const context = await browser.newContext({ viewport: VIEW });
  await context.addInitScript(pageHelpers, expected());
  // A first board scrambled by the one press in its middle was lit by the
  // press of the flat-board test.
  await harness.fixCalendar(context, 1700000000);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));

  const inspect = () => page.evaluate(() => pelmorix.inspect());
  // The speaker's changes since the count was taken.
  const tonesSince = async (count) => {
    const state = await inspect();
    return state.tones.slice(state.tones.length - (state.toneCount - count));
  };
  const showing = (threshold = 0.98) => page.evaluate((t) => window.__test.showing(t), threshold);
  const match = (name) => page.evaluate((n) => window.__test.match(n), name);
  const crop = (x, y, w, h) => page.evaluate(([a, b, c, d]) => window.__test.crop(a, b, c, d), [x, y, w, h]);
  const valueCrop = (which) => crop(value[which][0], value[which][1], 80, 16);
  const frameCrop = () => crop(0, 0, 320, 200);

  const waitFor = (what, predicate, timeoutMs) => harness.waitFor(page, what, predicate, timeoutMs);
  const waitForPicture = (name, threshold = 0.98, timeoutMs = 5000) =>
    waitFor(name, async () => (await match(name)) >= threshold, timeoutMs);
  // The canvas unchanged for a while: the game is waiting for the player.
  const settled = () => harness.settled(page, frameCrop);

  async function client(x, y) {
    const r = await page.evaluate(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return { left: b.left, top: b.top, width: b.width, height: b.height };
    });
    return [r.left + (x + 0.5) * r.width / 640, r.top + (y + 0.5) * r.height / 200];
  }
  async function click([x, y]) {
    const [cx, cy] = await client(x, y);
    await page.mouse.click(cx, cy, { delay: 30 });
  }
  async function toFirstMenu(timeoutMs) {
    await waitForPicture('choose.lbm', 0.98, timeoutMs);
  }

  const firstValues = {};
  afterFailure(async () => {
    await page.goto(url);
    await toFirstMenu(25000);
  });

  await test('the opening screens and the first menu', async () => {
    await page.goto(url);
    const seen = [], since = [];
    await waitFor('first menu', async () => {
      const name = await showing();
      if (name && seen[seen.length - 1] !== name) {
        seen.push(name);
        since.push(Date.now());
      }
      return name === 'choose.lbm';
    }, 25000);
    check(seen.join(' ') === 'title.lbm credits.lbm choose.lbm', 'shown in order: ' + seen.join(' '));
    // The title stays 4 s and the credits 3 s, on the page's clock.
    const title = (since[1] - since[0]) / 1000, credits = (since[2] - since[1]) / 1000;
    check(title > 3.6 && title < 4.8 && credits > 2.6 && credits < 3.8,
      `title ${title} s, credits ${credits} s`);
    check(await match('choose.lbm') > 0.999, 'the first menu is not the menu picture');
    check(await page.evaluate(() => window.__test.differsFromGame()) === 0, 'canvas and game frame differ');
    const state = await inspect();
    check(state.graphics && state.pointer === 'shown', 'the pointer is not shown: ' + state.pointer);
    const box = await page.evaluate(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return [b.width, b.height, getComputedStyle(document.getElementById('screen')).imageRendering];
    });
    const [wantedW, wantedH] = pictureSize(VIEW.width, VIEW.height);
    check(box[0] === wantedW && box[1] === wantedH, 'canvas not the largest 4:3 beside the button: ' + box);
    check(box[2] === 'pixelated', 'canvas is smoothed: ' + box[2]);
  });

  await test('the mouse maps through the canvas at any window size', async () => {
    for (const [width, height] of [[1280, 720], [700, 900], [420, 330], [VIEW.width, VIEW.height]]) {
      await page.setViewportSize({ width, height });
      const wanted = pictureSize(width, height)[0];
      await page.waitForFunction((w) => document.getElementById('screen').getBoundingClientRect().width === w,
        wanted, { timeout: 2000 }).catch(() => {});
      const r = await page.evaluate(() => {
        const b = document.getElementById('screen').getBoundingClientRect();
        return { left: b.left, top: b.top, width: b.width, height: b.height };
      });
      check(r.width === wanted && Math.abs(r.width * 3 - r.height * 4) < 4,
        `canvas ${r.width} x ${r.height} in ${width} x ${height}`);
      // The full-screen button lies outside the picture, at every size.
      const button = await page.evaluate(() => {
        const b = document.getElementById('fullscreen').getBoundingClientRect();
        return { left: b.left, top: b.top, right: b.right, bottom: b.bottom };
      });
      check(button.right <= r.left || button.left >= r.left + r.width || button.bottom <= r.top ||
        button.top >= r.top + r.height, `the full-screen button covers the picture in ${width} x ${height}`);
      const cases = [[0, 0], [639, 199], [321, 100], [543, 187]];
      for (const [x, y] of cases) {
        await page.mouse.move(r.left + (x + 0.5) * r.width / 640, r.top + (y + 0.5) * r.height / 200);
        const got = (await inspect()).mouse;
        check(got[0] === x && got[1] === y, `(${x}, ${y}) read as (${got}) in ${width} x ${height}`);
      }
      // Beside or below the picture the position stays at its edge.
      if (r.left >= 5) {
        await page.mouse.move(r.left - 5, r.top + 10);
        check((await inspect()).mouse[0] === 0, 'left of the picture is not x 0');
      }
      if (r.top >= 5) {
        await page.mouse.move(r.left + 10, r.top + r.height + 5);
        check((await inspect()).mouse[1] === 199, 'below the picture is not y 199');
      }
    }
  });

  await test("the driver's arrow is drawn at the mouse and follows it", async () => {
    const [cx, cy] = await client(321, 100);
    const under = await crop(160, 100, 16, 16);
    await page.mouse.move(cx, cy);
    await waitFor('the arrow at the mouse', async () => await crop(160, 100, 16, 16) !== under, 5000);
    // Rows of the arrow from its tip at pixel (160, 100): colour 0 outlines
    // colour 15, through the colour table and mask of the frame.
    const pixels = await page.evaluate(() => {
      const frame = pelmorix.frame();
      const shown = document.getElementById('screen').getContext('2d').getImageData(160, 100, 16, 16).data;
      const eight = (v) => ((v & 63) * 255 + 31) / 63 | 0;
      const colour = (index) => [0, 1, 2].map((k) => eight(frame.colours[3 * (index & frame.mask) + k])).join();
      const at = (x, y) => Array.from(shown.slice(4 * (y * 16 + x), 4 * (y * 16 + x) + 3)).join();
      return { black: colour(0), white: colour(15), tip: at(0, 0), edge: at(0, 2), inside: at(1, 2), tail: at(6, 13) };
    });
    check(pixels.black !== pixels.white, 'the menu has no distinct colours 0 and 15');
    check(pixels.tip === pixels.black && pixels.edge === pixels.black && pixels.inside === pixels.white &&
      pixels.tail === pixels.white, 'no arrow at the mouse: ' + JSON.stringify(pixels));
    check(await page.evaluate(() => window.__test.differsFromGame(true)) > 0, 'the arrow leaves the frame as it is');
    check(await page.evaluate(() => window.__test.differsFromGame()) === 0, 'canvas and game frame differ');
    // The screen shows what the canvas holds, arrow and all: each of its
    // pixels, scaled up, sampled at the middle of its square.
    const held = await page.evaluate(() => {
      const canvas = document.getElementById('screen'), r = canvas.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height,
        pixels: Array.from(canvas.getContext('2d').getImageData(0, 0, 320, 200).data) };
    });
    const screen = harness.decodePng(await page.screenshot());
    let unlike = 0;
    for (let y = 0; y < 200; y++)
      for (let x = 0; x < 320; x++) {
        const sx = Math.floor(held.left + (x + 0.5) * held.width / 320);
        const sy = Math.floor(held.top + (y + 0.5) * held.height / 200);
        const s = 4 * (sy * screen.width + sx), c = 4 * (y * 320 + x);
        if (screen.rgba[s] !== held.pixels[c] || screen.rgba[s + 1] !== held.pixels[c + 1] ||
          screen.rgba[s + 2] !== held.pixels[c + 2]) unlike++;
      }
    check(unlike === 0, `${unlike} pixels on the screen differ from the canvas`);
    // Moved away, the frame shows again where it was.
    const before = await crop(160, 100, 16, 16);
    const [fx, fy] = await client(20, 20);
    await page.mouse.move(fx, fy);
    await waitFor('the arrow to leave', async () => await crop(160, 100, 16, 16) !== before, 5000)
      .catch(() => check(false, 'the arrow stayed behind'));
    check(await page.evaluate(() => window.__test.differsFromGame()) === 0, 'canvas and game frame differ');
    check((await page.evaluate(() => getComputedStyle(document.getElementById('screen')).cursor)) === 'none',
      "the browser's pointer shows over the driver's");
  });

  await test('the options screen changes and shows its values', async () => {
    await click(at.options);
    await waitForPicture('option.lbm', 0.85);
    await settled();
    for (const which of Object.keys(value)) firstValues[which] = await valueCrop(which);
    // A first run: sounds off, easy, timer on, and "on" is not "off".
    check(firstValues.sounds !== firstValues.timer, 'sounds and timer show the same value');
    const tonesBefore = (await inspect()).toneCount;

    await click(at.sounds);
    await settled();
    check(await valueCrop('sounds') === firstValues.timer, 'sounds do not show "on"');
    const beep = await tonesSince(tonesBefore);
    check(beep.length === 2 && beep[0].hz === 200 && beep[1].hz === 0, 'no beep: ' + JSON.stringify(beep));
    // 200 ms on the game's clock, longer only if the page woke it late, and
    // the sound placed exactly as the clock says.
    const length = beep[1].at - beep[0].at;
    check(length > 199.9 && length < 260, `the beep lasted ${length} ms on the game's clock`);
    check(beep[0].when !== null && Math.abs(beep[1].when - beep[0].when - length / 1000) < 0.001,
      'the beep was not scheduled as it was played: ' + JSON.stringify(beep));
    // A while after the beep the audio device is let go, with no oscillator
    // left; the next beep wakes it and keeps its length.
    let state;
    await waitFor('the audio to rest', async () => {
      state = await inspect();
      return state.audio === 'suspended' && state.oscillators === 0;
    }, 3000).catch(() => check(false, `after a silence the audio is ${state.audio} with ${state.oscillators} oscillators`));
    const again = (await inspect()).toneCount;

    await click(at.timer);
    await settled();
    check(await valueCrop('timer') === firstValues.sounds, 'the timer does not show "off"');
    const woken = await tonesSince(again);
    state = await inspect();
    check(woken.length === 2 && woken.every((t) => t.when !== null) &&
      Math.abs(woken[1].when - woken[0].when - (woken[1].at - woken[0].at) / 1000) < 0.001,
      'the beep after the silence was not placed as played: ' + JSON.stringify(woken));
    check(state.audio === 'running', 'the audio did not wake: ' + state.audio);
    await click(at.timer);
    await settled();
    check(await valueCrop('timer') === firstValues.timer, 'the timer does not show "on" again');

    const difficulties = [firstValues.difficulty];
    for (let i = 0; i < 3; i++) {
      await click(at.difficulty);
      await settled();
      difficulties.push(await valueCrop('difficulty'));
      // Only the value changed: what the canvas redrew of it matches the frame.
      check(await page.evaluate(() => window.__test.differsFromGame()) === 0,
        `canvas and game frame differ after difficulty click ${i + 1}`);
    }
    check(new Set(difficulties.slice(0, 3)).size === 3, 'easy, medium and hard do not differ');
    check(difficulties[3] === difficulties[0], 'three clicks do not come back to easy');
    [firstValues.easy, firstValues.medium, firstValues.hard] = difficulties;

    await click(at.done);
    await toFirstMenu(5000);
  });

  await test('a click between two polls is seen; one made during the beep it starts is not', async () => {
    // The first menu sleeps between its polls: a click made meanwhile is
    // still seen when it wakes.
    const clickAt = ([x, y]) => [['pointermove', x, y, 0], ['pointerdown', x, y, 1], ['pointerup', x, y, 0]];
    await page.evaluate((events) => window.__test.burst(events), clickAt(at.options));
    await waitForPicture('option.lbm', 0.85);
    await settled();
    check(await valueCrop('difficulty') === firstValues.easy, 'not easy to begin with');
    // Two clicks, at once or the second during the beep of the first: the
    // first changes the difficulty and beeps, and that wait loses the second,
    // as the PC loses a click it never looked at.
    for (const [later, wanted] of [[0, 'medium'], [80, 'hard']]) {
      await page.evaluate(([events, ms]) => {
        window.__test.burst(events);
        setTimeout(() => window.__test.burst(events), ms);
      }, [clickAt(at.difficulty), later]);
      await page.waitForTimeout(600);
      await settled();
      check(await valueCrop('difficulty') === firstValues[wanted], `two clicks at once did not give ${wanted}`);
    }
    await click(at.difficulty);
    await settled();
    check(await valueCrop('difficulty') === firstValues.easy, 'not back to easy');

    // A button held when the page loses the focus comes up with it, so the
    // next click, with no move in between, is a click.
    const sounds = await valueCrop('sounds');
    await page.evaluate(([x, y]) => {
      window.__test.burst([['pointerdown', x, y, 1]]);
      window.dispatchEvent(new Event('blur'));
    }, at.timer);
    await settled();
    await page.evaluate(([x, y]) => window.__test.burst([['pointerdown', x, y, 1], ['pointerup', x, y, 0]]), at.sounds);
    await settled();
    check(await valueCrop('sounds') !== sounds, 'the click after a lost focus was not seen');
    await click(at.sounds);
    await settled();
    await click(at.timer);
    await settled();
    check(await valueCrop('sounds') === sounds && await valueCrop('timer') === firstValues.timer,
      'sounds or timer not back as they were');
    await click(at.done);
    await toFirstMenu(5000);
  });

  await test('a flat board can be played and quit, keys in a burst', async () => {
    await click(at.clear);
    await waitForPicture('clear.lbm');
    await click(at.firstKind);
    // The timer is on: the kind's score table comes first and takes a click.
    await waitForPicture('high.lbm', 0.9);
    await settled();
    await click(at.middle);
    const board = await waitFor('board', async () => (await showing(0.8)) === null && settled(), 5000);
    const tonesBefore = (await inspect()).toneCount;
    await click(at.middle);
    const pressed = await settled();
    check(pressed !== board, 'a click on the middle of the board changed nothing');
    const sweep = await tonesSince(tonesBefore);
    if (!(sweep.length === 76 && sweep[0].hz === 200 && sweep[74].hz === 496 && sweep[75].hz === 0)) {
      // What the game saw of the mouse lately tells a second press from a
      // stray tone.
      const seen = (await page.evaluate(() => pelmorix.recordText())).split('\n').filter((l) => !l.startsWith('#'));
      check(false, 'no press sweep: ' + sweep.length + ' changes: ' +
        JSON.stringify(sweep.slice(0, 3).concat(sweep.slice(-3))) + '; the game saw: ' + seen.slice(-8).join(' | '));
    }
    // 75 steps of 2 ms on the PC's clock, however the page's timers fall: a
    // step that woke late is made up by the next ones. Only a page held up
    // past the PC's 20 ms of slack (a machine busy past its cores) starts
    // the timeline afresh, that step longer by the hold-up.
    const steps = sweep.slice(1).map((t, i) => t.at - sweep[i].at);
    const held = steps.filter((step) => step > 22);
    check(held.length <= 2, `the page was held up ${held.length} times in one sweep`);
    const length = sweep[75].at - sweep[0].at - held.reduce((sum, step) => sum + step - 2, 0);
    check(length > 149.9 && length < 156, `the sweep lasted ${length} ms besides its hold-ups; its steps: ` +
      JSON.stringify(steps.map((step) => +step.toFixed(2))));
    // The sound placed as the clock says, from each anchoring on: a page
    // held up past the sound's lead anchors again, at most a couple of times
    // in one effect.
    let anchor = sweep[0];
    const anchorings = sweep.filter((t) => t.anchored && t !== sweep[0]).length;
    check(anchorings <= 2, `the sweep was anchored again ${anchorings} times`);
    const misplaced = sweep.findIndex((t) => {
      if (t.anchored) anchor = t;
      return t.when === null || Math.abs(t.when - anchor.when - (t.at - anchor.at) / 1000) >= 0.001;
    });
    check(misplaced < 0, 'the sweep was not scheduled as it was played: tone ' + misplaced + ' of ' +
      JSON.stringify(sweep.slice(Math.max(0, misplaced - 2), misplaced + 2)) + ', anchored at ' + JSON.stringify(anchor));

    // Twenty keys typed while the press sweep plays: the keyboard buffer
    // keeps fifteen, so "q" quits the board as the 15th and is lost as the 16th.
    const ignored = [...'abcdefghijklmnoprst'];
    for (const [before, leaves] of [[15, false], [14, true]]) {
      const keys = [...ignored.slice(0, before), 'q', ...ignored.slice(before, 19)];
      check(keys.length === 20, 'not twenty keys');
      await page.evaluate(([[x, y], list]) => {
        window.__test.burst([['pointermove', x, y, 0], ['pointerdown', x, y, 1], ['pointerup', x, y, 0]]);
        setTimeout(() => window.__test.keys(list), 40);
      }, [at.middle, keys]);
      if (leaves) {
        await toFirstMenu(5000);
      } else {
        await page.waitForTimeout(1500);
        check(await showing() === null, `"q" as the ${before + 1}th key left the board`);
      }
      check((await inspect()).queuedEvents === 0, 'input left over in the page');
    }
  });

  await test('the save file survives a reload', async () => {
    // Medium and sounds on, which a first run does not have.
    await click(at.options);
    await waitForPicture('option.lbm', 0.85);
    await settled();
    for (let i = 0; i < 3 && await valueCrop('difficulty') !== firstValues.medium; i++) {
      await click(at.difficulty);
      await settled();
    }
    if (await valueCrop('sounds') !== firstValues.timer) {
      await click(at.sounds);
      await settled();
    }
    await click(at.done);
    await toFirstMenu(5000);
    await click(at.quit);
    await waitFor('the end', async () => (await inspect()).exitStatus !== null, 5000);
    const end = await inspect();
    check(end.exitStatus === 0 && !end.graphics, 'did not end in text mode with status 0');
    check(/Thank you for playing/.test(end.text), 'no exit text: ' + JSON.stringify(end.text));
    check(end.saveCount >= 1, 'the save was not kept');
    check(await page.isVisible('#again'), 'no way to start again');
    await page.click('#again');
    await page.waitForLoadState('load');
    await toFirstMenu(25000);
    await click(at.options);
    await waitForPicture('option.lbm', 0.85);
    await settled();
    check(await valueCrop('difficulty') === firstValues.medium, 'difficulty not medium after the reload');
    check(await valueCrop('sounds') === firstValues.timer, 'sounds not on after the reload');
    check(await valueCrop('timer') === firstValues.timer, 'the timer is not on again');
  });

  await test('a fatal message shows in the page', async () => {
    const broken = await browser.newContext({ viewport: VIEW });
    await broken.addInitScript(() => {
      window.Module = { beforeGame: (fs, dir) => fs.unlink(dir + '/pelmorix.pcs') };
    });
    const brokenPage = await broken.newPage();
    await brokenPage.goto(url);
    await brokenPage.waitForFunction(() => window.pelmorix && pelmorix.inspect().exitStatus !== null, null,
      { timeout: 10000 });
    const end = await brokenPage.evaluate(() => pelmorix.inspect());
    check(end.exitStatus === 1 && !end.graphics, 'did not end in text mode with status 1');
    check(end.text === 'Unable to open pelmorix.pcs\n', 'shows ' + JSON.stringify(end.text));
    check(await brokenPage.isVisible('#text-output') && await brokenPage.isVisible('#again'), 'the text is not shown');
    await broken.close();
  });

  await test('a double click on the quit corner during the title pause does nothing', async () => {
    await page.goto(url);
    await waitForPicture('title.lbm', 0.98, 10000);
    const [x, y] = at.quit;
    const one = [['pointerdown', x, y, 1], ['pointerup', x, y, 0]];
    await page.evaluate((events) => window.__test.burst(events), [['pointermove', x, y, 0], ...one, ...one]);
    await toFirstMenu(15000);
    await page.waitForTimeout(1500);
    const state = await inspect();
    check(state.exitStatus === null && state.graphics, 'the game ended');
    check(await match('choose.lbm') > 0.99, 'the first menu is gone');
  });

  await test('sound comes back on the first input after the tab is shown again', async () => {
    await click(at.options);
    await waitForPicture('option.lbm', 0.85);
    await settled();
    // Sounds off, so that the click after the tab comes back turns them on
    // with its beep.
    if (await valueCrop('sounds') === firstValues.timer) {
      await click(at.sounds);
      await settled();
    }
    const sounds = await valueCrop('sounds');
    // A silence lets the device go; the browser now starts it again only
    // from an input.
    await waitFor('the audio device let go', async () => (await inspect()).audio !== 'running', 5000);
    await page.evaluate(() => { window.__strictAudio = true; });
    // The tab hidden: the browser stops its audio (an iPhone does); then shown.
    const shown = (visible) => page.evaluate(async (v) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => v ? 'visible' : 'hidden' });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => !v });
      if (!v) await Promise.all(window.__audio.map((a) => a.suspend()));
      document.dispatchEvent(new Event('visibilitychange'));
    }, visible);
    await shown(false);
    await shown(true);
    check((await inspect()).audio === 'suspended', 'the audio was not stopped');
    const count = (await inspect()).toneCount;
    await click(at.sounds);
    await settled();
    check(await valueCrop('sounds') !== sounds, 'the click did not change the sounds');
    const beep = await tonesSince(count);
    const state = await inspect();
    check(beep.length === 2 && beep[0].hz === 200 && beep.every((t) => t.when !== null),
      'the beep did not sound: ' + JSON.stringify(beep));
    check(state.audio === 'running', 'the audio is ' + state.audio);
    await page.evaluate(() => { window.__strictAudio = false; });
    await click(at.sounds);
    await settled();
    await click(at.done);
    await toFirstMenu(5000);
  });

  await test('a phone, upright or on its side, shows the whole picture and takes taps', async () => {
    for (const [width, height, wanted] of [[390, 844, [390, 292]], [844, 390, [520, 390]]]) {
      const phone = await browser.newContext({ viewport: { width, height }, hasTouch: true, isMobile: true });
      await phone.addInitScript(pageHelpers, expected());
      const tab = await phone.newPage();
      const tabErrors = [];
      tab.on('pageerror', (e) => tabErrors.push(e.message));
      try {
        await tab.goto(url);
        await harness.waitFor(tab, 'first menu', () => tab.evaluate(() => window.__test.match('choose.lbm') > 0.98), 25000);
        const r = await tab.evaluate(() => {
          const b = document.getElementById('screen').getBoundingClientRect();
          return { left: b.left, top: b.top, width: b.width, height: b.height, touch: getComputedStyle(document.getElementById('screen')).touchAction };
        });
        check(r.width === wanted[0] && r.height === wanted[1], `the picture is ${r.width} x ${r.height} in ${width} x ${height}`);
        check(r.touch === 'none', 'the picture lets the browser take its touches: ' + r.touch);
        const tap = ([x, y]) => tab.touchscreen.tap(r.left + (x + 0.5) * r.width / 640, r.top + (y + 0.5) * r.height / 200);
        const tabCrop = ([x, y]) => tab.evaluate(([a, b]) => window.__test.crop(a, b, 80, 16), [x, y]);
        const tabSettled = () => harness.settled(tab, () => tab.evaluate(() => window.__test.crop(0, 0, 320, 200)));
        await tap(at.options);
        await harness.waitFor(tab, 'options', () => tab.evaluate(() => window.__test.match('option.lbm') > 0.85), 5000);
        await tabSettled();
        const before = await tabCrop(value.difficulty);
        await tap(at.difficulty);
        await harness.waitFor(tab, 'a new difficulty', async () => (await tabCrop(value.difficulty)) !== before, 3000);
        await tabSettled();
        await tap(at.done);
        await harness.waitFor(tab, 'first menu again', () => tab.evaluate(() => window.__test.match('choose.lbm') > 0.98), 5000);
        check(!tabErrors.length, tabErrors.join('; '));
      } finally {
        await phone.close();
      }
    }
  });

  await test('without a full-screen API the button lets the picture fill the page, and back', async () => {
    const bare = await browser.newContext({ viewport: VIEW });
    await bare.addInitScript(() => { Element.prototype.requestFullscreen = undefined; });
    const tab = await bare.newPage();
    try {
      await tab.goto(url);
      await tab.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().width > 0, null,
        { timeout: 15000 });
      const box = () => tab.evaluate(() => {
        const b = document.getElementById('screen').getBoundingClientRect();
        return [b.width, b.height, document.getElementById('record').hidden, document.getElementById('fullscreen').hidden];
      });
      const normal = await box();
      check(normal[0] === pictureSize(VIEW.width, VIEW.height)[0], 'the picture starts at ' + normal);
      await tab.click('#fullscreen');
      const filled = await box();
      check(filled[0] === VIEW.width && filled[1] === VIEW.height && filled[2] && !filled[3],
        'filling: ' + filled + ' in ' + VIEW.width + ' x ' + VIEW.height);
      await tab.click('#fullscreen');
      const back = await box();
      check(back.join() === normal.join(), 'back: ' + back + ', before: ' + normal);
    } finally {
      await bare.close();
    }
  });

  await test('no script errors in the page', async () => check(!errors.length, errors.join('; ')));
  await browser.close();
  server.close();
}

finish(main);
