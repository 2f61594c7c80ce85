'use strict';
// screenshot.js PAGE PNG [FRAGMENT]: the page opened from disk in headless
// Chromium, once its preview is drawn, as a PNG (tools/dev web).
const { pathToFileURL } = require('node:url');
const session = require('./session');

const [pageFile, pngFile, fragment = ''] = process.argv.slice(2);
if (!pngFile) session.setUpFailed('usage: screenshot.js PAGE PNG [FRAGMENT]');

(async () => {
  const browser = await session.start();
  try {
    const page = await browser.open(pathToFileURL(pageFile).href + fragment, { width: 1000, height: 680 });
    await page.screenshot({ path: pngFile });
    browser.assertClean();
  } finally {
    await browser.close();
  }
})().catch((error) => {
  console.error(`screenshot.js: ${error.stack || error}`);
  process.exit(1);
});
