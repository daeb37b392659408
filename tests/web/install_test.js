// The page as an installed, offline game, and what it costs to load: the
// manifest and its icons, the server's compression, the data fetched beside
// the code, play with the network gone, and a new build taking over.
//   node install_test.js SITE_DIR DATA_DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const zlib = require('zlib');
const crypto = require('crypto');
const { start } = require('./serve');
const { launchChromium } = require('./browser');
const harness = require('./harness');
const { test, check, finish, waitFor } = harness;
const { readArchive } = require('./archive');

const buildDir = path.resolve(process.argv[2]);
const archive = readArchive(path.join(path.resolve(process.argv[3]), 'pelmorix.img'));
const VIEW = { width: 1024, height: 768 };
const PAGE_FILES = ['index.html', 'pelmorix.js', 'pelmorix.wasm', 'pelmorix.data'];


// A copy of the build to change and to serve, so that the server can go.
function copyBuild() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmorix-page-'));
  for (const name of fs.readdirSync(buildDir))
    if (fs.statSync(path.join(buildDir, name)).isFile()) fs.copyFileSync(path.join(buildDir, name), path.join(dir, name));
  return dir;
}

// What a build writes beside its files: the size and SHA-256 of each.
function relist(dir) {
  const list = JSON.parse(fs.readFileSync(path.join(dir, 'files.json'), 'utf8'));
  for (const name of Object.keys(list)) {
    const bytes = fs.readFileSync(path.join(dir, name));
    list[name] = { size: bytes.length, sha256: crypto.createHash('sha256').update(bytes).digest('hex') };
  }
  fs.writeFileSync(path.join(dir, 'files.json'), JSON.stringify(list));
}

// A server that can be taken away at once, open connections and all.
async function serveCopy(dir) {
  const server = await start(dir, 0);
  const sockets = new Set();
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    stop: () => new Promise((resolve) => {
      for (const s of sockets) s.destroy();
      server.close(() => resolve());
    })
  };
}

// The build served with one file failing as set in fault ({ name, kind }):
// "500" answers an error, "stall" answers nothing, "cut" sends half the file
// and breaks off; every other file comes from a plain server.
async function serveFaulty(dir, fault) {
  const plain = await start(dir, 0);
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname.slice(1);
    if (fault.name === name && fault.kind === '500') return response.writeHead(500).end('broken');
    if (fault.name === name && fault.kind === 'stall') return undefined;
    if (fault.name === name && fault.kind === 'cut') {
      const bytes = fs.readFileSync(path.join(dir, name));
      response.writeHead(200, { 'Content-Length': bytes.length, 'Cache-Control': 'no-store' });
      response.write(bytes.subarray(0, bytes.length >> 1));
      setTimeout(() => response.socket && response.socket.destroy(), 100);
      return undefined;
    }
    const onward = http.request({ port: plain.address().port, host: '127.0.0.1', path: request.url, method: request.method,
      headers: request.headers }, (answer) => {
      response.writeHead(answer.statusCode, answer.headers);
      answer.pipe(response);
    });
    onward.on('error', () => response.destroy());
    request.pipe(onward);
    return undefined;
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    stop: () => new Promise((resolve) => {
      for (const s of sockets) s.destroy();
      plain.close();
      server.close(() => resolve());
    })
  };
}

