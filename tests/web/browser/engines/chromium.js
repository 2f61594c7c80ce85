'use strict';
// The system's Chromium over CDP, headless, in a fresh profile.
const fs = require('node:fs');
const { CannotStart, folder } = require('./common');
const { own, equivalent, atStart, not } = require('./abilities');
const { launch } = require('./puppeteer');

const executablePath = process.env.BANDAS_CHROMIUM || '/usr/bin/chromium';

function args() {
  const list = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) list.push('--no-sandbox');
  return list;
}

// What Chromium can do, and how.
const abilities = {
  // The driver's emulation of a ratio leaves what the engine reports in
  // device pixels (ResizeObserver's device-pixel-content-box) at the real
  // one: a ratio is the browser's from its start, the page sized by its window.
  devicePixelRatio: atStart('--force-device-scale-factor'),
  defaultFontSize: own('for one page over CDP (Page.setFontSizes)'),
  newRatio: not('its emulated ratio sends the page no new resolution, and a real one is set only at its start'),
  devtools: own('CDP'),
  offline: own('CDP'),
  beforeLoad: own('CDP'),
  reload: own('CDP'),
  console: own('CDP'),
  withoutScript: own('script off over CDP'),
  withoutWebAssembly: own("a script before the page's own (CDP)"),
  media: own('media emulated over CDP'),
  colorScheme: own('media emulated over CDP'),
  pointer: equivalent(),
  partScreenshot: own('a clip of the screen over CDP'),
};

async function start(work, settings = {}) {
  const ratio = settings.devicePixelRatio || 1;
  if (!fs.existsSync(executablePath)) throw new CannotStart(`no Chromium at ${executablePath}`);
  const downloadDir = folder(work, 'downloads');
  return launch({
    name: 'Chromium',
    options: { browser: 'chrome', executablePath, userDataDir: folder(work, 'profile'),
               args: [...args(), `--force-device-scale-factor=${ratio}`] },
    abilities,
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

module.exports = { start, abilities };
