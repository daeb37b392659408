// The page without a mouse, in Debian's Chromium: a phone (upright and on
// its side, touch only) plays to a high score by taps, types the name with
// its keyboard's input events alone and keeps it after the tab is closed;
// the board's give-up and end-game controls; the keyboard reaching every
// control with Tab; and axe-core finding nothing serious on four screens.
//   node touch_test.js SITE_DIR DATA_DIR
'use strict';
const path = require('path');
const { AxeBuilder } = require('@axe-core/playwright');
const { start } = require('./serve');
const { launchChromium } = require('./browser');
const harness = require('./harness');
const { check, finish } = harness;
const { readArchive } = require('./archive');
const { RECORD, at, framePictures, picturesOf, gameTab } = require('./game_tab');

const buildDir = path.resolve(process.argv[2]);
const archive = readArchive(path.join(path.resolve(process.argv[3]), 'pelmorix.img'));
const CLEAR_EASY = 5 * 9 + 2 * 3;  // the first entry of kind 5, easy
const PHONES = [{ width: 390, height: 844 }, { width: 844, height: 390 }];

// A save whose kind 5 easy group a series that solved nothing (-1) beats.
function lowTable() {
  const bytes = Buffer.alloc(2192);
  for (let i = 0; i < 135; i++) {
    const [n, v] = { [CLEAR_EASY]: ['alpha', -5], [CLEAR_EASY + 1]: ['beta', -6], [CLEAR_EASY + 2]: ['gamma', -7] }[i] ||
      ['no one', 0];
    bytes.write(n, 16 * i, 'latin1');
    bytes.writeInt32LE(v, 16 * i + 12);
  }
  bytes.writeInt32LE(2, 2164);
  return JSON.stringify({ format: 1, bytes: bytes.toString('base64') });
}
const storedEntry = (text, i) => {
  if (!text) return null;
  const bytes = Buffer.from(JSON.parse(text).bytes, 'base64');
  return [bytes.toString('latin1', 16 * i, 16 * i + 12).replace(/\0.*$/s, ''), bytes.readInt32LE(16 * i + 12)];
};

const pictures = picturesOf(archive, ['choose.lbm', 'clear.lbm', 'high.lbm', 'enter.lbm']);

// What axe-core finds of impact serious or critical, one line each.
async function seriousFindings(page) {
  const result = await new AxeBuilder({ page }).analyze();
  return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
}

// A control's box, and whether it shows.
const box = (page, id) => page.evaluate((which) => {
  const e = document.getElementById(which);
  const r = e.getBoundingClientRect();
  return { shown: !e.hidden && r.width > 0, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
    width: r.width, height: r.height, text: e.textContent };
}, id);
const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