// A copy of the build served for one test, and a page of a fresh context on
// it: body(page, dir, site, context) changes and stops what it likes, and
// the copy goes at the end.
async function onACopy(browser, body) {
  const dir = copyBuild();
  const site = await serveCopy(dir);
  const context = await browser.newContext({ viewport: VIEW });
  try {
    await body(await context.newPage(), dir, site, context);
  } finally {
    await context.close();
    await site.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      const parts = [];
      response.on('data', (d) => parts.push(d));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

// The share of the game's frame that holds the picture's pixels.
async function frameMatches(page, name) {
  const wanted = archive.get(name).pixels;
  const frame = await page.evaluate(() => (window.pelmorix && pelmorix.frame() ? pelmorix.frame().pixels : null));
  if (!frame) return 0;
  let same = 0;
  for (let i = 0; i < 64000; i++) if (frame[i] === wanted[i]) same++;
  return same / 64000;
}


const toPicture = (page, name, timeoutMs = 25000, threshold = 0.98) =>
  waitFor(page, name, async () => (await frameMatches(page, name)) > threshold, timeoutMs);

// The picture unchanged for a while: the game waits for the player.
const settled = (page) => harness.settled(page, () => page.evaluate(() => pelmorix.frame().pixels.join()));

async function click(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  await page.mouse.click(r.left + (x + 0.5) * r.width / 640, r.top + (y + 0.5) * r.height / 200, { delay: 30 });
}

// The offline copy is complete once the worker controls the page and holds
// the four files.
async function copyKept(page) {
  await waitFor(page, 'offline copy', () => page.evaluate(async (names) => {
    if (!navigator.serviceWorker.controller) return false;
    const cache = await caches.open('pelmorix');
    const kept = (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1));
    return names.every((n) => kept.includes(n));
  }, PAGE_FILES), 15000);
}

// The first menu, a board of the clear family, a press on it, and back.
async function playBoard(page) {
  await toPicture(page, 'choose.lbm');
  await click(page, 436, 46);
  await toPicture(page, 'clear.lbm', 5000);
  await click(page, 144, 34);
  // The kind's score table, lettered over its picture, takes a click.
  await toPicture(page, 'high.lbm', 5000, 0.85);
  // A click made while the game still shows the table (its own wait) is
  // lost, as on the PC: click again until the board is there.
  // The table lettered over its picture matches it by 0.85 or more; a board
  // matches it only where both are black (dark cells on a black screen).
  const onBoard = async () => (await frameMatches(page, 'high.lbm')) < 0.8;
  for (let tries = 0; tries < 6 && !(await onBoard()); tries++) {
    await settled(page);
    await click(page, 320, 100);
    await waitFor(page, 'board', onBoard, 2000).catch(() => {});
  }
  await waitFor(page, 'board', onBoard, 1000).catch(async (error) => {
    await page.screenshot({ path: path.join(path.dirname(buildDir), 'install-test-no-board.png') });
    const state = await page.evaluate(() => pelmorix.inspect());
    throw new Error(`${error.message} (the table matches ${(await frameMatches(page, 'high.lbm')).toFixed(2)}, ` +
      `mouse ${state.mouse}, pointer ${state.pointer})`);
  });
  await settled(page);
  const before = await page.evaluate(() => pelmorix.frame().pixels.join());
  await click(page, 320, 100);
  await waitFor(page, 'press', async () => (await page.evaluate(() => pelmorix.frame().pixels.join())) !== before, 3000);
  // Q gives the board up. The press may have lit the board (one random
  // press scrambles the first one): then a click leads to the next board,
  // where Q is typed again (a key typed before a board starts is dropped).
  await page.keyboard.press('q');
  await toPicture(page, 'choose.lbm', 5000).catch(async () => {
    const lit = await page.evaluate(() => pelmorix.frame().pixels.join());
    await click(page, 320, 100);
    await waitFor(page, 'the next board', async () => (await page.evaluate(() => pelmorix.frame().pixels.join())) !== lit, 5000);
    await settled(page);
    await page.keyboard.press('q');
    await toPicture(page, 'choose.lbm', 10000);
  });
}

async function main() {
  const browser = await launchChromium(['--autoplay-policy=no-user-gesture-required']);

  await test('the manifest names the game, its icons and screenshots; Chromium can install it', async () => {
    const manifest = JSON.parse(fs.readFileSync(path.join(buildDir, 'manifest.webmanifest'), 'utf8'));
    check(manifest.name === 'Pelmorix' && manifest.display === 'standalone' && /^#[0-9a-f]{6}$/.test(manifest.theme_color),
      'manifest: ' + JSON.stringify(manifest));
    // A phone held either way keeps the way it is held.
    check(!('orientation' in manifest), 'the manifest forces an orientation: ' + manifest.orientation);
    check(typeof manifest.id === 'string' && manifest.id, 'the manifest has no id');
    const pngSize = (name) => {
      const png = fs.readFileSync(path.join(buildDir, name));
      return `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`;
    };
    for (const [size, purpose] of [[192, undefined], [512, 'any'], [512, 'maskable']]) {
      const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}` && i.purpose === purpose);
      check(icon, `no ${size} px icon for ${purpose || 'any'}`);
      check(pngSize(icon.src) === icon.sizes, `${icon.src} is not ${icon.sizes}`);
    }
    const shots = manifest.screenshots || [];
    check(shots.length === 3 && shots.every((s) => s.label && pngSize(s.src) === s.sizes),
      'screenshots: ' + JSON.stringify(shots));
    const html = fs.readFileSync(path.join(buildDir, 'index.html'), 'utf8');
    check(html.includes('rel="manifest" href="manifest.webmanifest"'), 'the page does not link its manifest');
    // Chromium's own reading: no errors, the id as given, and nothing that
    // keeps it from offering to install the page.
    const site = await serveCopy(buildDir);
    const context = await browser.newContext({ viewport: VIEW });
    try {
      const page = await context.newPage();
      await page.goto(site.url);
      await copyKept(page);
      const cdp = await context.newCDPSession(page);
      const read = await cdp.send('Page.getAppManifest');
      check(read.errors.length === 0, 'manifest errors: ' + JSON.stringify(read.errors));
      const id = await cdp.send('Page.getAppId');
      check(id.appId === site.url, 'the app id is ' + id.appId);
      // A test's browser context is a private window, which installs nothing.
      const errors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors
        .filter((e) => e.errorId !== 'in-incognito');
      check(errors.length === 0, 'not installable: ' + JSON.stringify(errors));
    } finally {
      await context.close();
      await site.stop();
    }
  });

  await test('the site folder holds the files it lists and nothing of the build', async () => {
    const list = JSON.parse(fs.readFileSync(path.join(buildDir, 'files.json'), 'utf8'));
    const held = fs.readdirSync(buildDir).filter((n) => !n.startsWith('.'));
    const wanted = [...Object.keys(list), 'files.json'];
    const stray = held.filter((n) => !wanted.includes(n));
    check(stray.length === 0, 'in the site besides its files: ' + stray.join(', '));
    check(wanted.every((n) => held.includes(n)), 'listed but missing: ' + wanted.filter((n) => !held.includes(n)).join(', '));
    for (const name of held) {
      const bytes = fs.readFileSync(path.join(buildDir, name));
      if (name === 'files.json') continue;
      check(bytes.length === list[name].size && crypto.createHash('sha256').update(bytes).digest('hex') === list[name].sha256,
        name + ' is not as listed');
    }
  });

  await test('the server sends brotli or gzip when asked, the same bytes', async () => {
    const site = await serveCopy(buildDir);
    try {
      const raw = fs.readFileSync(path.join(buildDir, 'pelmorix.data'));
      const cases = [
        ['br, gzip', 'br', (b) => zlib.brotliDecompressSync(b)],
        ['gzip, deflate', 'gzip', (b) => zlib.gunzipSync(b)],
        ['gzip;q=0, br;q=0', undefined, (b) => b],
        ['', undefined, (b) => b]
      ];
      for (const [accepted, encoding, unpack] of cases) {
        const answer = await get(site.url + 'pelmorix.data', { 'Accept-Encoding': accepted });
        check(answer.status === 200 && answer.headers['content-encoding'] === encoding,
          `asked "${accepted}", got ${answer.headers['content-encoding']}`);
        check(unpack(answer.body).equals(raw), `"${accepted}" does not give the file back`);
        if (encoding) check(answer.body.length < raw.length / 3, `${encoding}: ${answer.body.length} of ${raw.length} bytes`);
      }
      const png = await get(site.url + 'pelmorix-192.png', { 'Accept-Encoding': 'br' });
      check(!png.headers['content-encoding'], 'a PNG is compressed again');
      const again = await get(site.url + 'pelmorix.js', { 'If-None-Match': (await get(site.url + 'pelmorix.js')).headers.etag });
      check(again.status === 304 && again.body.length === 0, 'an unchanged file is sent again: ' + again.status);
    } finally {
      await site.stop();
    }
  });

  await test('the data and the machine code are fetched beside the code, once each', async () => {
    const site = await serveCopy(buildDir);
    const context = await browser.newContext({ viewport: VIEW, serviceWorkers: 'block' });
    try {
      const page = await context.newPage();
      const asked = [];
      page.on('request', (r) => asked.push(new URL(r.url()).pathname.slice(1)));
      await page.goto(site.url);
      await waitFor(page, 'first picture', () => page.evaluate(() => window.pelmorix && pelmorix.inspect().firstPictureAt !== null), 15000);
      const timing = await page.evaluate(() => {
        const t = {};
        for (const e of performance.getEntriesByType('resource')) t[new URL(e.name).pathname.slice(1)] = e;
        const runs = performance.getEntriesByName('pelmorix.js runs')[0];
        return Object.assign(Object.fromEntries(Object.entries(t).map(([k, e]) => [k, { start: e.startTime, end: e.responseEnd }])),
          { runs: runs ? runs.startTime : null });
      });
      for (const name of ['pelmorix.js', 'pelmorix.wasm', 'pelmorix.data'])
        check(asked.filter((n) => n === name).length === 1, `${name} asked for ${asked.filter((n) => n === name).length} times`);
      // Both are asked for before the code runs, which would otherwise ask
      // for them itself; how soon the code's own download ends is the
      // machine's business.
      check(timing.runs !== null && timing['pelmorix.data'].start < timing.runs && timing['pelmorix.wasm'].start < timing.runs &&
        timing['pelmorix.wasm'].start < timing['pelmorix.data'].end,
        'the data waits for the code: ' + JSON.stringify(timing));
    } finally {
      await context.close();
      await site.stop();
    }
  });

  await test('a cold visit: the machine code compiled before the code asks for it, the first picture soon, few bytes', async () => {
    const site = await serveCopy(buildDir);
    const visits = [];
    try {
      // The server compresses a file at its first request: that is the
      // server's cost, paid here once before the visits are timed.
      const warm = await browser.newContext({ viewport: VIEW, serviceWorkers: 'block' });
      await (await warm.newPage()).goto(site.url);
      await warm.close();
      for (let i = 0; i < 7; i++) {
        const context = await browser.newContext({ viewport: VIEW, serviceWorkers: 'block' });
        try {
          const page = await context.newPage();
          // When the code asks for the machine code, and whether it was compiled by then.
          await page.addInitScript(() => {
            const compile = WebAssembly.compile, streaming = WebAssembly.compileStreaming;
            window.compiledAt = null;
            const mark = (p) => p.then((m) => { window.compiledAt = performance.now(); return m; });
            WebAssembly.compile = function () { return mark(compile.apply(this, arguments)); };
            if (streaming) WebAssembly.compileStreaming = function () { return mark(streaming.apply(this, arguments)); };
          });
          await page.goto(site.url);
          await waitFor(page, 'first picture', () => page.evaluate(() => window.pelmorix && pelmorix.inspect().firstPictureAt !== null), 15000);
          visits.push(await page.evaluate(() => {
            const sent = { 'index.html': performance.getEntriesByType('navigation')[0].encodedBodySize };
            for (const e of performance.getEntriesByType('resource')) sent[new URL(e.name).pathname.slice(1)] = e.encodedBodySize;
            const s = pelmorix.inspect();
            return { frame: s.firstFrameAt, lit: s.firstPictureAt, compiled: window.compiledAt,
              runs: performance.getEntriesByName('pelmorix.js runs')[0].startTime, sent };
          }));
        } finally {
          await context.close();
        }
      }
    } finally {
      await site.stop();
    }
    const median = (key) => visits.map((v) => v[key]).sort((a, b) => a - b)[3];
    const sent = Object.values(visits[0].sent).reduce((a, b) => a + b, 0);
    console.log(`     cold visits, medians of 7: first frame ${median('frame').toFixed(0)} ms, first lit ${median('lit').toFixed(0)} ms, ` +
      `the machine code compiled at ${median('compiled').toFixed(0)} ms; ${sent} bytes sent (brotli)`);
    // The compile runs beside the code's own download, not after it.
    check(visits.every((v) => v.compiled !== null && v.compiled < v.frame), 'the machine code compiled late: ' + JSON.stringify(visits));
    // Loose enough for a busy machine; a wait on something the start does
    // not need shows at once (the fade itself takes about 70 ms).
    check(median('frame') < 150 && median('lit') < 290, 'the first picture came late: ' + JSON.stringify(visits.map((v) => [v.frame, v.lit])));
    // Some 115 KB before the series codes, the hints and the watched records
    // came (their solver, the feed of a record and the page's reader of one
    // add some 5 KB); the speaker's own synth (its level, its filter and the
    // volume, where the browser's oscillator played before) and the controls
    // of the sound and the contrast add some 4 KB more.
    check(sent < 130000, `a cold visit sent ${sent} bytes: ${JSON.stringify(visits[0].sent)}`);
  });

  await test('after one visit the game loads and plays with the network gone', async () => {
    await onACopy(browser, async (page, dir, site, context) => {
      await page.goto(site.url);
      await toPicture(page, 'title.lbm', 15000);
      await copyKept(page);
      await context.setOffline(true);
      await site.stop();
      await page.reload();
      await playBoard(page);
    });
  });

  await test('a new build replaces the offline copy on the next visit', async () => {
    await onACopy(browser, async (page, dir, site, context) => {
      await page.goto(site.url);
      await copyKept(page);
      // The next build: a page and a script that differ from the first.
      const html = path.join(dir, 'index.html');
      fs.writeFileSync(html, fs.readFileSync(html, 'utf8').replace('<head>', '<head>\n<meta name="pelmorix-build" content="next">'));
      fs.appendFileSync(path.join(dir, 'pelmorix.js'), '\n// the next build\n');
      relist(dir);
      await page.reload();
      const build = () => page.evaluate(() => {
        const meta = document.querySelector('meta[name="pelmorix-build"]');
        return meta ? meta.content : null;
      });
      check(await build() === 'next', 'the visit after a new build shows the old page');
      await toPicture(page, 'title.lbm', 15000);
      // Without the network the copy is now the new build.
      await context.setOffline(true);
      await site.stop();
      await page.reload();
      check(await build() === 'next', 'the offline copy is still the old page');
      const script = await page.evaluate(() => fetch('pelmorix.js').then((r) => r.text()));
      check(script.endsWith('// the next build\n'), 'the offline copy is still the old script');
      await toPicture(page, 'choose.lbm');
    });
  });

  await test('a file the server sends cut short is not kept, and the page says so', async () => {
    await onACopy(browser, async (page, dir, site, context) => {
      await page.goto(site.url);
      await copyKept(page);
      const whole = fs.statSync(path.join(dir, 'pelmorix.wasm')).size;
      // A deploy that stopped half way: the list is the build's, the machine
      // code half written, and the server answers 200 for it.
      const wasm = path.join(dir, 'pelmorix.wasm');
      fs.writeFileSync(wasm, fs.readFileSync(wasm).subarray(0, Math.floor(whole / 2)));
      await page.reload();
      await waitFor(page, 'the word about the broken file', () => page.evaluate(() => {
        const note = document.getElementById('offline-note');
        return !note.hidden && note.textContent;
      }), 15000);
      const note = await page.evaluate(() => document.getElementById('offline-note').textContent);
      check(note.startsWith(`pelmorix.wasm came from the server with ${Math.floor(whole / 2)} of its ${whole} bytes`),
        'the page says: ' + note);
      const kept = await page.evaluate(async () => {
        const response = await (await caches.open('pelmorix')).match('pelmorix.wasm');
        return response ? (await response.arrayBuffer()).byteLength : 0;
      });
      check(kept === whole, `the copy holds ${kept} bytes of pelmorix.wasm, not ${whole}`);
      // Without the network the whole copy plays.
      await context.setOffline(true);
      await site.stop();
      await page.reload();
      await toPicture(page, 'choose.lbm');
    });
  });

  await test('a file that does not come is named within 5 s, with a way to try again; with a copy the game plays', async () => {
    const failures = [];
    const kinds = ['500', 'stall', 'cut'];
    const cases = ['pelmorix.data', 'pelmorix.js', 'pelmorix.wasm'].flatMap((name) => kinds.map((kind) => ({ name, kind })));
    await Promise.all(cases.map(async (fault) => {
      const site = await serveFaulty(buildDir, Object.assign({}, fault));
      const context = await browser.newContext({ viewport: VIEW, serviceWorkers: 'block' });
      try {
        const page = await context.newPage();
        await page.goto(site.url);
        await waitFor(page, 'the word', () => page.evaluate((name) =>
          document.getElementById('text-output').textContent.startsWith(name + ' did not come'), fault.name), 8000);
        // Timed by the page, from when it asked for the file: nine pages
        // load at once here, and on a small machine the files before it take
        // their time; how soon this side looks is not the page's business.
        const took = Math.round(await page.evaluate((name) => Module.loadFailedAt - Module.loadAskedAt[name], fault.name));
        if (!(took <= 5000)) failures.push(`${fault.name} ${fault.kind}: said after ${took} ms`);
        if (!(await page.isVisible('#again'))) failures.push(`${fault.name} ${fault.kind}: no way to try again`);
      } catch (error) {
        failures.push(`${fault.name} ${fault.kind}: ${error.message}`);
      } finally {
        await context.close();
        await site.stop();
      }
    }));
    check(!failures.length, failures.join('; '));

    // Trying again once the server is well starts the game.
    const fault = { name: 'pelmorix.data', kind: '500' };
    const site = await serveFaulty(buildDir, fault);
    const context = await browser.newContext({ viewport: VIEW, serviceWorkers: 'block' });
    try {
      const page = await context.newPage();
      await page.goto(site.url);
      await waitFor(page, 'the word', () => page.isVisible('#again'), 8000);
      fault.name = null;
      await page.click('#again');
      await toPicture(page, 'title.lbm', 15000);
    } finally {
      await context.close();
      await site.stop();
    }
  });

  await test('with an offline copy, a server that fails or stalls on a file leaves the copy to play', async () => {
    const dir = copyBuild();
    const fault = { name: null, kind: null };
    const site = await serveFaulty(dir, fault);
    const context = await browser.newContext({ viewport: VIEW });
    try {
      const page = await context.newPage();
      await page.goto(site.url);
      await copyKept(page);
      for (const [name, kind] of [['pelmorix.data', '500'], ['pelmorix.wasm', 'stall'], ['pelmorix.js', 'cut']]) {
        Object.assign(fault, { name, kind });
        await page.reload();
        await toPicture(page, 'title.lbm', 15000).catch((error) => { throw new Error(`${name} ${kind}: ${error.message}`); });
      }
    } finally {
      await context.close();
      await site.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  await browser.close();
}

finish(main);

