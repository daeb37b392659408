// The page's side of loudness.py: plays the beep, a sweep and the press that
// solves the seed's first board in Chromium, with what feeds the browser's
// output tapped, and writes each capture as 32-bit floats with its rate.
//   node loudness_page.js SITE DATA OUT_DIR SEED X,Y
'use strict';
const fs = require('fs');
const path = require('path');
const tests = path.join(__dirname, '..', '..', 'tests', 'web');
const { start } = require(path.join(tests, 'serve'));
const { launchChromium } = require(path.join(tests, 'browser'));
const { fixCalendar } = require(path.join(tests, 'harness'));
const { tapOutput } = require(path.join(tests, 'audio_tap'));

const [site, , out, seed, spotText] = process.argv.slice(2);
const spot = spotText.split(',').map(Number);

async function main() {
  const server = await start(path.resolve(site), 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchChromium(['--autoplay-policy=no-user-gesture-required']);
  const context = await browser.newContext({ viewport: { width: 960, height: 720 } });
  await fixCalendar(context, Number(seed));
  await context.addInitScript(tapOutput);
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.pelmorix && pelmorix.inspect && pelmorix.inspect().graphics);
  await page.waitForTimeout(16000);  // the opening screens
  const click = async ([x, y]) => {
    const r = await page.evaluate(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return [b.left, b.top, b.width, b.height];
    });
    await page.mouse.click(r[0] + (x + 0.5) * r[2] / 640, r[1] + (y + 0.5) * r[3] / 200, { delay: 30 });
  };
  const capture = async (name, ...spots) => {
    await page.evaluate(() => window.__tap.take());
    for (const s of spots) {
      await click(s);
      await page.waitForTimeout(1000);
    }
    await page.waitForTimeout(name === 'jingle' ? 3000 : 1500);
    const [samples, rate] = await page.evaluate(() => [window.__tap.take(), window.__tap.rate]);
    if (!name) return;
    fs.writeFileSync(path.join(out, name + '.f32'), Buffer.from(new Float32Array(samples).buffer));
    fs.writeFileSync(path.join(out, name + '.rate'), String(rate));
  };
  await capture('beep', [55, 193], [40, 58]);
  await capture(null, [40, 188]);
  for (const s of [[436, 46], [144, 34], [300, 100]]) {
    await click(s);
    await page.waitForTimeout(1200);
  }
  await capture('sweep', [4, 4]);
  await capture('jingle', spot);
  await browser.close();
  server.close();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