async function main() {
  const server = await start(buildDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchChromium();

  async function phone(view, stored) {
    const options = { viewport: view, hasTouch: true, isMobile: true };
    if (stored) options.storageState = { cookies: [], origins: [{ origin: url.slice(0, -1), localStorage: [{ name: RECORD, value: stored }] }] };
    const context = await browser.newContext(options);
    await context.addInitScript(framePictures, pictures);
    return context;
  }
  // A tab that a finger plays: taps in mouse units on the picture, taps on
  // the page's controls.
  async function tab(context) {
    const self = await gameTab(context, url);
    const page = self.page;
    self.tap = async ([x, y]) => {
      const r = await box(page, 'screen');
      await page.touchscreen.tap(r.left + (x + 0.5) * r.width / 640, r.top + (y + 0.5) * r.height / 200);
    };
    self.tapControl = async (id) => {
      const r = await box(page, id);
      check(r.shown, '#' + id + ' does not show');
      await page.touchscreen.tap(r.left + r.width / 2, r.top + r.height / 2);
    };
    self.open = async () => {
      await page.goto(url);
      await self.picture('choose.lbm', 25000, 0.98);
      await self.settled();
    };
    // The first menu to the clear family's first board, by taps.
    self.toBoard = async () => {
      await self.tap(at.clear);
      await self.picture('clear.lbm');
      await self.settled();
      await self.tap(at.firstKind);
      await self.picture('high.lbm');
      await self.settled();
      await self.tap(at.middle);
      await self.waitFor('board', async () => (await self.match('high.lbm')) < 0.8);
      await self.waitFor('the board controls', async () => (await box(page, 'give-up')).shown);
      await self.settled();
    };
    self.keys = () => page.evaluate(() => pelmorix.recordText().split('\n').filter((l) => / key /.test(l))
      .map((l) => l.replace(/^at \S+ key /, '')));
    return self;
  }

  const running = [];
  const test = (name, body) => running.push(harness.test(name, body));

  for (const view of PHONES) {
    const size = view.width + ' x ' + view.height;
    test(`a phone ${size} plays to a high score by taps and keeps the name typed with its keyboard`, async () => {
      const context = await phone(view, lowTable());
      const first = await tab(context);
      const page = first.page;
      await first.open();
      check((await box(page, 'give-up')).shown === false, 'give up shows on the first menu');
      // A note of the page lies over no control and not over the picture's
      // lowest rows, where options and quit are.
      await page.evaluate(() => pelmorixStorage.say('test', 'A line the page says for a while.', 0));
      const note = await box(page, 'storage-note');
      const screen = await box(page, 'screen');
      check(note.shown && (note.top >= screen.bottom - 1 || note.bottom <= screen.top + screen.height * 0.9 ||
        note.right <= screen.left), 'the note lies over the picture\'s lowest rows: ' + JSON.stringify([note, screen]));
      for (const id of ['fullscreen', 'export-scores', 'import-label', 'record', 'watch-label', 'volume-label',
        'speaker-label', 'contrast-label'])
        check(!overlaps(note, await box(page, id)), 'the note covers #' + id);
      await page.evaluate(() => { document.getElementById('storage-note').hidden = true; });
      const menuFindings = await seriousFindings(page);
      check(!menuFindings.length, 'axe on the first menu: ' + menuFindings.join('; '));

      await first.toBoard();
      const picture = await box(page, 'screen');
      const placed = [];
      for (const id of ['give-up', 'end-game', 'fullscreen', 'export-scores', 'import-label', 'record', 'watch-label',
        'share-series', 'volume-label', 'speaker-label', 'contrast-label']) {
        const b = await box(page, id);
        check(b.width >= 44 && b.height >= 44, `#${id} is ${b.width} x ${b.height}`);
        check(!overlaps(b, picture), `#${id} covers the picture`);
        for (const [other, o] of placed) check(!overlaps(b, o), `#${id} covers #${other}`);
        placed.push([id, b]);
      }
      check(!overlaps(await box(page, 'give-up'), await box(page, 'end-game')), 'the board controls overlap');
      const boardFindings = await seriousFindings(page);
      check(!boardFindings.length, 'axe on a board: ' + boardFindings.join('; '));

      // Giving up is Q: the series ends, and the result beats the group.
      const before = (await first.keys()).length;
      await first.tapControl('give-up');
      await first.picture('enter.lbm', 8000);
      await first.settled();
      const typed = (await first.keys()).slice(before);
      check(typed.join() === String('q'.charCodeAt(0)), 'give up typed ' + typed.join());
      check(!(await box(page, 'give-up')).shown, 'give up shows on the name entry');
      const entryFindings = await seriousFindings(page);
      check(!entryFindings.length, 'axe on the name entry: ' + entryFindings.join('; '));

      // A tap on the picture puts the focus on the text field, and the
      // keyboard's input events alone write the name: text inserted, a
      // deletion, a composition, a capital; its "done" sends the form.
      await first.tap(at.middle);
      check(await page.evaluate(() => document.activeElement && document.activeElement.id) === 'name-field',
        'the tap left the focus on ' + await page.evaluate(() => document.activeElement && document.activeElement.id));
      const field = await page.evaluate(() => {
        const f = document.getElementById('name-field');
        return [f.type, f.getAttribute('autocapitalize'), f.getAttribute('autocorrect'), f.getAttribute('enterkeyhint')];
      });
      check(field.join() === 'text,off,off,done', 'the field is ' + field.join());
      const cdp = await context.newCDPSession(page);
      await page.keyboard.insertText('zq');
      // Android's keyboard: a key of code 229 and then the input.
      await page.evaluate(() => {
        const f = document.getElementById('name-field');
        f.dispatchEvent(new KeyboardEvent('keydown', { key: 'Unidentified', keyCode: 229, bubbles: true, cancelable: true }));
        document.execCommand('delete');
      });
      await cdp.send('Input.imeSetComposition', { text: 'e', selectionStart: 1, selectionEnd: 1 });
      await cdp.send('Input.insertText', { text: 'e' });
      await page.keyboard.insertText('D');
      await page.waitForTimeout(300);
      check(await page.evaluate(() => document.getElementById('name-field').value) === 'zed',
        'the field holds ' + await page.evaluate(() => document.getElementById('name-field').value));
      await page.evaluate(() => document.getElementById('name-form').requestSubmit());
      await first.picture('choose.lbm', 8000, 0.98);
      check(String(storedEntry(await first.stored(), CLEAR_EASY)) === 'zed,-1',
        'stored: ' + storedEntry(await first.stored(), CLEAR_EASY));
      check(!(await box(page, 'name-form')).shown, 'the field stays after the name entry');
      await page.close();

      const second = await tab(context);
      await second.open();
      check(String(storedEntry(await second.stored(), CLEAR_EASY)) === 'zed,-1', 'the name is gone after the tab closed');
      await second.tap(at.clear);
      await second.picture('clear.lbm');
      await second.settled();
      await second.tap(at.firstKind);
      await second.picture('high.lbm');
      await second.settled();
      const name = await second.crop(60, 138, 60, 11);
      check(name !== (await second.crop(60, 150, 60, 11)), 'the table does not show the new name above the old');
      check(!first.errors.length && !second.errors.length, [...first.errors, ...second.errors].join('; '));
      await context.close();
    });
  }

  test('end game ends and saves only on a second tap, which a pause forgets', async () => {
    const context = await phone(PHONES[0]);
    const self = await tab(context);
    const page = self.page;
    await self.open();
    await self.toBoard();
    const saves = (await self.inspect()).saveCount;
    await self.tapControl('end-game');
    check(/tap again to end/.test((await box(page, 'end-game')).text), 'no question: ' + (await box(page, 'end-game')).text);
    await page.waitForTimeout(4500);
    check((await self.inspect()).exitStatus === null, 'one tap ended the game');
    check(/end game/.test((await box(page, 'end-game')).text), 'the question did not lapse');
    await self.tapControl('end-game');
    await page.waitForTimeout(1000);
    check((await self.inspect()).exitStatus === null, 'a tap after the question lapsed ended the game');
    await self.tapControl('end-game');
    await self.waitFor('the end', async () => (await self.inspect()).exitStatus !== null, 8000);
    const end = await self.inspect();
    check(end.exitStatus === 0 && end.saveCount > saves, `exit ${end.exitStatus}, saves ${saves} then ${end.saveCount}`);
    check(!(await box(page, 'end-game')).shown && !(await box(page, 'give-up')).shown, 'the board controls outlive the game');
    const keys = await self.keys();
    check(keys[keys.length - 1] === '27', 'the last key was ' + keys[keys.length - 1]);
    const textFindings = await seriousFindings(page);
    check(!textFindings.length, 'axe on the text screen: ' + textFindings.join('; '));
    check(!self.errors.length, self.errors.join('; '));
    await context.close();
  });

  test('Tab reaches every control in order, and the game never sees it; the name field changes nothing for a keyboard', async () => {
    const context = await browser.newContext({ viewport: { width: 960, height: 720 },
      storageState: { cookies: [], origins: [{ origin: url.slice(0, -1), localStorage: [{ name: RECORD, value: lowTable() }] }] } });
    await context.addInitScript(framePictures, pictures);
    const self = await tab(context);
    const page = self.page;
    await self.open();
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('screen');
      return [c.getAttribute('role'), c.getAttribute('aria-label')];
    });
    check(/^(img|application)$/.test(canvas[0]) && canvas[1], 'the picture has role ' + canvas[0] + ', name ' + canvas[1]);
    const order = [];
    for (let i = 0; i < 11; i++) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id || document.activeElement.tagName));
    }
    // Past the last control the focus leaves the page, and comes round to the picture again.
    check(order.slice(0, 9).join() ===
      'screen,fullscreen,export-scores,import-scores,record,watch-record,volume,speaker-filter,contrast' &&
      order.slice(9).includes('screen'), 'Tab went ' + order.join());
    await page.keyboard.press('Shift+Tab');
    check(await page.evaluate(() => document.activeElement.id) === 'contrast', 'Shift+Tab did not go back');
    // Each control shows its name on focus; the two downloads differ.
    const names = {};
    for (const id of ['fullscreen', 'export-scores', 'import-scores', 'record', 'volume', 'speaker-filter', 'contrast']) {
      await page.focus('#' + id);
      names[id] = await page.evaluate((which) => {
        const control = document.getElementById(which).closest('.control');
        const name = control.querySelector('.name');
        const look = getComputedStyle(control);
        return { shown: getComputedStyle(name).display !== 'none', text: name.textContent.replace(/\s+/g, ' '),
          colour: look.color, background: look.backgroundColor, edge: look.borderTopColor,
          icon: (control.querySelector('svg') || control).innerHTML };
      }, id);
      check(names[id].shown, `#${id} shows no name on focus`);
    }
    check(/scores/.test(names['export-scores'].text) && /this session/.test(names.record.text) &&
      names['export-scores'].icon !== names.record.icon, 'the downloads look or read alike');
    // Contrast of the icon against the control and of the control's edge
    // against the black page.
    const rgb = (text) => text.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
    const luminance = ([r, g, b]) => [r, g, b].map((c) => {
      c /= 255;
      return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
    }).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
    const contrast = (a, b) => {
      const [x, y] = [luminance(rgb(a)), luminance(rgb(b))].sort((p, q) => q - p);
      return (x + 0.05) / (y + 0.05);
    };
    for (const [id, look] of Object.entries(names)) {
      check(contrast(look.colour, look.background) >= 3, `#${id}: icon against control ${contrast(look.colour, look.background)}`);
      check(contrast(look.edge, 'rgb(0, 0, 0)') >= 3, `#${id}: edge against the page ${contrast(look.edge, 'rgb(0, 0, 0)')}`);
    }
    // The game's keys work with the focus on the picture; Tab was never one.
    await page.focus('#screen');
    await page.keyboard.press('ArrowRight');
    await page.waitForTimeout(300);
    const keys = await self.keys();
    check(!keys.includes('9'), 'the game had a Tab');
    check(keys[keys.length - 1] === '0 77', 'the arrow did not reach the game: ' + keys.join('; '));

    // On the name entry a click puts the focus on the field; the keys typed
    // there reach the game once each, Backspace and Enter too.
    await self.clearTable();
    await self.click(at.middle);
    await self.waitFor('board', async () => (await self.match('high.lbm')) < 0.8);
    await self.settled();
    await page.keyboard.press('q');
    await self.picture('enter.lbm', 8000);
    await self.settled();
    await self.click(at.middle);
    check(await page.evaluate(() => document.activeElement.id) === 'name-field', 'the click left the field unfocused');
    await page.keyboard.type('Bo', { delay: 30 });
    await page.keyboard.press('Backspace');
    await page.keyboard.type('ob', { delay: 30 });
    await page.keyboard.press('Enter');
    await self.picture('choose.lbm', 8000, 0.98);
    check(String(storedEntry(await self.stored(), CLEAR_EASY)) === 'bob,-1', 'stored: ' + storedEntry(await self.stored(), CLEAR_EASY));
    check(!self.errors.length, self.errors.join('; '));
    await context.close();
  });

  await Promise.all(running);
  await browser.close();
  server.close();
}

finish(main);
