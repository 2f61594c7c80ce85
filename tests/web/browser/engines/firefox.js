'use strict';
// The system's Firefox ESR over WebDriver BiDi (no geckodriver), headless,
// in a fresh profile that saves downloads into the run's folder unasked.
const fs = require('node:fs');
const { CannotStart, folder } = require('./common');
const { launch } = require('./puppeteer');

const executablePath = process.env.BANDAS_FIREFOX || '/usr/bin/firefox-esr';

async function start(work) {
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
      },
    },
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

module.exports = { start };
