// One tab of the game, as the storage and the scores tests drive it: the
// game's frame compared with the archive's pictures, clicks in mouse units,
// the first menu waited for.
'use strict';
const harness = require('./harness');

const RECORD = 'pelmorix-save';
// Mouse units on the first menu, the clear menu and the options screen.
const at = {
  options: [55, 193], clear: [436, 46], firstKind: [144, 34], quit: [592, 192],
  sounds: [40, 58], difficulty: [40, 84], timer: [40, 110], done: [40, 188], middle: [320, 100]
};
// The rows of a kind's easy group on its score table: name, then value.
const easyRows = [138, 150, 162];

// Runs in the page (an init script): the frame against the pictures, given
// as base64 of their 64000 pixels.
function framePictures(pictures) {
  // The countdown reads the PC's clock, which follows the page's: tests move
  // both on instead of waiting.
  const realNow = Date.now.bind(Date);
  const realPerformanceNow = performance.now.bind(performance);
  let ahead = 0;
  Date.now = () => realNow() + ahead;
  performance.now = () => realPerformanceNow() + ahead;
  const decoded = {};
  for (const name of Object.keys(pictures)) decoded[name] = Uint8Array.from(atob(pictures[name]), (c) => c.charCodeAt(0));
  window.__frame = {
    jump(ms) { ahead += ms; },
    keys(list) {
      for (const key of list) window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    },
    // The share of the game's frame that holds the picture's pixels.
    match(name) {
      const frame = window.pelmorix && pelmorix.frame();
      if (!frame || !frame.mask) return 0;
      const want = decoded[name];
      let same = 0;
      for (let i = 0; i < 64000; i++) if (frame.pixels[i] === want[i]) same++;
      return same / 64000;
    },
    // A rectangle of the game's frame, as text to compare.
    crop(x, y, w, h) {
      const frame = pelmorix.frame();
      const out = [];
      for (let row = y; row < y + h; row++) out.push(frame.pixels.slice(row * 320 + x, row * 320 + x + w).join(','));
      return out.join(';');
    }
  };
}

// The pictures framePictures takes, from the archive.
function picturesOf(archive, names) {
  const pictures = {};
  for (const name of names) pictures[name] = Buffer.from(archive.get(name).pixels).toString('base64');
  return pictures;
}

async function gameTab(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const self = {
    page,
    errors,
    inspect: () => page.evaluate(() => pelmorix.inspect()),
    stored: () => page.evaluate((k) => localStorage.getItem(k), RECORD),
    match: (name) => page.evaluate((n) => window.__frame.match(n), name),
    crop: (x, y, w, h) => page.evaluate((r) => window.__frame.crop(...r), [x, y, w, h]),
    waitFor: (what, predicate, timeoutMs = 5000) => harness.waitFor(page, what, predicate, timeoutMs),
    picture: (name, timeoutMs = 5000, share = 0.9) =>
      self.waitFor(name, async () => (await self.match(name)) >= share, timeoutMs),
    // The frame unchanged for a while: the game waits for the player.
    settled: () => harness.settled(page, () => self.crop(0, 0, 320, 200)),
    async click([x, y]) {
      const r = await page.evaluate(() => {
        const b = document.getElementById('screen').getBoundingClientRect();
        return [b.left, b.top, b.width, b.height];
      });
      await page.mouse.click(r[0] + (x + 0.5) * r[2] / 640, r[1] + (y + 0.5) * r[3] / 200, { delay: 30 });
    },
    async open() {
      await page.goto(url);
      await self.picture('choose.lbm', 25000, 0.98);
      await self.settled();
    },
    async options() {
      await self.click(at.options);
      await self.picture('option.lbm');
      await self.settled();
    },
    async choose(which) {
      await self.click(at[which]);
      await self.settled();
    },
    async done() {
      await self.click(at.done);
      await self.picture('choose.lbm');
      await self.settled();
    },
    // From the score table: a board that times out unsolved, to name entry.
    async timeOut() {
      await self.click(at.middle);
      await self.waitFor('board', async () => (await self.match('high.lbm')) < 0.8);
      await self.settled();
      const board = await self.crop(0, 0, 320, 200);
      await page.evaluate(() => window.__frame.jump(70000));
      // The counter at 0: the board has timed out, and clicks go to what follows.
      await self.waitFor('the time-out', async () => (await self.crop(0, 0, 320, 200)) !== board);
      // A click made while the game is still in one of its own waits is
      // lost, as on the PC: click again until the next picture is there.
      // Two clicks pass the board and the time-up picture; name entry
      // takes no clicks.
      for (let tries = 0; tries < 8 && (await self.match('enter.lbm')) < 0.9; tries++) {
        await self.click(at.middle);
        await self.picture('enter.lbm', 1500).catch(() => {});
      }
      await self.picture('enter.lbm');
      await self.settled();
    },
    type: (keys) => page.evaluate((k) => window.__frame.keys(k), keys),
    // Kind 5's score table, as the series shows it before its first board.
    async clearTable() {
      await self.click(at.clear);
      await self.picture('clear.lbm');
      await self.settled();
      await self.click(at.firstKind);
      await self.picture('high.lbm');
      await self.settled();
      return Promise.all(easyRows.map((y) => self.crop(60, y, 250, 11)));
    }
  };
  return self;
}

module.exports = { RECORD, at, framePictures, picturesOf, gameTab };
