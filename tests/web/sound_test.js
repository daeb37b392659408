// The page's speaker as a player hears it, in Debian's Chromium: what feeds
// the browser's output is tapped and measured. The option beep at the PC's
// level, the small speaker's sound by default and the bare wave by choice,
// the volume, each kept for the next visit beside (never in) the save; and
// the high-contrast switch, which the next board takes.
//   node sound_test.js SITE_DIR DATA_DIR
'use strict';
const path = require('path');
const { start } = require('./serve');
const { launchChromium } = require('./browser');
const harness = require('./harness');
const { check, finish } = harness;
const { readArchive } = require('./archive');
const { RECORD, framePictures, picturesOf, gameTab } = require('./game_tab');
const { tapOutput } = require('./audio_tap');

const buildDir = path.resolve(process.argv[2]);
const archive = readArchive(path.join(path.resolve(process.argv[3]), 'pelmorix.img'));
const pictures = picturesOf(archive, ['choose.lbm', 'option.lbm', 'clear.lbm', 'high.lbm']);
const SETTINGS = 'pelmorix-settings';

// The PC's option beep, 200 Hz for 200 ms through the small speaker at full
// volume, as its synth renders it (the desktop's test holds its host to the
// same figure): each host within 0.75 dB of it, so within 1.5 dB of each other.
const BEEP_DBFS = -18.9;
const HOSTS_APART_DB = 0.75;

// What a burst of sound in the samples measures: its length above a tenth of
// its peak, its RMS over its middle 150 ms in dBFS, and its steepest step.
function measure(samples, rate) {
  let peak = 0;
  for (const v of samples) peak = Math.max(peak, Math.abs(v));
  if (peak < 1e-4) return null;
  let first = -1, last = -1;
  for (let i = 0; i < samples.length; i++)
    if (Math.abs(samples[i]) >= peak / 10) {
      if (first < 0) first = i;
      last = i;
    }
  let sum = 0, step = 0;
  const from = first + Math.round(0.025 * rate), to = from + Math.round(0.15 * rate);
  for (let i = from; i < to; i++) sum += samples[i] * samples[i];
  for (let i = first + 1; i <= last; i++) step = Math.max(step, Math.abs(samples[i] - samples[i - 1]));
  return { ms: (last - first) * 1000 / rate, dbfs: 10 * Math.log10(sum / (to - from)), peak, step };
}

