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

// Both browser-wide settings the cases ask for are set per page over CDP.
const perPage = ['defaultFontSize', 'devicePixelRatio'];

async function start(work) {
  if (!fs.existsSync(executablePath)) throw new CannotStart(`no Chromium at ${executablePath}`);
  const downloadDir = folder(work, 'downloads');
  return launch({
    name: 'Chromium',
    options: { browser: 'chrome', executablePath, userDataDir: folder(work, 'profile'), args: args() },
    features: ['devicePixelRatio', 'cdp', 'offline'],
    downloadDir,
    copyDir: folder(work, 'copies'),
    async afterLaunch(browser) {
      const session = await browser.target().createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloadDir });
    },
  });
}

module.exports = { start, perPage };
