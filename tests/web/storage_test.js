// The page's store for the save file, in Debian's Chromium: scores and
// settings outlive a closed tab, a reload during name entry keeps the old
// table, stored records of every bad kind heal, a store that refuses the save
// says so on the page, another tab's save reaches this one, and two tabs that
// save in the same moment both keep their scores.
//   node storage_test.js SITE_DIR DATA_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const { start } = require('./serve');
const { launchChromium } = require('./browser');
const harness = require('./harness');
const { check, finish } = harness;
const { readArchive } = require('./archive');
const { RECORD, at, framePictures, picturesOf, gameTab } = require('./game_tab');

const buildDir = path.resolve(process.argv[2]);
const archive = readArchive(path.join(path.resolve(process.argv[3]), 'pelmorix.img'));
// Shots go beside the site, never into it.
const shots = path.join(path.dirname(buildDir), 'storage-test');
const VIEW = { width: 960, height: 720 };
const SET_ASIDE = 'pelmorix-save-unusable';
const OLD_DATABASE = '/pelmorix-saved';

const valueBox = { sounds: [104, 50], difficulty: [104, 76], timer: [104, 102] };
const CLEAR_EASY = 5 * 9 + 2 * 3;  // the first entry of kind 5, easy

// --- save files, as the game lays them out ---

function saveBytes({ entries = {}, sounds = 0, difficulty = 2, name = '' } = {}) {
  const bytes = Buffer.alloc(2192);
  for (let i = 0; i < 135; i++) {
    const [n, v] = entries[i] || ['no one', 0];
    bytes.write(n, 16 * i, 'latin1');
    bytes.writeInt32LE(v, 16 * i + 12);
  }
  bytes.writeInt32LE(sounds, 2160);
  bytes.writeInt32LE(difficulty, 2164);
  bytes.write(name, 2180, 'latin1');
  return bytes;
}
const defaults = saveBytes();
// Kind 5's easy group beaten by a series that solved nothing (result -1).
const lowTable = saveBytes({
  entries: { [CLEAR_EASY]: ['alpha', -5], [CLEAR_EASY + 1]: ['beta', -6], [CLEAR_EASY + 2]: ['gamma', -7] }
});
const record = (bytes, format = 1) => JSON.stringify({ format, bytes: Buffer.from(bytes).toString('base64') });
const entry = (bytes, i) => [bytes.toString('latin1', 16 * i, 16 * i + 12).replace(/\0.*$/s, ''), bytes.readInt32LE(16 * i + 12)];

// --- in the page ---

const pictures = picturesOf(archive, ['choose.lbm', 'clear.lbm', 'option.lbm', 'high.lbm', 'enter.lbm', 'time.lbm']);

// --- the test runner ---


