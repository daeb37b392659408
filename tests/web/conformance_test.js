// Plays the input timelines of tests/conformance/table.txt in the page and
// checks what the game saw of each, from the page's record of the session:
// the same table as the runner's and the desktop's. A case's shots are the
// page's frames at their times, every pixel compared with the runner's shot
// of the same timeline (the runner beside the data folder's build).
//   node conformance_test.js SITE_DIR DATA_DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { start } = require('./serve');
const { launchChromium } = require('./browser');
const { fixCalendar, decodePng } = require('./harness');

const buildDir = path.resolve(process.argv[2]);
const dataDir = path.resolve(process.argv[3] || path.join(buildDir, '..', '..', 'build-webhost', 'data'));
const runner = path.join(dataDir, '..', 'pelmorix-headless');
const table = fs.readFileSync(path.join(__dirname, '..', 'conformance', 'table.txt'), 'utf8');

function readTable(text) {
  const cases = [];
  let c = null;
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    if (!line || line.startsWith('#')) continue;
    const [word, ...rest] = line.split(/\s+/);
    const tail = line.slice(word.length + 1);
    if (word === 'case') cases.push(c = { name: tail, input: [], seen: [], quiet: [], exit: null });
    else if (word === 'input') c.input.push(tail);
    else if (word === 'seen') c.seen.push(parseSeen(rest));
    else if (word === 'quiet') c.quiet.push(rest.map(Number));
    else if (word === 'exit') c.exit = Number(rest[0]);
    else throw new Error('table.txt: unknown line: ' + line);
  }
  return cases;
}

function parseSeen(words) {
  const seen = { event: [], after: null, before: null, at: null };
  let i = 0;
  while (i < words.length && !['after', 'before', 'at'].includes(words[i])) seen.event.push(words[i++]);
  seen.event = seen.event.join(' ');
  while (i < words.length) {
    if (words[i] === 'at') {
      seen.at = [Number(words[i + 1]), Number(words[i + 2])];
      i += 3;
    } else {
      seen[words[i]] = Number(words[i + 1]);
      i += 2;
    }
  }
  return seen;
}

function readRecord(text) {
  const events = [], tones = [];
  let pos = null;
  for (const raw of text.split('\n')) {
    let line = raw.trim();
    const comment = line.startsWith('# at ');
    if (comment) line = line.slice(2);
    if (!line.startsWith('at ')) continue;
    const [, ms, ...rest] = line.split(' ');
    const t = Number(ms), what = rest.join(' ');
    if (comment) {
      if (what.startsWith('tone ') && what !== 'tone off') tones.push(t);
    } else if (what.startsWith('move ')) {
      pos = [Number(rest[1]), Number(rest[2])];
    } else {
      events.push([t, what, pos]);
    }
  }
  return { events, tones };
}

function check(c, record, status) {
  const problems = [];
  const { events, tones } = readRecord(record);
  for (let i = 0; i < c.seen.length; i++) {
    const want = c.seen[i];
    if (i >= events.length) {
      problems.push(`expected ${want.event}, the game saw no more`);
      break;
    }
    const [t, event, pos] = events[i];
    if (event !== want.event) {
      problems.push(`event ${i + 1}: expected ${want.event}, saw ${event} at ${t}`);
      break;
    }
    if (want.after !== null && t < want.after) problems.push(`${event} seen at ${t}, before ${want.after}`);
    if (want.before !== null && t > want.before) problems.push(`${event} seen at ${t}, after ${want.before}`);
    // Two mouse units a pixel column: a page point lands on either.
    if (want.at && (!pos || pos[0] >> 1 !== want.at[0] >> 1 || pos[1] !== want.at[1]))
      problems.push(`${event} seen at ${pos}, not ${want.at}`);
  }
  if (!problems.length && events.length > c.seen.length) {
    const extra = events[c.seen.length];
    problems.push(`the game also saw ${extra[1]} at ${extra[0]}`);
  }
  for (const [a, b] of c.quiet) {
    const loud = tones.filter((t) => t >= a && t <= b);
    if (loud.length) problems.push(`a tone at ${loud[0]}, between ${a} and ${b}`);
  }
  if (c.exit !== null && status !== c.exit) problems.push(`exit status ${status}, expected ${c.exit}`);
  return problems;
}

const KEYS = { 27: 'Escape', 13: 'Enter', 8: 'Backspace', 32: ' ' };
const EXTENDED = { 72: 'ArrowUp', 80: 'ArrowDown', 75: 'ArrowLeft', 77: 'ArrowRight' };

// The timeline as steps at game times; events at one time go in one task of
// the page, between two of the game's polls.
function steps(c) {
  const out = [];
  const add = (ms, action) => {
    const last = out[out.length - 1];
    if (last && last.ms === ms) last.actions.push(action);
    else out.push({ ms, actions: [action] });
  };
  for (const line of c.input) {
    const w = line.split(/\s+/);
    const ms = Number(w[1]), verb = w[2];
    if (verb === 'move' || verb === 'click') add(ms, ['move', Number(w[3]), Number(w[4])]);
    if (verb === 'click') {
      add(ms, ['down', 1]);
      add(ms + 20, ['up', 1]);
    }
    if (verb === 'down') add(ms, ['down', w[3] === 'left' ? 1 : 2]);
    if (verb === 'up') add(ms, ['up', w[3] === 'left' ? 1 : 2]);
    if (verb === 'key') add(ms, ['key', w[3] === '0' ? EXTENDED[w[4]] : KEYS[w[3]] || String.fromCharCode(Number(w[3]))]);
    if (verb === 'shot') add(ms, ['shot', w[3]]);
    if (verb === 'text') for (const ch of line.split(' text ')[1].trim()) add(ms, ['key', ch]);
  }
  return out.sort((a, b) => a.ms - b.ms);
}

