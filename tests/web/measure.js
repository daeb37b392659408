// Measures the built page in Debian's Chromium: the first frame after the
// navigation, the CPU the first menu (or a flat board of the first kind,
// timer on) takes while nobody plays, and the sizes of the files a browser
// fetches.
//   node measure.js SITE_DIR [IDLE_SECONDS] [menu|board] [--steady[=SECONDS]] [--steady-after=AFTER]
// With --steady a second window of SECONDS (IDLE_SECONDS unless given)
// follows, begun no sooner than AFTER seconds (45 unless given) after the
// browser started: Chromium's own start-up work (its interface renderer's
// garbage collection and the browser's own chores some 30 s after the start,
// whatever the page) has passed by then, and what remains is the page's.
'use strict';
const fs = require('fs');
const path = require('path');
const { start } = require('./serve');
const { launchChromium } = require('./browser');

const flags = process.argv.slice(2).filter((a) => a.startsWith('--'));
const args = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const buildDir = path.resolve(args[0]);
const idleSeconds = Number(args[1] || 20);
const where = args[2] || 'menu';
const flag = (name) => {
  const f = flags.find((a) => a === name || a.startsWith(name + '='));
  return f === undefined ? null : f.slice(name.length + 1);
};
const steadySeconds = flag('--steady') === null ? null : Number(flag('--steady') || idleSeconds);
const steadyAfter = Number(flag('--steady-after') || 45);

// CPU seconds used so far by every process of the browser (Linux), in all
// and by kind: the browser, its GPU process, the page's renderer, the
// renderer of Chromium's own interface (--top-chrome-webui), utilities.
function browserCpuSeconds(rootPid) {
  const ticks = 100;  // USER_HZ
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmdline = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      const type = /--type=([a-z-]+)/.exec(cmdline);
      const kind = !type ? 'browser' : cmdline.includes('--top-chrome-webui') ? 'interface renderer' : type[1];
      children.set(Number(entry), { parent: Number(fields[1]), cpu: Number(fields[11]) + Number(fields[12]), kind });
    } catch (e) { /* gone */ }
  }
  const kinds = {};
  let total = 0;
  const walk = (pid) => {
    const p = children.get(pid);
    if (p) {
      total += p.cpu;
      kinds[p.kind] = (kinds[p.kind] || 0) + p.cpu / ticks;
    }
    for (const [child, info] of children) if (info.parent === pid) walk(child);
  };
  walk(rootPid);
  return { total: total / ticks, kinds };
}

// The browser's own process: the one whose command line carries the mark
// and whose parent's does not.
function findBrowser(mark) {
  const marked = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').includes(mark)) continue;
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      marked.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch (e) { /* gone */ }
  }
  for (const [pid, parent] of marked) if (!marked.has(parent)) return pid;
  return null;
}

async function main() {
  const server = await start(buildDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const launchedAt = Date.now();
  const browser = await launchChromium([`--pelmorix-measure=${process.pid}`]);
  const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
  await page.goto(url);
  await page.waitForFunction(() => window.pelmorix && pelmorix.inspect().firstPictureAt !== null, null,
    { timeout: 30000 });
  const load = await page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    const state = pelmorix.inspect();
    return { firstFrameAt: state.firstFrameAt, firstPictureAt: state.firstPictureAt, loaded: nav.loadEventEnd };
  });

  // The first menu comes some 13 s after the start; then nobody touches it.
  await page.waitForTimeout(Math.max(0, 16000 - load.firstFrameAt));
  if (where === 'board') {
    // The first kind of the first series: its score table, then the board.
    const click = async (x, y, settle) => {
      const r = await page.evaluate(() => {
        const b = document.getElementById('screen').getBoundingClientRect();
        return { left: b.left, top: b.top, width: b.width, height: b.height };
      });
      await page.mouse.click(r.left + (x + 0.5) * r.width / 640, r.top + (y + 0.5) * r.height / 200, { delay: 30 });
      await page.waitForTimeout(settle);
    };
    await click(436, 46, 3000);
    await click(144, 34, 3000);
    await click(320, 100, 4000);
  }
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  const metric = async (name) => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  const browserPid = findBrowser(`--pelmorix-measure=${process.pid}`);
  // One counted window: the main thread's busy share, all processes, all
  // but the interface renderer, and each kind of process.
  const idleWindow = async (seconds) => {
    const task0 = await metric('TaskDuration');
    const cpu0 = browserPid ? browserCpuSeconds(browserPid) : null;
    const t0 = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const wall = (Date.now() - t0) / 1000;
    const task = (await metric('TaskDuration')) - task0;
    const cpu1 = browserPid ? browserCpuSeconds(browserPid) : null;
    const cpu = cpu1 ? cpu1.total - cpu0.total : NaN;
    const of = (kind) => cpu1 ? (cpu1.kinds[kind] || 0) - (cpu0.kinds[kind] || 0) : NaN;
    return {
      began: (t0 - launchedAt) / 1000,
      main: +(100 * task / wall).toFixed(2),
      all: +(100 * cpu / wall).toFixed(2),
      // Chromium's interface renderer is the browser's own, not the page's.
      withoutInterface: +(100 * (cpu - of('interface renderer')) / wall).toFixed(2),
      kinds: cpu1 ? Object.keys(cpu1.kinds).sort().map((kind) => `${kind} ${(100 * of(kind) / wall).toFixed(2)}`).join(', ') : ''
    };
  };
  const first = await idleWindow(idleSeconds);
  // The first window, some 26 s after the start on a board, takes in the
  // browser's own work of about 30 s after it; a steady one begins later.
  let steady = null;
  if (steadySeconds !== null) {
    await page.waitForTimeout(Math.max(0, launchedAt + steadyAfter * 1000 - Date.now()));
    steady = await idleWindow(steadySeconds);
  }

  const idle = where === 'board' ? 'flat board' : 'first menu';
  const size = (name) => fs.statSync(path.join(buildDir, name)).size;
  const report = {
    'first frame drawn (ms after navigation)': Math.round(load.firstFrameAt),
    'first picture lit (ms after navigation)': Math.round(load.firstPictureAt),
    'load event (ms after navigation)': Math.round(load.loaded),
    [`idle ${idle}: main thread busy (%)`]: first.main,
    [`idle ${idle}: all browser processes (% of one core)`]: first.all,
    [`idle ${idle}: without the interface renderer (% of one core)`]: first.withoutInterface,
    'of which, by process (% of one core)': first.kinds,
    'pelmorix.wasm (bytes)': size('pelmorix.wasm'),
    'pelmorix.js (bytes)': size('pelmorix.js'),
    'pelmorix.data (bytes)': size('pelmorix.data'),
    'index.html (bytes)': size('index.html')
  };
  if (steady) {
    const from = `steady, idle ${idle} for ${steadySeconds} s from ${steady.began.toFixed(0)} s after the browser started`;
    report[`${from}: main thread busy (%)`] = steady.main;
    report[`${from}: all browser processes (% of one core)`] = steady.all;
    report[`${from}: without the interface renderer (% of one core)`] = steady.withoutInterface;
    report['steady, of which, by process (% of one core)'] = steady.kinds;
  }
  for (const [k, v] of Object.entries(report)) console.log(`${k}: ${v}`);
  if (process.env.PELMORIX_MEASURE_SHOT) await page.screenshot({ path: process.env.PELMORIX_MEASURE_SHOT });
  await browser.close();
  server.close();
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
