// Series codes and watched records in Debian's Chromium: the link that shares
// a series opens the same boards in another browser at another clock, and
// the runner's --series shows them too; the day's series holds for a day; a
// text that is no code is said in one line and the menus come; a runner's
// record picked with #watch-record plays the runner's screens at the same
// moments and leaves the page's save as it was.
//   node series_test.js SITE_DIR DATA_DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { start } = require('./serve');
const { launchChromium } = require('./browser');
const harness = require('./harness');
const { check, finish, fixCalendar, decodePng } = harness;
const { readArchive } = require('./archive');
const { RECORD, framePictures, picturesOf, gameTab } = require('./game_tab');

const siteDir = path.resolve(process.argv[2]);
const dataDir = path.resolve(process.argv[3]);
const runner = path.join(path.dirname(dataDir), 'pelmorix-headless');
const archive = readArchive(path.join(dataDir, 'pelmorix.img'));
const pictures = picturesOf(archive, ['choose.lbm', 'clear.lbm', 'high.lbm']);
const VIEW = { width: 960, height: 720 };

// The runner in a folder of its own: the script's shots as palette indices.
function runRunner(script, args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmorix-series-'));
  try {
    for (const name of ['pelmorix.img', 'pelmorix.pcs']) fs.copyFileSync(path.join(dataDir, name), path.join(dir, name));
    fs.writeFileSync(path.join(dir, 'script.txt'), script);
    // A session left running ends at the runner's limit: its shots and record are kept all the same.
    try {
      execFileSync(runner, ['--script', 'script.txt', '--shots', 'shots', '--limit', '30000', ...args],
        { cwd: dir, stdio: 'ignore' });
    } catch (e) {
      if (e.status !== 124) throw e;
    }
    const shots = {};
    for (const file of fs.existsSync(path.join(dir, 'shots')) ? fs.readdirSync(path.join(dir, 'shots')) : [])
      shots[file.replace(/\.png$/, '')] = Array.from(decodePng(fs.readFileSync(path.join(dir, 'shots', file))).indices);
    const record = fs.existsSync(path.join(dir, 'rec.txt')) ? fs.readFileSync(path.join(dir, 'rec.txt'), 'utf8') : '';
    return { shots, record };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Pixels that differ: the pointer is never in a frame, so none should.
function differing(a, b) {
  let n = 0;
  for (let i = 0; i < 64000; i++) if (a[i] !== b[i]) n++;
  return n;
}

async function main() {
  const server = await start(siteDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchChromium();

  async function tab(calendar, stored) {
    const options = { viewport: VIEW };
    if (stored !== undefined)
      options.storageState = { cookies: [], origins: [{ origin: url.slice(0, -1), localStorage: [{ name: RECORD, value: stored }] }] };
    const context = await browser.newContext(options);
    await fixCalendar(context, calendar);
    await context.addInitScript(framePictures, pictures);
    const self = await gameTab(context, url);
    Object.assign(self, {
      context,
      frame: () => self.page.evaluate(() => pelmorix.frame().pixels),
      shareHref: () => self.page.evaluate(() => {
        const link = document.getElementById('share-series');
        return link.hidden ? null : link.getAttribute('href');
      }),
      note: async () => (await self.inspect()).storage.note,
      clock: () => self.page.evaluate(() => pelmorix.clock()),
      async untilClock(ms) {
        await self.waitFor(`the game's clock at ${ms} ms`, async () => (await self.clock()) >= ms, 60000);
      },
      // Past a score table shown straight after the opening screens: the first board.
      async firstBoard() {
        await self.picture('high.lbm', 25000);
        await self.settled();
        await self.click([300, 100]);
        await self.waitFor('the first board', async () => (await self.match('high.lbm')) < 0.8);
        await self.settled();
        return self.frame();
      }
    });
    return self;
  }

  const running = [];
  const test = (name, body) => running.push(harness.test(name, body));

  test('the shared link plays the same first board at another clock, and so does the runner', async () => {
    const first = await tab(1750000000);
    await first.open();
    check(await first.shareHref() === null, 'a link before any series');
    await first.choose('clear');
    await first.choose('firstKind');
    const href = await first.waitFor('the link to the series', () => first.shareHref());
    const code = /#series=(c1e-[0-9a-f]+)$/.exec(href);
    check(code && href.startsWith(url), 'the link is ' + href);
    const board = await first.firstBoard();
    check(await first.shareHref() === href, 'the link changed during the series');
    // A browser without the Web Share API: a tap copies the address and says so.
    await first.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: url.slice(0, -1) });
    await first.page.evaluate(() => { delete Navigator.prototype.share; });
    await first.page.click('#share-series');
    const said = await first.waitFor('the word about the copy', () => first.note());
    check(said === 'The address of this series was copied: ' + href, 'the page says ' + said);
    const copied = await first.page.evaluate(() => navigator.clipboard.readText());
    check(copied === href, 'the clipboard holds ' + copied);

    const second = await tab(1234567890);
    await second.page.goto(href);
    const again = await second.firstBoard();
    check(differing(board, again) === 0, `${differing(board, again)} pixels unlike the first browser's board`);
    check(await second.shareHref() === href, 'the second browser shares ' + await second.shareHref());

    const run = runRunner('at 13900 shot table\nat 14000 click 300 100\nat 14500 shot board\n',
      ['--clock', '1000000', '--series', code[1]]);
    check(differing(board, run.shots.board) === 0, `${differing(board, run.shots.board)} pixels unlike the runner's`);
    check(!first.errors.length && !second.errors.length, first.errors.concat(second.errors).join('; '));
    await first.context.close();
    await second.context.close();
  });

  test("the day's series is one code all day and another the next", async () => {
    const day = 20000 * 86400;
    const codes = await Promise.all([day + 60, day + 80000, day + 86400 + 60].map(async (calendar) => {
      const t = await tab(calendar);
      await t.page.goto(url + '#series=today');
      await t.picture('high.lbm', 25000);
      const href = await t.waitFor('the link to the series', () => t.shareHref());
      await t.context.close();
      return href.replace(/.*#series=/, '');
    }));
    check(codes[0] === codes[1], `${codes[0]} in the morning, ${codes[1]} at night`);
    check(codes[0] !== codes[2], `${codes[0]} on two days`);
    check(/^[pct][1-5][emh]-[0-9a-f]+$/.test(codes[0]), 'the day gives ' + codes[0]);
  });

  test('a text that is no code is said in one line, then the first menu', async () => {
    const t = await tab(1750000000);
    await t.page.goto(url + '?series=c9e-12');
    await t.picture('choose.lbm', 25000, 0.98);
    const note = await t.waitFor('the line about the code', () => t.note());
    check(/^"c9e-12" is not a series code/.test(note) && !note.includes('\n'), 'the line says ' + note);
    check(await t.shareHref() === null, 'a link for no series');
    await t.context.close();
  });

  test("a runner's record watched shows the runner's screens at the same moments and keeps the save", async () => {
    // The runner's session: the clear family's first kind, two presses.
    const session = 'at 14000 click 400 40\nat 14500 click 140 30\nat 15000 click 300 100\n' +
      'at 16000 click 320 100\nat 17000 click 200 60\n';
    const { record } = runRunner(session, ['--clock', '1000000', '--record', 'rec.txt']);
    check(record.startsWith('# pelmorix-headless --clock 1000000'), 'the record starts ' + record.slice(0, 40));
    // The page's own save, on hard: the record played from it would show
    // other boards, and a watched record must not write it.
    const own = Buffer.alloc(2192);
    for (let i = 0; i < 135; i++) own.write('mine', 16 * i, 'latin1');
    const stored = JSON.stringify({ format: 1, bytes: own.toString('base64') });
    const t = await tab(1750000000, stored);
    await t.open();
    await t.page.setInputFiles('#watch-record', { name: 'rec.txt', mimeType: 'text/plain', buffer: Buffer.from(record) });
    await t.waitFor('the reload', async () => (await t.clock()) < 5000, 20000);
    for (const ms of [15700, 16600]) {
      await t.untilClock(ms);
      const frame = await t.frame();
      const lines = record.split('\n').filter((line) => !/^at /.test(line) || parseFloat(line.slice(3)) < ms);
      const expected = runRunner(lines.join('\n') + `\nat ${ms} shot here\n`, ['--clock', '1000000']).shots.here;
      check(differing(frame, expected) < 50, `at ${ms} ms ${differing(frame, expected)} pixels unlike the runner's`);
    }
    // Space stops the game's clock, "." lets one second pass, Space again runs it on.
    await t.type([' ']);
    const paused = await t.clock();
    await t.page.waitForTimeout(600);
    check(await t.clock() === paused, 'the clock ran while paused');
    await t.type(['.']);
    await t.page.waitForTimeout(1500);
    const stepped = (await t.clock()) - paused;
    check(stepped >= 1000 && stepped < 1100, `a step of ${stepped} ms`);
    await t.type([' ']);
    await t.page.waitForTimeout(300);
    check((await t.clock()) > paused + 1100, 'the clock stood after the pause');
    check(await t.stored() === stored, 'the save was written');
    check(!t.errors.length, t.errors.join('; '));
    await t.context.close();
  });

  await Promise.all(running);
  await browser.close();
  server.close();
}

finish(main);