// Runs in the page: the actions as the browser would deliver them.
function act(actions) {
  const canvas = document.getElementById('screen');
  const r = canvas.getBoundingClientRect();
  const at = { x: 0, y: 0 };
  window.__held = window.__held || 0;
  window.__at = window.__at || at;
  for (const [what, a, b] of actions) {
    if (what === 'move') {
      window.__at = { x: r.left + (a + 0.5) * r.width / 640, y: r.top + (b + 0.5) * r.height / 200 };
      window.dispatchEvent(new PointerEvent('pointermove', { clientX: window.__at.x, clientY: window.__at.y,
        buttons: window.__held, bubbles: true }));
    } else if (what === 'down') {
      window.__held |= a;
      canvas.dispatchEvent(new PointerEvent('pointerdown', { clientX: window.__at.x, clientY: window.__at.y,
        buttons: window.__held, bubbles: true }));
    } else if (what === 'up') {
      window.__held &= ~a;
      window.dispatchEvent(new PointerEvent('pointerup', { clientX: window.__at.x, clientY: window.__at.y,
        buttons: window.__held, bubbles: true }));
    } else if (what === 'key') {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: a, bubbles: true }));
    }
  }
}

async function runCase(browser, url, c) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  // The runner's calendar clock, so the runner's boards.
  await fixCalendar(context, 1000000);
  const page = await context.newPage();
  const shots = {};
  await page.goto(url);
  await page.waitForFunction(() => window.pelmorix && pelmorix.clock() > 0, null, { timeout: 30000 });
  for (const step of steps(c)) {
    for (;;) {
      const now = await page.evaluate(() => pelmorix.clock());
      if (now >= step.ms) break;
      await page.waitForTimeout(Math.min(50, Math.max(1, step.ms - now - 3)));
    }
    for (const [what, name] of step.actions)
      if (what === 'shot') shots[name] = { ms: step.ms, frame: await page.evaluate(() => pelmorix.frame()) };
    await page.evaluate(act, step.actions.filter(([what]) => what !== 'shot'));
  }
  await page.waitForFunction(() => pelmorix.inspect().exitStatus !== null, null, { timeout: 30000 })
    .catch(() => {});
  const status = await page.evaluate(() => pelmorix.inspect().exitStatus);
  const record = await page.evaluate(() => pelmorix.recordText());
  await context.close();
  const problems = check(c, record, status);
  if (problems.length || !Object.keys(shots).length) return problems;
  // The runner plays the timeline, and the page's own record of it with the
  // same shots, to the page's frames.
  const time = (line) => Number(line.split(/\s+/)[1]);
  const replay = record.split('\n').filter((line) => line.startsWith('at '))
    .concat(c.input.filter((line) => line.split(/\s+/)[2] === 'shot'))
    .sort((a, b) => time(a) - time(b));
  return shotDifferences(c.input.join('\n') + '\n', shots, 'the timeline')
    .concat(shotDifferences(replay.join('\n') + '\n', shots, "the page's record"));
}

// The page's frames against the runner's shots of a script, every pixel,
// each colour widened from six bits as every host widens it.
function shotDifferences(script, shots, played) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmorix-conformance-'));
  try {
    for (const f of ['pelmorix.img', 'pelmorix.pcs']) fs.copyFileSync(path.join(dataDir, f), path.join(dir, f));
    fs.writeFileSync(path.join(dir, 'script.txt'), script);
    spawnSync(runner, ['--script', 'script.txt', '--shots', 'shots', '--clock', '1000000'], { cwd: dir });
    const problems = [];
    const widen = (v) => Math.floor(((v & 63) * 255 + 31) / 63);
    for (const [name, { ms, frame }] of Object.entries(shots)) {
      const file = path.join(dir, 'shots', name + '.png');
      if (!frame || !fs.existsSync(file)) {
        problems.push(`shot ${name} of ${played}: missing`);
        continue;
      }
      const { indices, palette } = decodePng(fs.readFileSync(file));
      let wrong = 0, x0 = 320, x1 = -1, y0 = 200, y1 = -1;
      for (let i = 0; i < 64000; i++) {
        const at = 3 * (frame.pixels[i] & frame.mask);
        if ([0, 1, 2].every((k) => widen(frame.colours[at + k]) === palette[3 * indices[i] + k])) continue;
        wrong++;
        x0 = Math.min(x0, i % 320); x1 = Math.max(x1, i % 320);
        y0 = Math.min(y0, Math.floor(i / 320)); y1 = Math.max(y1, Math.floor(i / 320));
      }
      if (wrong)
        problems.push(`shot ${name} at ${ms}: ${wrong} pixels differ from the runner's of ${played}, ` +
          `within x ${x0}-${x1}, y ${y0}-${y1}`);
    }
    return problems;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

(async () => {
  const server = await start(buildDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchChromium();
  let passed = 0, failed = 0;
  // The cases side by side, each in a page of its own that keeps its own
  // clock; the report keeps the table's order.
  const cases = readTable(table), results = new Array(cases.length);
  let next = 0;
  const worker = async () => {
    while (next < cases.length) {
      const i = next++;
      try {
        results[i] = await runCase(browser, url, cases[i]);
      } catch (e) {
        results[i] = [String(e.message || e).split('\n')[0]];
      }
    }
  };
  await Promise.all([1, 2, 3, 4].map(worker));
  for (const [i, c] of cases.entries()) {
    const problems = results[i];
    if (problems.length) {
      failed++;
      console.log(`FAIL ${c.name} (page): ${problems.join('; ')}`);
    } else {
      passed++;
      console.log(`ok   ${c.name} (page)`);
    }
  }
  await browser.close();
  server.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();
