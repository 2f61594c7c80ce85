'use strict';
// The system's Chromium driven by playwright-core (no browser of its own),
// headless, in a fresh profile, with every request that is not a local file
// refused and recorded, and every console error or warning and page error
// recorded: a page that works from disk needs none of them.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const chromiumPath = process.env.BANDAS_CHROMIUM || '/usr/bin/chromium';
const SKIP = 77;

function setUpFailed(reason) {
  console.error(`SET-UP FAILED: ${reason}`);
  process.exit(1);
}

function skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(SKIP);
}

function playwright() {
  try {
    return require('playwright-core');
  } catch (error) {
    return setUpFailed('playwright-core is not installed in tests/web: `tools/dev setup` runs `npm ci` there');
  }
}

const isLocal = (url) => /^(file|data|blob|about):/.test(url);

function chromiumArgs() {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

async function start() {
  if (!fs.existsSync(chromiumPath)) skip(`no Chromium at ${chromiumPath}`);
  const { chromium } = playwright();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bandas-chromium-'));
  const removeProfile = () => fs.rmSync(profile, { recursive: true, force: true });
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath,
      headless: true,
      args: chromiumArgs(),
      acceptDownloads: true,
    });
  } catch (error) {
    removeProfile();
    // Playwright's first line says little; its log says how the process ended.
    const said = String(error.message).replace(/\x1b\[[0-9;]*m/g, '').split('\n')
      .map((line) => line.trim())
      .filter((line) => line !== '' && !/<launching>|^Call log|^Browser logs/.test(line))
      .slice(0, 8);
    skip(`Chromium at ${chromiumPath} cannot start:\n  ${said.join('\n  ')}`);
  }
  const problems = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (isLocal(url)) return route.continue();
    problems.push(`network request refused: ${url}`);
    return route.abort();
  });
  const watch = (page) => {
    page.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warning') {
        problems.push(`console ${message.type()}: ${message.text()}`);
      }
    });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('request', (request) => {
      if (!isLocal(request.url())) problems.push(`network request: ${request.url()}`);
    });
  };
  return {
    version: context.browser() ? context.browser().version() : chromiumPath,
    // The page at `url`, once it has drawn its first preview.
    async open(url, viewport) {
      const page = await context.newPage();
      watch(page);
      if (viewport) await page.setViewportSize(viewport);
      await page.goto(url);
      await page.waitForFunction(() => performance.getEntriesByName('bandas-first-preview').length > 0);
      return page;
    },
    assertClean() {
      assert.deepEqual(problems, [], 'no network request, console error or page error');
    },
    async close() {
      await context.close();
      removeProfile();
    },
  };
}

module.exports = { start, setUpFailed, skip };
