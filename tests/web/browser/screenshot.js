'use strict';
// screenshot.js PAGE PNG [FRAGMENT]: the page opened from disk in headless
// Chromium, once its preview is drawn, as a PNG (tools/dev web).
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { SetUpFailed, openTab, exitForStart } = require('./engines/common');
const chromium = require('./engines/chromium');

const [pageFile, pngFile, fragment = ''] = process.argv.slice(2);

(async () => {
  if (!pngFile) throw new SetUpFailed('usage: screenshot.js PAGE PNG [FRAGMENT]');
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'bandas-screenshot-'));
  try {
    const engine = await chromium.start(work);
    try {
      const { raw } = await openTab(engine, pathToFileURL(pageFile).href + fragment, { width: 1000, height: 680 });
      fs.writeFileSync(pngFile, await raw.screenshotPng());
      if (engine.problems.length) throw new Error(`the page met:\n  ${engine.problems.join('\n  ')}`);
    } finally {
      await engine.close();
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
})().catch((error) => exitForStart(error, 'screenshot.js'));
