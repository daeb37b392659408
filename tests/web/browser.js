// Debian's Chromium through playwright-core, which downloads no browser.
'use strict';
const { chromium } = require('playwright-core');

const quiet = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

function launchChromium(extraArgs = []) {
  // Playwright turns the sandbox off itself, which Chromium needs as root only.
  const chromiumSandbox = typeof process.getuid === 'function' && process.getuid() !== 0;
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: [...quiet, ...extraArgs],
    chromiumSandbox
  });
}

module.exports = { launchChromium };
