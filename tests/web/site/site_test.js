'use strict';
// site_test.js DIST VERSION CLI: the release's site (DIST/bandas-VERSION-site.zip,
// unpacked) served from a small server on 127.0.0.1, in the system's Chromium
// through puppeteer-core, started once for every case: at the host's root and
// under a path, the site is installable, works offline after one visit and
// takes the next release over by itself; and the release's one-file page
// (DIST/bandas-VERSION.html) from disk is the site's page without the site.
// Pictures are compared with what CLI (bandas-cli of the same tree) writes.
// Exit 0 passed, 1 failed (or SET-UP FAILED), 77 Chromium cannot start here.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { serveSite } = require('../../../web/site/serve');

const [dist, version, cli] = process.argv.slice(2);
const chromiumPath = process.env.BANDAS_CHROMIUM || '/usr/bin/chromium';
const SKIP = 77;
const LINK = '#10:C82850,12:2060A0,5:FFFFFF';
const LINK_BANDS = ['10:C82850', '12:2060A0', '5:FFFFFF'];
const NEXT_VERSION = `${version}-next`;
const NEXT_MARK = '<meta name="bandas-release" content="next">';
const WAIT_MS = 20000;

function setUpFailed(reason) {
  console.error(`SET-UP FAILED: ${reason}`);
  process.exit(1);
}

function skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(SKIP);
}

if (!cli) setUpFailed('usage: site_test.js DIST VERSION CLI');
const zipFile = path.join(dist, `bandas-${version}-site.zip`);
const pageFile = path.join(dist, `bandas-${version}.html`);
for (const file of [zipFile, pageFile]) {
  if (!fs.existsSync(file)) setUpFailed(`no ${file}: the release is not built (target bandas_native_dist)`);
}

let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (error) {
  setUpFailed('puppeteer-core is not installed in tests/web: `tools/dev setup` runs `npm ci` there');
}

const cliPicture = (bands) => execFileSync(cli, ['-o', '-', ...bands], { maxBuffer: 8 << 20 });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` until `done(value)` holds; fails with the last value seen.
async function waitFor(what, probe, done) {
  const until = Date.now() + WAIT_MS;
  let value;
  for (;;) {
    value = await probe();
    if (done(value)) return value;
    if (Date.now() > until) assert.fail(`${what}: still ${JSON.stringify(value)} after ${WAIT_MS / 1000} s`);
    await sleep(200);
  }
}

// The zip as a host gets it, and the next release made from it: another
// version in the worker, and a mark in the page to tell which one answered.
function unpack(work) {
  const current = path.join(work, 'current');
  execFileSync('unzip', ['-q', zipFile, '-d', current]);
  const site = path.join(current, 'bandas');
  const next = path.join(work, 'next');
  fs.cpSync(site, next, { recursive: true });
  const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  assert.ok(worker.includes(`'${version}'`), `sw.js holds the release's version ${version}`);
  fs.writeFileSync(path.join(next, 'sw.js'), worker.split(`'${version}'`).join(`'${NEXT_VERSION}'`));
  const page = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  fs.writeFileSync(path.join(next, 'index.html'), page.replace('</head>', `${NEXT_MARK}\n</head>`));
  return { site, next };
}

// The flags of ../browser/session.js.
function chromiumArgs() {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

// Resolves to the browser, or to the reason why this machine cannot start it.
async function startChromium(profile) {
  if (!fs.existsSync(chromiumPath)) return { cannot: `no Chromium at ${chromiumPath}` };
  try {
    return {
      browser: await puppeteer.launch({
        executablePath: chromiumPath, headless: true, userDataDir: profile, args: chromiumArgs(),
      }),
    };
  } catch (error) {
    const said = String(error.message).split('\n').map((line) => line.trim())
      .filter((line) => line !== '' && !/^TROUBLESHOOTING/.test(line)).slice(0, 8);
    return { cannot: `Chromium at ${chromiumPath} cannot start:\n  ${said.join('\n  ')}` };
  }
}

// Every console message, page error and failed request of a page.
function watch(page) {
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') {
      problems.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
}

async function firstPreview(page) {
  try {
    await page.waitForFunction(() => performance.getEntriesByName('bandas-first-preview').length > 0,
                               { timeout: WAIT_MS });
  } catch (error) {
    assert.fail(`${page.url()} drew no preview within ${WAIT_MS / 1000} s: ${error.message}`);
  }
}

// The page's worker state and caches, as the page sees them.
function workerState(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const controller = navigator.serviceWorker.controller;
    return {
      caches: await caches.keys(),
      controlled: controller !== null && registration !== undefined && controller === registration.active,
      waiting: Boolean(registration && registration.waiting),
      installing: Boolean(registration && registration.installing),
      nextRelease: document.querySelector('meta[name="bandas-release"]') !== null,
    };
  });
}

