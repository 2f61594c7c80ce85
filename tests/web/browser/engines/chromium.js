'use strict';
// The system's Chromium over CDP, headless, in a fresh profile.
const fs = require('node:fs');
const { CannotStart, folder } = require('./common');
const { launch } = require('./puppeteer');

const executablePath = process.env.BANDAS_CHROMIUM || '/usr/bin/chromium';

function args() {
  const list = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) list.push('--no-sandbox');
  return list;
}

// The font size is set per page over CDP. A pixel ratio only at the start
// (--force-device-scale-factor), with the page sized by its window: the
// driver's emulation of a ratio leaves what the engine reports in device
// pixels (ResizeObserver's device-pixel-content-box) at the real one.
const perPage = ['defaultFontSize'];
const atStart = ['devicePixelRatio'];

async function start(work, settings = {}) {
  const ratio = settings.devicePixelRatio || 1;
  if (!fs.existsSync(executablePath)) throw new CannotStart(`no Chromium at ${executablePath}`);
  const downloadDir = folder(work, 'downloads');
  return launch({
    name: 'Chromium',
    options: { browser: 'chrome', executablePath, userDataDir: folder(work, 'profile'),
               args: [...args(), `--force-device-scale-factor=${ratio}`] },
    features: ['cdp', 'offline'],
    ratio,
    byWindow: true,
    downloadDir,
    copyDir: folder(work, 'copies'),
    async afterLaunch(browser) {
      const session = await browser.target().createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloadDir });
    },
  });
}

module.exports = { start, perPage, atStart };
