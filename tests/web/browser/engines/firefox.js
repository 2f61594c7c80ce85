'use strict';
// The system's Firefox ESR over WebDriver BiDi (no geckodriver), headless,
// in a fresh profile that saves downloads into the run's folder unasked.
const fs = require('node:fs');
const { CannotStart, folder } = require('./common');
const { launch } = require('./puppeteer');

const executablePath = process.env.BANDAS_FIREFOX || '/usr/bin/firefox-esr';

// The browser-wide settings this engine can only be started with: a pixel
// ratio as the user's preference sets it (an open page's can still be
// changed, as a move to another screen does).
const atStart = ['defaultFontSize', 'devicePixelRatio'];

async function start(work, settings = {}) {
  if (!fs.existsSync(executablePath)) throw new CannotStart(`no Firefox at ${executablePath}`);
  const downloadDir = folder(work, 'downloads');
  return launch({
    name: 'Firefox',
    options: {
      browser: 'firefox',
      executablePath,
      userDataDir: folder(work, 'profile'),
      extraPrefsFirefox: {
        'browser.download.dir': downloadDir,
        'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.helperApps.neverAsk.saveToDisk': 'image/bmp',
        // The page is in Spanish, written in the western script.
        ...(settings.defaultFontSize ? { 'font.size.variable.x-western': settings.defaultFontSize } : {}),
        ...(settings.devicePixelRatio ? { 'layout.css.devPixelsPerPx': String(settings.devicePixelRatio) } : {}),
      },
    },
    ratio: settings.devicePixelRatio || 1,
    features: ['devicePixelRatio', 'offline'],
    downloadDir,
    copyDir: folder(work, 'copies'),
    // Headless, the first tab never gets the document's focus, so typed
    // keys land beside it: work in another tab.
    async afterLaunch(browser) {
      const [first] = await browser.pages();
      await browser.newPage();
      if (first) await first.close();
    },
  });
}

module.exports = { start, atStart };