// What the page shows: the count, the rows in use, the note.
function shown(page) {
  return page.evaluate(() => {
    const list = document.getElementById('band-count');
    const count = Number(list.value);
    const bands = [];
    for (let k = 1; k <= count; k++) {
      const width = document.getElementById(`band${k}-width`).value;
      const colour = document.getElementById(`band${k}-color`).value.slice(1).toUpperCase();
      bands.push(`${width}:${colour}`);
    }
    return { bands, note: document.getElementById('note').hidden ? '' : document.getElementById('note').textContent };
  });
}

// The preview's pixels against the BMP's (bottom-up B,G,R rows), every one.
function previewDiffers(page, bmp) {
  return page.evaluate(({ bmpBase64 }) => {
    const bmp = Uint8Array.from(atob(bmpBase64), (c) => c.charCodeAt(0));
    const canvas = document.getElementById('preview');
    const { width, height } = canvas;
    const copy = document.createElement('canvas');
    copy.width = width;
    copy.height = height;
    const context = copy.getContext('2d', { willReadFrequently: true });
    context.drawImage(canvas, 0, 0);
    const seen = context.getImageData(0, 0, width, height).data;
    if (bmp.length !== 54 + width * height * 3) return `canvas ${width}x${height} for a BMP of ${bmp.length} bytes`;
    for (let y = 0; y < height; y++) {
      const bmpRow = 54 + (height - 1 - y) * width * 3;
      for (let x = 0; x < width; x++) {
        const b = bmpRow + x * 3;
        const p = (y * width + x) * 4;
        if (seen[p] !== bmp[b + 2] || seen[p + 1] !== bmp[b + 1] || seen[p + 2] !== bmp[b] || seen[p + 3] !== 255) {
          return `pixel (${x}, ${y}) is ${Array.from(seen.slice(p, p + 4))}`;
        }
      }
    }
    return '';
  }, { bmpBase64: bmp.toString('base64') });
}

// The file a click on "Crear" makes the browser save.
async function download(browserSession, folder, page) {
  const saved = new Promise((resolve, reject) => {
    let name = '';
    const begin = (event) => { name = event.suggestedFilename; };
    const progress = (event) => {
      if (event.state === 'inProgress') return;
      browserSession.off('Browser.downloadWillBegin', begin);
      browserSession.off('Browser.downloadProgress', progress);
      if (event.state !== 'completed') reject(new Error(`the download ended ${event.state}`));
      else resolve({ name, bytes: fs.readFileSync(path.join(folder, event.guid)) });
    };
    browserSession.on('Browser.downloadWillBegin', begin);
    browserSession.on('Browser.downloadProgress', progress);
  });
  await page.click('#create');
  return Promise.race([saved, sleep(WAIT_MS).then(() => assert.fail('"Crear" saved nothing'))]);
}

// Offline the way a phone is: the page's own network off, and the host gone.
async function goOffline(page, site) {
  site.reachable = false;
  await page.setOfflineMode(true);
}

// Every console error or warning and page error of the case running.
const problems = [];
const servers = [];

