// Plays the page without a mouse: a classic series from the first menu to
// the table with the keyboard's arrows and Enter, then with a gamepad that a
// mocked navigator.getGamepads gives (the D-pad, the stick, A, B, Start).
//   node gamepad_test.js BUILD_DIR DATA_DIR
'use strict';
const path = require('path');
const { start } = require('./serve');
const { launchChromium } = require('./browser');
const harness = require('./harness');
const { test, check, finish } = harness;
const { readArchive } = require('./archive');

const buildDir = path.resolve(process.argv[2]);
const archive = readArchive(path.join(path.resolve(process.argv[3]), 'pelmorix.img'));

// One standard pad, unplugged until a test plugs it in.
function mockPad() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0], buttons, timestamp: 0 };
  window.__pad = { pad, plugged: false };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => (window.__pad.plugged ? [pad, null, null, null] : [null, null, null, null])
  });
}

async function main() {
  const server = await start(buildDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchChromium(['--autoplay-policy=no-user-gesture-required']);
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  await context.addInitScript(mockPad);
  await harness.fixCalendar(context, 1700000000);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));

  const inspect = () => page.evaluate(() => pelmorix.inspect());
  const frame = () => page.evaluate(() => (window.pelmorix ? pelmorix.frame() : null));
  const pause = (ms) => page.waitForTimeout(ms);
  // The share of the frame's pixels that are the picture's.
  async function likeness(name) {
    const f = await frame();
    if (!f) return 0;
    const pic = archive.get(name).pixels;
    let same = 0;
    for (let i = 0; i < 64000; i++) if (f.pixels[i] === pic[i]) same++;
    return same / 64000;
  }
  const waitForPicture = (name, threshold = 0.98, timeoutMs = 8000) =>
    harness.waitFor(page, name, async () => (await likeness(name)) >= threshold, timeoutMs);
  const pointer = async () => (await inspect()).mouse;

  // The two ways to press: a key of the keyboard, or a control of the pad.
  const keyboard = {
    name: 'keyboard',
    async move(dir) {
      await page.keyboard.press({ up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight' }[dir]);
      await pause(80);
    },
    async click() {
      await page.keyboard.press('Enter');
      await pause(150);
    }
  };
  const setButton = (i, down) =>
    page.evaluate(([b, d]) => {
      window.__pad.pad.buttons[b].pressed = d;
      window.__pad.pad.buttons[b].value = d ? 1 : 0;
    }, [i, down]);
  async function tap(i, ms = 60) {
    await setButton(i, true);
    await pause(ms);
    await setButton(i, false);
    await pause(60);
  }
  const gamepad = {
    name: 'gamepad',
    async move(dir) { await tap({ up: 12, down: 13, left: 14, right: 15 }[dir]); },
    async click() { await tap(0); await pause(90); }
  };

  // A board of the classic kind scrambled by one press: the arrows find its
  // grid (the pointer lands on each place's centre), the frame shows which
  // places are dark (colour 0 at the centre), and the press is undone at the
  // dark place with the most dark neighbours.
  async function undoOnePress(input) {
    for (let i = 0; i < 8; i++) await input.move('left');
    for (let i = 0; i < 8; i++) await input.move('up');
    // At an edge an arrow leaves the pointer where it is, on the place but
    // maybe off its centre: a step in and back puts it there.
    for (const dir of ['right', 'down', 'left', 'up']) await input.move(dir);
    const [x0, y0] = await pointer();
    let cols = 1, rows = 1;
    for (let last = x0; ; cols++) {
      await input.move('right');
      const [x] = await pointer();
      if (x === last) break;
      last = x;
    }
    for (let last = y0; ; rows++) {
      await input.move('down');
      const [, y] = await pointer();
      if (y === last) break;
      last = y;
    }
    const [x1, y1] = await pointer();
    check(cols > 1 && rows > 1, `the arrows found a grid of ${cols} x ${rows}`);
    const cw = (x1 - x0) / 2 / (cols - 1), ch = (y1 - y0) / (rows - 1);
    const f = await frame();
    const dark = (c, r) =>
      c >= 0 && r >= 0 && c < cols && r < rows && f.pixels[(y0 + r * ch) * 320 + x0 / 2 + c * cw] === 0;
    let best = null, most = -1;
    for (let c = 0; c < cols; c++)
      for (let r = 0; r < rows; r++) {
        if (!dark(c, r)) continue;
        const n = dark(c - 1, r) + dark(c + 1, r) + dark(c, r - 1) + dark(c, r + 1);
        if (n > most) { best = [c, r]; most = n; }
      }
    check(best, 'no dark place on the board');
    for (let c = cols - 1; c > best[0]; c--) await input.move('left');
    for (let r = rows - 1; r > best[1]; r--) await input.move('up');
    await input.click();
    const lit = await frame();
    for (let c = 0; c < cols; c++)
      for (let r = 0; r < rows; r++)
        check(lit.pixels[(y0 + r * ch) * 320 + x0 / 2 + c * cw] !== 0, `place ${c},${r} is still dark`);
  }

  // A board shows once the frame is no picture of the archive and stays
  // still; a little more, and the board has begun to take keys.
  async function nextBoard() {
    await harness.waitFor(page, 'a board', async () => (await likeness('high.lbm')) < 0.5 && (await likeness('choose.lbm')) < 0.5, 8000);
    await pause(800);
  }

  // From the threed family (where the mouse, or the arrows, put the pointer)
  // to the classic kind, past its table, onto its first board.
  async function toClassicBoard(input) {
    await input.move('up');
    await input.click();
    await waitForPicture('clear.lbm');
    await input.move('left');  // from its second kind to the first, beside it
    await input.click();
    await waitForPicture('high.lbm', 0.8);
    await pause(300);
    await input.click();
    await nextBoard();
  }

  await test('the keyboard plays a classic series to the table', async () => {
    await page.goto(url);
    await waitForPicture('choose.lbm', 0.98, 25000);
    // From the corner the pointer starts in: help, pattern, then threed below it.
    await keyboard.move('right');
    await keyboard.move('right');
    await keyboard.move('down');
    check(JSON.stringify(await pointer()) === '[331,129]', 'the arrows are not on threed: ' + (await pointer()));
    await toClassicBoard(keyboard);
    await undoOnePress(keyboard);
    await pause(2500);
    await keyboard.click();
    await pause(1500);
    await undoOnePress(keyboard);
    await pause(2500);
    await keyboard.click();
    await pause(1500);
    await page.keyboard.press('q');  // two lit boards: a result of 1
    await waitForPicture('enter.lbm', 0.8);
    await page.keyboard.type('pad ok');  // Space types here
    await page.keyboard.press('Enter');
    await waitForPicture('choose.lbm');
    const save = Buffer.from((await inspect()).storage.saveFile, 'base64');
    const entry = 16 * (5 * 9 + 2 * 3);
    check(save.toString('latin1', entry, entry + 6) === 'pad ok' && save[entry + 6] === 0,
      'the table holds ' + JSON.stringify(save.toString('latin1', entry, entry + 12)));
    check(save.readInt32LE(entry + 12) === 1, 'the result is ' + save.readInt32LE(entry + 12));
  });

  await test('a gamepad moves, repeats, clicks, gives up a board and ends the game', async () => {
    await page.evaluate(() => {
      window.__pad.plugged = true;
      window.dispatchEvent(new Event('gamepadconnected'));
    });
    const r = await page.evaluate(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return { left: b.left, top: b.top, width: b.width, height: b.height };
    });
    await page.mouse.move(r.left + 300.5 * r.width / 640, r.top + 100.5 * r.height / 200);
    await pause(100);
    await toClassicBoard(gamepad);
    await undoOnePress(gamepad);
    await pause(2500);
    await gamepad.click();
    await pause(1500);

    const keysIn = (text, word) => text.split('\n').filter((l) => l.endsWith(' ' + word)).length;
    const before = await page.evaluate(() => pelmorix.recordText());
    // Held for a second: one arrow, another after 400 ms, then one every 120 ms.
    await setButton(15, true);
    await pause(1000);
    await setButton(15, false);
    await pause(100);
    // The stick inside its dead zone gives nothing; past it, an arrow.
    await page.evaluate(() => { window.__pad.pad.axes[1] = 0.3; });
    await pause(300);
    await page.evaluate(() => { window.__pad.pad.axes[1] = 0.9; });
    await pause(200);
    await page.evaluate(() => { window.__pad.pad.axes[1] = 0; });
    await pause(100);
    const after = await page.evaluate(() => pelmorix.recordText());
    const rights = keysIn(after, 'key 0 77') - keysIn(before, 'key 0 77');
    const downs = keysIn(after, 'key 0 80') - keysIn(before, 'key 0 80');
    check(rights >= 6 && rights <= 8, `a second of the D-pad gave ${rights} arrows`);
    check(downs === 1, `the stick gave ${downs} down arrows`);

    await tap(1);  // B: "q" gives the board up, and the first menu is back
    await waitForPicture('choose.lbm');
    check(keysIn(await page.evaluate(() => pelmorix.recordText()), 'key 113') >= 1, 'B gave no "q"');

    await page.mouse.move(r.left + 300.5 * r.width / 640, r.top + 100.5 * r.height / 200);
    await pause(100);
    await toClassicBoard(gamepad);
    await tap(9);  // Start: Esc ends the game
    await harness.waitFor(page, 'the end', async () => (await inspect()).exitStatus === 0, 8000);
    check(!(await inspect()).graphics, 'the game did not end in text mode');
    check(errors.length === 0, 'page errors: ' + errors.join('; '));
  });

  await browser.close();
  server.close();
}

finish(main);