async function main() {
  const server = await start(buildDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchChromium(['--autoplay-policy=no-user-gesture-required']);
  const context = await browser.newContext({ viewport: { width: 960, height: 720 } });
  // A calendar whose first clear board comes out dim in the normal picture:
  // its dimmest lit cell stands 1.1:1 against the dark ones.
  await harness.fixCalendar(context, 1700000008);
  await context.addInitScript(framePictures, pictures);
  await context.addInitScript(tapOutput);
  let tab = await gameTab(context, url);

  // A beep from the options screen: the sounds switched off (silent) and on
  // again (a beep), or on from the defaults; what the output carried of it.
  async function beep(soundsOn) {
    if (soundsOn) {
      await tab.choose('sounds');
      await tab.page.waitForTimeout(400);
    }
    await tab.page.evaluate(() => window.__tap.take());
    await tab.choose('sounds');
    await tab.page.waitForTimeout(600);
    const [samples, rate] = await tab.page.evaluate(() => [window.__tap.take(), window.__tap.rate]);
    return measure(samples, rate);
  }
  const setVolume = (v) => tab.page.evaluate((value) => {
    const input = document.getElementById('volume');
    input.value = String(value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }, v);
  const setFiltered = (on) => tab.page.evaluate((want) => {
    const input = document.getElementById('speaker-filter');
    if (input.checked !== want) input.click();
  }, on);

  let full, raw;
  await harness.test('the option beep at the PC\'s level, through the small speaker', async () => {
    await tab.open();
    check(await tab.page.evaluate(() => document.getElementById('speaker-filter').checked), 'the filter is not on');
    check(await tab.page.evaluate(() => document.getElementById('volume').value) === '100', 'the volume is not 100');
    await tab.options();
    full = await beep(false);
    check(full, 'no beep was heard');
    check(Math.abs(full.dbfs - BEEP_DBFS) < HOSTS_APART_DB, `the beep measured ${full.dbfs.toFixed(2)} dBFS RMS`);
    // The sound's timing is the PC's: 200 ms, and the filter rings a little after.
    check(full.ms > 199 && full.ms < 212, `the beep lasted ${full.ms.toFixed(1)} ms`);
  });

  await harness.test('the bare square wave by choice: as loud, its edges sharp, exactly 200 ms', async () => {
    await setFiltered(false);
    raw = await beep(true);
    check(raw, 'no beep was heard');
    check(Math.abs(raw.dbfs - full.dbfs) < 0.6, `raw ${raw.dbfs.toFixed(2)} dBFS against ${full.dbfs.toFixed(2)}`);
    check(raw.step > 1.5 * full.step, `the raw edges (${raw.step.toFixed(3)}) are no sharper than the filtered (${full.step.toFixed(3)})`);
    check(Math.abs(raw.ms - 200) < 1.5, `the raw beep lasted ${raw.ms.toFixed(1)} ms`);
    await setFiltered(true);
  });

  await harness.test('volume 50 plays 6 dB softer, and still so at the next visit', async () => {
    await setVolume(50);
    const half = await beep(true);
    check(half, 'no beep was heard');
    check(Math.abs(half.dbfs - full.dbfs + 6.02) < 0.3, `volume 50: ${(half.dbfs - full.dbfs).toFixed(2)} dB`);
    await setFiltered(false);
    await tab.done();  // the sounds saved on
    const before = await tab.page.evaluate((k) => localStorage.getItem(k), RECORD);
    const kept = JSON.parse(await tab.page.evaluate((k) => localStorage.getItem(k), SETTINGS));
    check(kept.volume === 50 && kept.speaker === 'raw' && kept.contrast === 'normal', 'kept: ' + JSON.stringify(kept));
    // The save's record holds only the save.
    check(before === null || !/volume|speaker|contrast/.test(before), 'the settings went into the save record');

    await tab.page.close();
    tab = await gameTab(context, url);
    await tab.open();
    check(await tab.page.evaluate(() => document.getElementById('volume').value) === '50', 'the volume is not 50');
    check(!(await tab.page.evaluate(() => document.getElementById('speaker-filter').checked)), 'the filter is back on');
    await tab.options();
    // The save keeps the sounds on: the first click turns them off.
    const next = await beep(true);
    check(next, 'no beep was heard');
    check(Math.abs(next.dbfs - raw.dbfs + 6.02) < 0.3, `volume 50 at the next visit: ${(next.dbfs - raw.dbfs).toFixed(2)} dB`);
    check(next.step > 1.5 * full.step / 2, 'the raw wave was not kept');
    check(!tab.errors.length, tab.errors.join('; '));
  });

  await harness.test('high contrast: the next board\'s lit cells stand 3:1 against the dark ones', async () => {
    await tab.done();
    await tab.page.evaluate(() => document.getElementById('contrast').click());
    check(JSON.parse(await tab.page.evaluate((k) => localStorage.getItem(k), SETTINGS)).contrast === 'high',
      'the contrast was not kept');
    await tab.clearTable();
    await tab.click([300, 100]);
    await tab.waitFor('the board', async () => (await tab.match('high.lbm')) < 0.8);
    await tab.settled();
    const worst = await tab.page.evaluate(() => {
      const frame = pelmorix.frame();
      const linear = (v) => {
        const c = Math.floor(((v & 63) * 255 + 31) / 63) / 255;
        return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
      };
      const luminance = (i) => 0.2126 * linear(frame.colours[3 * i]) + 0.7152 * linear(frame.colours[3 * i + 1]) +
        0.0722 * linear(frame.colours[3 * i + 2]);
      const dark = luminance(0);
      let lowest = Infinity, lit = 0;
      for (const index of frame.pixels) {
        if (index < 16 || index > 240) continue;
        lit++;
        lowest = Math.min(lowest, (luminance(index) + 0.05) / (dark + 0.05));
      }
      return lit ? lowest : 0;
    });
    check(worst >= 3, `a lit cell stands only ${worst.toFixed(2)}:1 against the dark ones`);
    check(!tab.errors.length, tab.errors.join('; '));
  });

  await browser.close();
  server.close();
}

finish(main);
