// What the page costs to load, two builds side by side in one run: the
// bytes each file takes on the wire and the time from the navigation to the
// first lit picture, on this machine's loopback and through a slower line.
//   node load_figures.js OLD_SITE_DIR NEW_SITE_DIR [RUNS]
// The old build is served as plain files (no compression); the new one both
// so, which shows what fetching the data beside the code gives, and as
// serve.js serves it (brotli or gzip as the browser asks).
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { start } = require('./serve');
const { launchChromium } = require('./browser');

const builds = { old: path.resolve(process.argv[2]), new: path.resolve(process.argv[3]) };
const runs = Number(process.argv[4] || 5);
const lines = {
  loopback: null,
  // A slow home line: 4 Mbit/s down, 1 Mbit/s up, 80 ms there and back.
  '4 Mbit/s, 80 ms': { offline: false, latency: 80, downloadThroughput: 4e6 / 8, uploadThroughput: 1e6 / 8 }
};

function median(values) {
  const v = values.slice().sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

async function oneLoad(browser, url, line) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, serviceWorkers: 'block' });
  const page = await context.newPage();
  if (line) {
    const session = await context.newCDPSession(page);
    await session.send('Network.enable');
    await session.send('Network.emulateNetworkConditions', line);
  }
  await page.goto(url);
  await page.waitForFunction(() => window.pelmorix && pelmorix.inspect().firstPictureAt !== null, null, { timeout: 60000 });
  const figures = await page.evaluate(() => {
    const sent = {};
    for (const e of performance.getEntriesByType('resource')) sent[new URL(e.name).pathname.slice(1)] = e.encodedBodySize;
    const nav = performance.getEntriesByType('navigation')[0];
    sent['index.html'] = nav.encodedBodySize;
    return { picture: pelmorix.inspect().firstPictureAt, sent };
  });
  await context.close();
  return figures;
}

async function main() {
  const sizes = [];
  for (const name of ['index.html', 'pelmorix.js', 'pelmorix.wasm', 'pelmorix.data']) {
    const raw = fs.readFileSync(path.join(builds.new, name));
    const old = fs.statSync(path.join(builds.old, name)).size;
    const gz = zlib.gzipSync(raw, { level: 9 }).length;
    const br = zlib.brotliCompressSync(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    sizes.push([name, old, raw.length, gz, br]);
  }
  console.log('| file | old build | new build | gzip -9 | brotli 11 | brotli ratio |');
  console.log('|---|---:|---:|---:|---:|---:|');
  for (const [name, old, raw, gz, br] of sizes)
    console.log(`| ${name} | ${old} | ${raw} | ${gz} | ${br} | ${(raw / br).toFixed(1)} : 1 |`);

  const servers = {
    old: await start(builds.old, 0, { compress: false }),
    'new, uncompressed': await start(builds.new, 0, { compress: false }),
    new: await start(builds.new, 0, { compress: true })
  };
  const browser = await launchChromium();
  // Each server packs a file once and keeps it: a first load does that here.
  for (const which of Object.keys(servers)) await oneLoad(browser, `http://127.0.0.1:${servers[which].address().port}/`, null);
  const results = {};
  for (const [lineName, line] of Object.entries(lines)) {
    for (let i = 0; i < runs; i++) {
      // Taken in turns, so that both builds meet the same machine.
      for (const which of Object.keys(servers)) {
        const url = `http://127.0.0.1:${servers[which].address().port}/`;
        const r = await oneLoad(browser, url, line);
        const key = lineName + '\0' + which;
        (results[key] = results[key] || []).push(r);
      }
    }
  }
  console.log();
  console.log(`| line | build | bytes on the wire | first picture (ms, median of ${runs}) | range |`);
  console.log('|---|---|---:|---:|---|');
  for (const lineName of Object.keys(lines))
    for (const which of Object.keys(servers)) {
      const r = results[lineName + '\0' + which];
      const wire = Object.values(r[0].sent).reduce((a, b) => a + b, 0);
      const times = r.map((x) => x.picture);
      console.log(`| ${lineName} | ${which} | ${wire} | ${Math.round(median(times))} | ` +
        `${Math.round(Math.min(...times))}–${Math.round(Math.max(...times))} |`);
    }
  await browser.close();
  for (const s of Object.values(servers)) s.close();
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