// Each served site is its own origin, so its worker and caches start empty.
function siteCases(base) {
  let site;
  let page;
  let cacheName;
  return {
    async [`installable at ${base}`]({ browser, work }) {
      site = await serveSite(work.site, { path: base });
      servers.push(site);
      page = await browser.newPage();
      watch(page);
      await page.goto(site.url);
      await firstPreview(page);
      const manifestUrl = await page.$eval('link[rel="manifest"]', (link) => link.href);
      const manifest = JSON.parse(fs.readFileSync(path.join(work.site, path.basename(new URL(manifestUrl).pathname)), 'utf8'));
      assert.equal(manifest.name, 'Bandas de colores');
      assert.ok(manifest.short_name && manifest.short_name.length <= 12, `a short name: ${manifest.short_name}`);
      assert.equal(manifest.lang, 'es');
      assert.equal(manifest.display, 'standalone');
      assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);
      assert.match(manifest.background_color, /^#[0-9a-f]{6}$/i);
      // Relative, so that the site is the same app wherever it is put.
      assert.equal(new URL(manifest.start_url, manifestUrl).href, site.url, 'start_url is the folder of the site');
      assert.equal(new URL(manifest.scope, manifestUrl).href, site.url, 'scope is the folder of the site');
      const purposes = manifest.icons.map((icon) => `${icon.sizes} ${icon.purpose || 'any'}`).sort();
      assert.deepEqual(purposes, ['192x192 any', '512x512 any', '512x512 maskable']);
      for (const icon of manifest.icons) {
        const src = new URL(icon.src, manifestUrl).href;
        const size = await page.evaluate(async (url) => {
          const image = new Image();
          image.src = url;
          await image.decode();
          return `${image.naturalWidth}x${image.naturalHeight}`;
        }, src);
        assert.equal(size, icon.sizes, `${icon.src} is as large as it says`);
      }
      const cdp = await page.createCDPSession();
      const errors = await waitFor('Chromium\'s installability errors',
        async () => (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, (e) => e.length === 0);
      assert.deepEqual(errors, []);
      await cdp.detach();
    },

    async [`offline after one visit at ${base}`]({ browser, browserSession, work, downloads }) {
      // One visit: the worker takes the page over without a reload.
      const state = await waitFor('the first visit', () => workerState(page), (s) => s.controlled && s.caches.length > 0);
      assert.equal(state.caches.length, 1, `one cache: ${state.caches}`);
      cacheName = state.caches[0];
      assert.ok(cacheName.includes(version), `the cache "${cacheName}" is named after the release ${version}`);
      const kept = await page.evaluate(async (name) =>
        (await (await caches.open(name)).keys()).map((request) => request.url), cacheName);
      // The browser keeps the worker itself.
      const files = fs.readdirSync(work.site).filter((file) => file !== 'sw.js').map((file) => site.url + file);
      assert.deepEqual(kept.sort(), [site.url, ...files].sort(), 'the cache holds every other file of the site');

      await goOffline(page, site);
      await page.reload();
      await firstPreview(page);
      assert.ok((await workerState(page)).controlled, 'offline, the worker answers the reload');

      const linked = await browser.newPage();
      watch(linked);
      await linked.setOfflineMode(true);
      await linked.goto(site.url + LINK);
      await firstPreview(linked);
      assert.deepEqual(await shown(linked), { bands: LINK_BANDS, note: '' }, 'offline, the link sets the bands');
      const expected = cliPicture(LINK_BANDS);
      assert.equal(await previewDiffers(linked, expected), '', 'offline, the preview is the picture');
      const made = await download(browserSession, downloads, linked);
      assert.equal(made.name, 'prueba.bmp');
      assert.ok(made.bytes.equals(expected), '"Crear" offline gives bandas-cli\'s bytes');
      await linked.close();
    },

    async [`next release takes over at ${base}`]({ work }) {
      site.root = work.next;
      site.reachable = true;
      await page.setOfflineMode(false);
      await page.reload();
      await firstPreview(page);
      const state = await waitFor('the next release after a reload', () => workerState(page),
        (s) => s.controlled && !s.waiting && !s.installing && s.caches.length === 1 && !s.caches.includes(cacheName));
      assert.ok(state.caches[0].includes(NEXT_VERSION), `the cache "${state.caches[0]}" is the next release's`);
      // Its files, from its cache.
      await goOffline(page, site);
      await page.reload();
      await firstPreview(page);
      assert.ok((await workerState(page)).nextRelease, 'offline, the next release\'s page answers');
      await page.close();
    },
  };
}

const cases = {
  ...siteCases('/'),
  ...siteCases('/tools/bandas/'),

  async 'the one-file page from disk is the site\'s page without the site'({ browser, work }) {
    const onePage = fs.readFileSync(pageFile, 'utf8');
    const sitePage = fs.readFileSync(path.join(work.site, 'index.html'), 'utf8');
    assert.ok(!/<link rel="manifest"|<meta name="theme-color"/.test(onePage), 'the one-file page links no manifest');
    assert.equal(sitePage.replace(/<link rel="manifest"[^>]*>\n|<meta name="theme-color"[^>]*>\n/g, ''), onePage,
                 'the site\'s index.html is the one-file page with the manifest\'s link and theme colour');
    const page = await browser.newPage();
    const messages = [];
    page.on('console', (message) => messages.push(`console ${message.type()}: ${message.text()}`));
    page.on('pageerror', (error) => messages.push(`page error: ${error.message}`));
    await page.evaluateOnNewDocument(() => {
      window.bandasRegistrations = 0;
      if (!('serviceWorker' in navigator)) return;
      const register = ServiceWorkerContainer.prototype.register;
      ServiceWorkerContainer.prototype.register = function (...args) {
        window.bandasRegistrations += 1;
        return register.apply(this, args);
      };
    });
    await page.goto(pathToFileURL(pageFile).href + LINK);
    await firstPreview(page);
    await sleep(500);
    assert.equal(await page.evaluate(() => window.bandasRegistrations), 0, 'from disk, no worker is registered');
    assert.deepEqual(messages, [], 'from disk, nothing on the console');
    await page.close();
  },
};

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'bandas-site-'));
  let browser;
  let failed = 0;
  let cannot = '';
  try {
    const unpacked = unpack(work);
    const downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    ({ browser, cannot } = await startChromium(path.join(work, 'profile')));
    if (!browser) return;
    console.log(`Chromium ${await browser.version()}`);
    const browserSession = await browser.target().createCDPSession();
    await browserSession.send('Browser.setDownloadBehavior',
                              { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
    for (const [name, run] of Object.entries(cases)) {
      problems.length = 0;
      try {
        await run({ browser, browserSession, work: unpacked, downloads });
        assert.deepEqual(problems, [], 'no console error or warning, no page error');
        console.log(`${name}: passed`);
      } catch (error) {
        failed += 1;
        console.log(`${name}: FAILED: ${error.message}`);
      }
    }
  } finally {
    for (const site of servers) await site.close();
    if (browser) await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
    if (cannot) skip(cannot);
  }
  process.exit(failed === 0 ? 0 : 1);
})().catch((error) => {
  console.error(`site_test.js: ${error.stack || error}`);
  process.exit(1);
});