async function main() {
  fs.mkdirSync(shots, { recursive: true });
  const server = await start(buildDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchChromium();

  // A browser profile of its own, with the record stored before the page loads.
  async function profile(stored, initScript) {
    const options = { viewport: VIEW };
    if (stored !== undefined) {
      options.storageState = { cookies: [], origins: [{ origin: url.slice(0, -1), localStorage: [{ name: RECORD, value: stored }] }] };
    }
    const context = await browser.newContext(options);
    await context.addInitScript(framePictures, pictures);
    if (initScript) await context.addInitScript(initScript);
    return context;
  }

  // One tab of the game, with what it says and throws.
  async function tab(context) {
    const self = await gameTab(context, url);
    const page = self.page;
    Object.assign(self, {
      value: (which) => self.crop(valueBox[which][0], valueBox[which][1], 80, 16),
      shot: (name) => page.screenshot({ path: path.join(shots, name + '.png') })
    });
    return self;
  }

  const storedBytes = (text) => text === null ? null : Buffer.from(JSON.parse(text).bytes, 'base64');
  // The tests share nothing but the browser and take no timings, so they run
  // side by side: most of their time is the opening screens.
  const running = [];
  // The tests run side by side, each in its own browser context.
  const test = (name, body) => running.push(harness.test(name, body));

  test('a new high score outlives the closed tab', async () => {
    const context = await profile(record(lowTable));
    const first = await tab(context);
    await first.open();
    const before = await first.clearTable();
    check(new Set(before).size === 3, 'the three easy rows do not differ');
    await first.timeOut();
    await first.type(['z', 'e', 'd', 'Enter']);
    await first.picture('choose.lbm');
    const saved = storedBytes(await first.stored());
    check(saved && saved.length === 2192, 'no record of 2192 bytes');
    const rows = [0, 1, 2].map((p) => entry(saved, CLEAR_EASY + p).join(' '));
    check(rows.join(', ') === 'zed -1, alpha -5, beta -6', 'stored rows: ' + rows.join(', '));
    // Closed without quitting: no exit, no pagehide the test waits for.
    await first.page.close();

    const second = await tab(context);
    await second.open();
    const after = await second.clearTable();
    await second.shot('score-after-closed-tab');
    check(after[1] === before[0] && after[2] === before[1], 'the old entries did not move down a place');
    check(!before.includes(after[0]), 'the new entry does not show');
    check(!first.errors.length && !second.errors.length, [...first.errors, ...second.errors].join('; '));
    await context.close();
  });

  test('an option outlives the closed tab; the timer is not kept', async () => {
    const context = await profile();
    const first = await tab(context);
    await first.open();
    await first.options();
    const off = await first.value('sounds'), on = await first.value('timer');
    await first.choose('difficulty');
    const medium = await first.value('difficulty');
    await first.choose('sounds');
    await first.choose('timer');
    check(await first.value('sounds') === on && await first.value('timer') === off, 'the values did not change');
    await first.done();
    const saved = storedBytes(await first.stored());
    check(saved && saved.readInt32LE(2160) === 1 && saved.readInt32LE(2164) === 1, 'sounds on and medium are not stored');
    await first.page.close();

    const second = await tab(context);
    await second.open();
    await second.options();
    check(await second.value('difficulty') === medium, 'difficulty not medium in the new tab');
    check(await second.value('sounds') === on, 'sounds not on in the new tab');
    check(await second.value('timer') === on, 'the timer is not on again');
    await context.close();
  });

  test('a reload during name entry keeps the old table whole', async () => {
    const context = await profile(record(lowTable));
    const page = await tab(context);
    await page.open();
    const before = await page.clearTable();
    await page.timeOut();
    await page.type(['a', 'b']);
    await page.settled();
    const asLoaded = record(lowTable);
    check(await page.stored() === asLoaded, 'the record changed before the name was entered');
    await page.page.reload();
    await page.picture('choose.lbm', 25000, 0.98);
    check(await page.stored() === asLoaded, 'the reload changed the record');
    await page.settled();
    const after = await page.clearTable();
    check(after.join('|') === before.join('|'), 'the table is not the old one');
    check(!page.errors.length, page.errors.join('; '));
    await context.close();
  });

  // Each bad store, set up on the game's address before the page first loads.
  const oldSave = saveBytes({ sounds: 1, difficulty: 1, name: 'old' });
  const oldShapes = {
    // As Emscripten's IDBFS left it: version 21, a timestamp index.
    asLeft: { version: 21, store: true, value: { timestamp: new Date(0), mode: 33188, contents: 'save' } },
    numberTimestamp: { version: 21, store: true, value: { timestamp: 5, mode: 33188, contents: 'save' } },
    stringTimestampShort: { version: 21, store: true, value: { timestamp: 'now', mode: 33188, contents: 'short' } },
    folder: { version: 21, store: true, value: { timestamp: new Date(0), mode: 16877 } },
    textContents: { version: 21, store: true, value: { timestamp: new Date(0), mode: 33188, contents: 'text' } },
    noStore: { version: 21, store: false },
    newerVersion: { version: 99, store: true, value: { timestamp: new Date(0), mode: 33188, contents: 'save' } }
  };
  const cases = [
    { what: 'not JSON', stored: 'AAAA{' },
    { what: 'JSON of another type', stored: '[1,2,3]' },
    { what: 'null', stored: 'null' },
    { what: 'bytes not text', stored: JSON.stringify({ format: 1, bytes: 2192 }) },
    { what: 'bytes not base64', stored: JSON.stringify({ format: 1, bytes: '*'.repeat(2924) }) },
    { what: 'too short', stored: record(defaults.subarray(0, 2191)) },
    { what: 'too long', stored: record(Buffer.concat([defaults, Buffer.alloc(1)])) },
    { what: 'a newer format', stored: record(oldSave, 2) },
    // Too large to be kept twice in the store: dropped, and said.
    { what: 'too large to set aside', stored: JSON.stringify({ format: 1, bytes: 'A'.repeat(3 << 20) }), dropped: true },
    ...Object.keys(oldShapes).map((shape) => ({ what: 'an old database ' + shape, old: oldShapes[shape] }))
  ];

  function makeOldDatabase([name, shape, save]) {
    return new Promise((resolve, reject) => {
      const open = indexedDB.open(name, shape.version);
      open.onupgradeneeded = () => {
        if (!shape.store) return;
        const store = open.result.createObjectStore('FILE_DATA');
        store.createIndex('timestamp', 'timestamp', { unique: false });
        const value = Object.assign({}, shape.value);
        if (value.contents === 'save') value.contents = Uint8Array.from(save);
        else if (value.contents === 'short') value.contents = new Uint8Array(100);
        store.put(value, name + '/pelmorix.dat');
      };
      open.onsuccess = () => {
        open.result.close();
        resolve();
      };
      open.onerror = () => reject(open.error);
    });
  }
  const oldDatabaseLeft = (page) => page.evaluate(async (name) => (await indexedDB.databases()).some((d) => d.name === name), OLD_DATABASE);

  test('every kind of unusable stored record heals', async () => {
    const failures = [];
    await Promise.all(cases.map(async (c) => {
      const context = await profile();
      const page = await tab(context);
      try {
        await page.page.goto(url + 'not-the-game');  // the game's address, without the game
        if (c.stored !== undefined) await page.page.evaluate(([k, v]) => localStorage.setItem(k, v), [RECORD, c.stored]);
        if (c.old) await page.page.evaluate(makeOldDatabase, [OLD_DATABASE, c.old, Array.from(oldSave)]);
        // The word under the picture stays 15 s, about as long as the opening
        // screens last: it is read once the game has drawn (the store was
        // read before it started), then the first menu is waited for.
        await page.page.goto(url);
        await page.waitFor('the first frame', async () => (await page.inspect()).firstFrameAt !== null, 25000);
        const state = (await page.inspect()).storage;
        await page.picture('choose.lbm', 25000, 0.98);
        await page.settled();
        const migrated = c.old && c.old.value && c.old.value.contents === 'save';
        if (c.stored !== undefined) {
          check(state.saveFile === null, 'the game did not start from the defaults');
          check(await page.stored() === null, 'the record was not taken away');
          const aside = await page.page.evaluate((k) => localStorage.getItem(k), SET_ASIDE);
          check(c.dropped ? aside === null : aside === c.stored, 'the record was not set aside');
          check(/could not be read/.test(state.note || ''), 'no word on the page: ' + state.note);
          if (c.dropped) check(/too large to keep aside/.test(state.note || ''), 'not said that it was dropped: ' + state.note);
        } else if (migrated) {
          check(state.saveFile === oldSave.toString('base64'), 'the old save was not carried over');
          check(await page.stored() === record(oldSave), 'the old save was not stored');
          check(state.note === null, 'a word on the page: ' + state.note);
        } else {
          check(state.saveFile === null && await page.stored() === null, 'something was taken from the old database');
          // Only a record that was there and could not be read is worth a word.
          const word = /could not be read/.test(state.note || '');
          check(word === !!c.old.value, (word ? 'a word on the page: ' : 'no word on the page: ') + state.note);
        }
        check(!(await oldDatabaseLeft(page.page)), 'the old database is still there');
        // The next save stores a sane record: the defaults, or what was carried over.
        await page.options();
        await page.done();
        const saved = storedBytes(await page.stored());
        check(saved && saved.equals(migrated ? oldSave : defaults), 'the record after a save is not ' +
          (migrated ? 'the old save' : 'the defaults'));
        check(!page.errors.length, page.errors.join('; '));
      } catch (error) {
        failures.push(`${c.what}: ${error.message}`);
      }
      await context.close();
    }));
    check(!failures.length, failures.join('; '));
  });

  test('a store that refuses the save says so under the picture', async () => {
    const context = await profile(undefined, () => {
      const setItem = Storage.prototype.setItem;
      window.__refuse = true;
      Storage.prototype.setItem = function (key, value) {
        if (window.__refuse) throw new DOMException('the quota is used up', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
    });
    const page = await tab(context);
    await page.page.setViewportSize({ width: 800, height: 720 });  // room under the picture
    await page.open();
    check((await page.inspect()).storage.note === null, 'a word on the page before any save');
    await page.options();
    await page.choose('sounds');
    await page.done();
    const note = (await page.inspect()).storage.note || '';
    check(/could not be kept/.test(note) && /QuotaExceededError/.test(note), 'no word on the page: ' + note);
    const box = await page.page.evaluate(() => {
      const n = document.getElementById('storage-note').getBoundingClientRect();
      const c = document.getElementById('screen').getBoundingClientRect();
      return { top: n.top, bottom: n.bottom, under: c.bottom };
    });
    check(box.top >= box.under - 1 && box.bottom <= 720, 'the line is not under the picture: ' + JSON.stringify(box));
    await page.shot('refused-save');
    // The game is told: its end says the scores were not saved.
    await page.click(at.quit);
    await page.waitFor('the end', async () => (await page.inspect()).exitStatus !== null);
    const end = await page.inspect();
    check(/the scores were not saved/.test(end.text), 'the end does not say so: ' + JSON.stringify(end.text));
    check(await page.page.isVisible('#storage-note'), 'the line is gone from the text screen');
    // A store that takes it again gets the save when the tab goes.
    await page.page.evaluate(() => {
      window.__refuse = false;
      window.dispatchEvent(new PageTransitionEvent('pagehide'));
    });
    const saved = storedBytes(await page.stored());
    check(saved && saved.readInt32LE(2160) === 1, 'the save was not kept at the end');
    check(!(await page.page.isVisible('#storage-note')), 'the line stays after the save was kept');
    check(!page.errors.length, page.errors.join('; '));
    await context.close();

    // No storage at all for the page: it says so and the game plays.
    const closed = await profile(undefined, () => {
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('storage is switched off', 'SecurityError'); }
      });
    });
    const other = await tab(closed);
    await other.open();
    check(/keeps nothing/.test((await other.inspect()).storage.note || ''), 'no word about the missing storage');
    await other.options();
    await other.done();
    check(/could not be kept/.test((await other.inspect()).storage.note || ''), 'no word about the failed save');
    check(!other.errors.length, other.errors.join('; '));
    await closed.close();
  });

  test("another tab's save reaches this tab's folder", async () => {
    const context = await profile(record(defaults));
    const [first, second] = [await tab(context), await tab(context)];
    // One tab at a time in front: a page behind gets no animation frames.
    await second.open();
    await first.page.bringToFront();
    await first.open();
    await first.options();
    await first.choose('sounds');
    await first.done();
    const stored = await first.stored();
    await second.waitFor('the new save in the other tab', async () =>
      (await second.inspect()).storage.saveFile === JSON.parse(stored).bytes);
    // The other tab's end does not put its older file back.
    await second.page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')));
    await second.page.close();
    check(await first.stored() === stored, 'the other tab wrote over the save');
    await context.close();
  });

  // Runs in a tab: this tab's save as the game makes one (the score on top of
  // its group in the file the tab holds, written beside it, committed, and
  // renamed over it), committed at the moment given (Date.now), so that two
  // tabs do it at once.
  function saveAt([name, value, group, moment]) {
    const dir = pelmorixPage.GAME_DIR, file = dir + '/pelmorix.dat', temp = dir + '/pelmorix.dat.new-' + name;
    const bytes = FS.readFile(file);
    bytes.copyWithin(16 * (group + 1), 16 * group, 16 * (group + 2));
    bytes.fill(0, 16 * group, 16 * group + 12);
    for (let i = 0; i < name.length; i++) bytes[16 * group + i] = name.charCodeAt(i);
    new DataView(bytes.buffer, bytes.byteOffset).setInt32(16 * group + 12, value, true);
    FS.writeFile(temp, bytes);
    const stream = FS.open(temp, 'r');
    while (Date.now() < moment) { /* the other tab is waiting for the same moment */ }
    const result = pelmorixStorage.commit(stream.fd);
    FS.close(stream);
    FS.rename(temp, file);
    return result;
  }

  for (const locks of [true, false]) {
    const trials = locks ? 20 : 8;
    test(`two tabs saving in the same moment both keep their scores, ${trials} times${locks ? '' : ', with no Web Locks'}`, async () => {
      const context = await profile(record(defaults), locks ? undefined : () => {
        Object.defineProperty(Navigator.prototype, 'locks', { get() { return undefined; } });
      });
      const tabs = [await tab(context), await tab(context)];
      await tabs[1].open();
      await tabs[0].page.bringToFront();
      await tabs[0].open();
      const scores = [];
      const hasAll = (bytes, list) => bytes && list.every(([n, v, g]) => [0, 1, 2].some((p) => {
        const [name, value] = entry(bytes, g + p);
        return name === n && value === v;
      }));
      for (let t = 0; t < trials; t++) {
        // Two groups a trial, each tab's score in one of them, the same group
        // every fourth trial.
        const same = t % 4 === 3;
        const mine = [['a' + t, 100 + t, 3 * (2 * t % 45)], ['b' + t, 200 + t, 3 * ((2 * t + (same ? 0 : 1)) % 45)]];
        scores.push(...mine);
        const moment = await tabs[0].page.evaluate(() => Date.now() + 150);
        const results = await Promise.all(tabs.map((one, i) => one.page.evaluate(saveAt, [...mine[i], moment])));
        check(results.every((r) => r === 0), 'a commit failed: ' + results);
        await tabs[0].waitFor(`trial ${t}: both scores in the record of each tab`, async () => {
          const both = await Promise.all(tabs.map(async (one) => storedBytes(await one.stored())));
          return both.every((bytes) => hasAll(bytes, scores));
        }, 5000);
      }
      for (const one of tabs) {
        await one.page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')));
        await one.page.close();
      }
      const after = await context.newPage();
      await after.goto(url + 'not-the-game');
      const left = storedBytes(await after.evaluate((k) => localStorage.getItem(k), RECORD));
      check(hasAll(left, scores), 'after both tabs closed, a score is missing');
      check(!tabs.some((one) => one.errors.length), tabs.map((one) => one.errors.join('; ')).join('; '));
      await context.close();
    });
  }

  await Promise.all(running);
  await browser.close();
  server.close();
}

finish(main);
