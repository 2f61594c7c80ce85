'use strict';
// The system's Firefox ESR over WebDriver BiDi (no geckodriver), headless,
// in a fresh profile that saves downloads into the run's folder unasked.
const fs = require('node:fs');
const { CannotStart, folder } = require('./common');
const { own, equivalent, atStart, not } = require('./abilities');
const { launch } = require('./puppeteer');

const executablePath = process.env.BANDAS_FIREFOX || '/usr/bin/firefox-esr';

// What Firefox can do, and how.
const abilities = {
  // Kept to the ratios its users meet most.
  devicePixelRatio: atStart('the preference layout.css.devPixelsPerPx', {
    only: [1, 1.25, 2], why: 'Firefox is played at 1, 1.25 and 2 (its preference layout.css.devPixelsPerPx)' }),
  // The page is in Spanish, written in the western script.
  defaultFontSize: atStart('the preference font.size.variable.x-western'),
  // As a move to another screen does.
  newRatio: own("the viewport's pixel ratio over WebDriver BiDi"),
  devtools: not('it is driven over WebDriver BiDi, which is no DevTools protocol'),
  offline: own('WebDriver BiDi'),
  beforeLoad: own('a BiDi preload script'),
  reload: own('WebDriver BiDi'),
  console: own('WebDriver BiDi'),
  withoutScript: equivalent(),
  withoutWebAssembly: own("a script before the page's own (a BiDi preload script)"),
  media: equivalent(),
  colorScheme: equivalent(),
  pointer: equivalent(),
  partScreenshot: equivalent(),
};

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
        ...(settings.defaultFontSize ? { 'font.size.variable.x-western': settings.defaultFontSize } : {}),
        ...(settings.devicePixelRatio ? { 'layout.css.devPixelsPerPx': String(settings.devicePixelRatio) } : {}),
      },
    },
    ratio: settings.devicePixelRatio || 1,
    abilities,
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

module.exports = { start, abilities };
