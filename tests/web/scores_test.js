// The scores as a file, in Debian's Chromium: a desktop pelmorix.dat brought
// into the page joins its table and shows there in a new tab, the file the
// page gives out is a save the desktop game reads, a file that is not a save
// is refused with nothing lost, and the browser is asked once to keep the
// page's storage.
//   node scores_test.js SITE_DIR DATA_DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { start } = require('./serve');
const { launchChromium } = require('./browser');
const harness = require('./harness');
const { check, finish } = harness;
const { readArchive } = require('./archive');
const { RECORD, at, framePictures, picturesOf, gameTab } = require('./game_tab');

const siteDir = path.resolve(process.argv[2]);
const dataDir = path.resolve(process.argv[3]);
const runner = path.join(path.dirname(dataDir), 'pelmorix-headless');
const archive = readArchive(path.join(dataDir, 'pelmorix.img'));
const VIEW = { width: 960, height: 720 };
const CLEAR_EASY = 5 * 9 + 2 * 3;

function saveBytes(entries = {}) {
  const bytes = Buffer.alloc(2192);
  for (let i = 0; i < 135; i++) {
    const [n, v] = entries[i] || ['no one', 0];
    bytes.write(n, 16 * i, 'latin1');
    bytes.writeInt32LE(v, 16 * i + 12);
  }
  bytes.writeInt32LE(2, 2164);
  return bytes;
}
const entry = (bytes, i) => bytes.toString('latin1', 16 * i, 16 * i + 12).replace(/\0.*$/s, '') + ' ' + bytes.readInt32LE(16 * i + 12);
const group = (bytes, first) => [0, 1, 2].map((p) => entry(bytes, first + p)).join(', ');
const record = (bytes) => JSON.stringify({ format: 1, bytes: Buffer.from(bytes).toString('base64') });
const storedBytes = (text) => text === null ? null : Buffer.from(JSON.parse(text).bytes, 'base64');

// The page's scores, and a desktop's file with a better one in the same group.
const pageSave = saveBytes({ [CLEAR_EASY]: ['alpha', 3], [CLEAR_EASY + 1]: ['beta', 2], [CLEAR_EASY + 2]: ['gamma', 1] });
const desktopSave = saveBytes({ [CLEAR_EASY]: ['desk', 7], [0]: ['far', 4] });

// What the desktop game makes of a file: it reads it, and the save it
// writes when it ends straight away holds the same scores.
function desktopReads(bytes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmorix-scores-'));
  try {
    for (const name of ['pelmorix.img', 'pelmorix.pcs']) fs.copyFileSync(path.join(dataDir, name), path.join(dir, name));
    fs.writeFileSync(path.join(dir, 'pelmorix.dat'), bytes);
    fs.writeFileSync(path.join(dir, 'quit.txt'), 'at 14000 click 592 192\n');
    execFileSync(runner, ['--script', 'quit.txt'], { cwd: dir, stdio: 'ignore' });
    return fs.readFileSync(path.join(dir, 'pelmorix.dat'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The browser's answer to a request to keep the storage: no, counted.
function refusePersistence() {
  window.__persistAsked = 0;
  if (!navigator.storage) return;
  navigator.storage.persisted = () => Promise.resolve(false);
  navigator.storage.persist = () => {
    window.__persistAsked++;
    return Promise.resolve(false);
  };
}
const pictures = picturesOf(archive, ['choose.lbm', 'clear.lbm', 'option.lbm', 'high.lbm', 'enter.lbm']);

async function main() {
  const server = await start(siteDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchChromium();

  async function profile(stored) {
    const options = { viewport: VIEW, acceptDownloads: true };
    if (stored !== undefined)
      options.storageState = { cookies: [], origins: [{ origin: url.slice(0, -1), localStorage: [{ name: RECORD, value: stored }] }] };
    const context = await browser.newContext(options);
    await context.addInitScript(framePictures, pictures);
    await context.addInitScript(refusePersistence);
    return context;
  }

  async function tab(context) {
    const self = await gameTab(context, url);
    const page = self.page;
    const tableRows = self.clearTable;
    Object.assign(self, {
      note: async () => (await self.inspect()).storage.note,
      saveFile: async () => {
        const text = (await self.inspect()).storage.saveFile;
        return text === null ? null : Buffer.from(text, 'base64');
      },
      showTable: tableRows,
      // Kind 5's easy rows, then the first menu again.
      async clearTable() {
        const rows = await tableRows();
        await page.reload();
        await self.picture('choose.lbm', 25000, 0.98);
        await self.settled();
        return rows;
      },
      async visitOptions() {
        await self.options();
        await self.done();
      },
      bringIn: (name, buffer) => page.setInputFiles('#import-scores', { name, mimeType: 'application/octet-stream', buffer }),
      async takeOut() {
        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-scores')]);
        check(download.suggestedFilename() === 'pelmorix.dat', 'the download is named ' + download.suggestedFilename());
        return fs.readFileSync(await download.path());
      }
    });
    return self;
  }

  const running = [];
  const test = (name, body) => running.push(harness.test(name, body));

  test("a desktop's scores join the page's table, show in a new tab and go out again as a save", async () => {
    const context = await profile(record(pageSave));
    const first = await tab(context);
    await first.open();
    // The table as the page had it, shown by the game in a tab of its own.
    const reference = await tab(await profile(record(saveBytes({
      [CLEAR_EASY]: ['desk', 7], [CLEAR_EASY + 1]: ['alpha', 3], [CLEAR_EASY + 2]: ['beta', 2]
    }))));
    await reference.open();
    const wanted = await reference.clearTable();
    await reference.page.context().close();

    await first.bringIn('pelmorix.dat', desktopSave);
    await first.waitFor('the word that the scores joined', async () => /joined the table/.test(await first.note() || ''));
    check(/^2 scores from pelmorix\.dat/.test(await first.note()), 'the word: ' + await first.note());
    const stored = storedBytes(await first.stored());
    check(group(stored, CLEAR_EASY) === 'desk 7, alpha 3, beta 2', 'stored: ' + group(stored, CLEAR_EASY));
    check(group(stored, 0) === 'far 4, no one 0, no one 0', 'stored kind 0: ' + group(stored, 0));
    check(stored.equals(await first.saveFile()), "the game's folder does not hold what is stored");
    // Brought in again, it changes nothing.
    await first.bringIn('pelmorix.dat', desktopSave);
    await first.waitFor('the second word', async () => /holds no score/.test(await first.note() || ''));
    check((await first.stored()) === record(stored), 'the same file twice changed the record');

    // The file given out is the desktop's save: the desktop game reads it
    // and writes back the same bytes.
    const given = await first.takeOut();
    check(given.length === 2192 && given.equals(stored), 'the file given out is not the stored save');
    check(desktopReads(given).equals(given), 'the desktop game does not read the file as it is');
    await first.page.close();

    const second = await tab(context);
    await second.open();
    const rows = await second.clearTable();
    check(rows.join('|') === wanted.join('|'), 'the new tab does not show the table with the desktop score');
    check(!first.errors.length && !second.errors.length, [...first.errors, ...second.errors].join('; '));
    await context.close();
  });

  test('scores brought in while a name is typed keep the table in order', async () => {
    const low = saveBytes({ [CLEAR_EASY]: ['alpha', -5], [CLEAR_EASY + 1]: ['beta', -6], [CLEAR_EASY + 2]: ['gamma', -7] });
    const context = await profile(record(low));
    const page = await tab(context);
    await page.open();
    await page.showTable();
    // A board lost at once: its -1 earns the first place, and the name entry opens.
    await page.timeOut();
    await page.bringIn('pelmorix.dat', saveBytes({ [CLEAR_EASY]: ['desk', 7], [CLEAR_EASY + 1]: ['fox', -2] }));
    await page.waitFor('the word that the scores joined', async () => /joined the table/.test(await page.note() || ''));
    await page.type(['z', 'e', 'd', 'Enter']);
    await page.picture('choose.lbm');
    await page.settled();
    const stored = storedBytes(await page.stored());
    check(group(stored, CLEAR_EASY) === 'desk 7, zed -1, fox -2', 'stored: ' + group(stored, CLEAR_EASY));
    const rows = await page.showTable();
    const reference = await tab(await profile(record(stored)));
    await reference.open();
    const wanted = await reference.showTable();
    check(rows.join('|') === wanted.join('|'), 'the table in play is not the stored one');
    check(!page.errors.length, page.errors.join('; '));
    await reference.page.context().close();
    await context.close();
  });

  test('a file that is not a save is refused and nothing is lost', async () => {
    const context = await profile(record(pageSave));
    const page = await tab(context);
    await page.open();
    const before = await page.stored();
    const nameless = Buffer.from(desktopSave);
    nameless.write('abcdefghijkl', 16 * CLEAR_EASY, 'latin1');  // a name with no end
    const cases = [
      ['pelmorix.dat', desktopSave.subarray(0, 2000)],
      ['scores.png', fs.readFileSync(path.join(siteDir, 'pelmorix-192.png'))],
      ['nameless.dat', nameless],
      ['empty.dat', Buffer.alloc(0)]
    ];
    for (const [name, bytes] of cases) {
      await page.bringIn(name, bytes);
      await page.waitFor('the refusal of ' + name, async () =>
        (await page.note() || '').startsWith(name + ' is not a save file'));
      check(await page.stored() === before, name + ' changed the stored record');
      check((await page.saveFile()).equals(pageSave), name + " changed the game's folder");
    }
    // The game plays on with its own table.
    const given = await page.takeOut();
    check(given.equals(pageSave), 'the file given out is not the page save');
    check(!page.errors.length, page.errors.join('; '));
    await context.close();
  });

  test('the browser is asked once to keep the storage, when there is a score', async () => {
    const asked = (page) => page.page.evaluate(() => window.__persistAsked);
    // A fresh table: nothing to keep for good yet.
    const fresh = await profile();
    const none = await tab(fresh);
    await none.open();
    await none.visitOptions();
    check(await none.stored() !== null && await asked(none) === 0, 'asked without a score');
    await fresh.close();

    const context = await profile(record(pageSave));
    const page = await tab(context);
    await page.open();
    for (let visit = 0; visit < 2; visit++) await page.visitOptions();
    check(await asked(page) === 1, `asked ${await asked(page)} times`);
    await page.waitFor('the word about the refusal', async () => /may clear the scores/.test(await page.note() || ''));
    // Said once: a later visit that is refused again says nothing.
    await page.page.reload();
    await page.picture('choose.lbm', 25000, 0.98);
    await page.settled();
    await page.visitOptions();
    await page.page.waitForTimeout(500);
    check(await asked(page) === 1 && !/may clear/.test(await page.note() || ''), 'the refusal was said again');
    check(!page.errors.length, page.errors.join('; '));
    await context.close();
  });

  await Promise.all(running);
  await browser.close();
  server.close();
}

finish(main);
