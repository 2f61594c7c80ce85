'use strict';
// The release's site (t.args.zip, DIST/bandas-VERSION-site.zip, unpacked as
// a host gets it), each case on a small server of its own on 127.0.0.1, so
// that each starts from an origin with no worker and no cache: at the host's
// root and under a path, the site is installable, works offline after one
// visit (an address with a query too) and takes the next release over by
// itself, also from a host that lets the browser keep its files; two copies
// on one host keep out of each other's way. And the release's
// one-file page (the runner's PAGE) from disk is the site's page without the
// site. Run by ../browser/run_cases.js in Chromium, whose DevTools protocol
// tells what keeps a site from installing; other engines skip them.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { SetUpFailed, delay } = require('../browser/engines/common');
const { previewDiffers } = require('../browser/pictures');
const { serveSite } = require('../../../web/site/serve');

const LINK = '#10:C82850,12:2060A0,5:FFFFFF';
const LINK_BANDS = ['10:C82850', '12:2060A0', '5:FFFFFF'];
const NEXT_MARK = '<meta name="bandas-release" content="next">';
const WAIT_MS = 20000;

// The release's version, from the zip's name.
function siteZip(t) {
  if (!t.can('devtools')) t.skip(`${t.engine}: the site's cases are Chromium's, whose DevTools protocol reports installability`);
  const zip = t.args.zip;
  const named = zip && /^bandas-(.+)-site\.zip$/.exec(path.basename(zip));
  if (!named || !fs.existsSync(zip)) {
    throw new SetUpFailed(`no site zip (--zip=DIST/bandas-VERSION-site.zip) at ${zip}: build the release (target bandas_native_dist)`);
  }
  return { zip, version: named[1] };
}

// The zip as a host gets it, and the next release made from it: another
// version in the worker, and a mark in the page to tell which one answered.
function unpack(t) {
  const { zip, version } = siteZip(t);
  execFileSync('unzip', ['-q', zip, '-d', path.join(t.work, 'current')]);
  const site = path.join(t.work, 'current', 'bandas');
  const next = path.join(t.work, 'next');
  const nextVersion = `${version}-next`;
  fs.cpSync(site, next, { recursive: true });
  const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  assert.ok(worker.includes(`'${version}'`), `sw.js holds the release's version ${version}`);
  fs.writeFileSync(path.join(next, 'sw.js'), worker.split(`'${version}'`).join(`'${nextVersion}'`));
  const page = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  fs.writeFileSync(path.join(next, 'index.html'), page.replace('</head>', `${NEXT_MARK}\n</head>`));
  return { site, next, version, nextVersion };
}

// Runs `use(host, release)` with the unpacked site served under `base`;
// `serving` goes to serveSite (e.g. { maxAge }).
async function withSite(t, base, use, serving = {}) {
  const release = unpack(t);
  const host = await serveSite(release.site, { ...serving, path: base });
  try {
    await use(host, release);
  } finally {
    await host.close();
  }
}

// Polls `probe` until `done(value)` holds; fails with the last value seen.
async function waitFor(what, probe, done) {
  const until = Date.now() + WAIT_MS;
  for (;;) {
    const value = await probe();
    if (done(value)) return value;
    if (Date.now() > until) assert.fail(`${what}: still ${JSON.stringify(value)} after ${WAIT_MS / 1000} s`);
    await delay(200);
  }
}

// The page's worker and caches, as the page sees them.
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

// The first visit: the worker takes the page over without a reload.
async function firstVisit(t, host, version) {
  const page = await t.openUrl(host.url);
  const state = await waitFor('the first visit', () => workerState(page), (s) => s.controlled && s.caches.length > 0);
  assert.equal(state.caches.length, 1, `one cache: ${state.caches}`);
  assert.ok(state.caches[0].includes(version), `the cache "${state.caches[0]}" is named after the release ${version}`);
  return { page, cacheName: state.caches[0] };
}

// Offline the way a phone is: the page's own network off, and the host gone.
async function goOffline(host, page) {
  host.reachable = false;
  await page.setOffline(true);
}

// The bands the page shows, and its note.
function shown(page) {
  return page.evaluate(() => {
    const count = Number(document.getElementById('band-count').value);
    const bands = [];
    for (let k = 1; k <= count; k++) {
      const width = document.getElementById(`band${k}-width`).value;
      const colour = document.getElementById(`band${k}-color`).value.slice(1).toUpperCase();
      bands.push(`${width}:${colour}`);
    }
    const note = document.getElementById('note');
    return { bands, note: note.hidden ? '' : note.textContent };
  });
}

async function installable(t, base) {
  await withSite(t, base, async (host, release) => {
    const page = await t.openUrl(host.url);
    const manifestUrl = await page.evaluate(() => document.querySelector('link[rel="manifest"]').href);
    const manifestFile = path.join(release.site, path.basename(new URL(manifestUrl).pathname));
    const manifest = JSON.parse(fs.readFileSync(manifestFile, 'utf8'));
    assert.equal(manifest.name, 'Bandas de colores');
    assert.ok(manifest.short_name && manifest.short_name.length <= 12, `a short name: ${manifest.short_name}`);
    assert.equal(manifest.lang, 'es');
    assert.equal(manifest.display, 'standalone');
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);
    assert.match(manifest.background_color, /^#[0-9a-f]{6}$/i);
    // Relative, so that the site is the same app wherever it is put.
    assert.equal(new URL(manifest.start_url, manifestUrl).href, host.url, 'start_url is the folder of the site');
    assert.equal(new URL(manifest.scope, manifestUrl).href, host.url, 'scope is the folder of the site');
    const purposes = manifest.icons.map((icon) => `${icon.sizes} ${icon.purpose || 'any'}`).sort();
    assert.deepEqual(purposes, ['192x192 any', '512x512 any', '512x512 maskable']);
    for (const icon of manifest.icons) {
      const size = await page.evaluate(async (url) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        return `${image.naturalWidth}x${image.naturalHeight}`;
      }, new URL(icon.src, manifestUrl).href);
      assert.equal(size, icon.sizes, `${icon.src} is as large as it says`);
    }
    const errors = await waitFor('Chromium\'s installability errors',
      async () => (await page.cdp('Page.getInstallabilityErrors')).installabilityErrors, (e) => e.length === 0);
    assert.deepEqual(errors, []);
  });
}

async function offlineAfterOneVisit(t, base) {
  await withSite(t, base, async (host, release) => {
    const { page, cacheName } = await firstVisit(t, host, release.version);
    const kept = await page.evaluate(async (name) =>
      (await (await caches.open(name)).keys()).map((request) => request.url), cacheName);
    // The browser keeps the worker itself.
    const files = fs.readdirSync(release.site).filter((file) => file !== 'sw.js').map((file) => host.url + file);
    assert.deepEqual(kept.sort(), [host.url, ...files].sort(), 'the cache holds every other file of the site');

    await goOffline(host, page);
    await page.reload();
    assert.ok((await workerState(page)).controlled, 'offline, the worker answers the reload');

    const linked = await t.openUrl(host.url + LINK, { offline: true });
    assert.deepEqual(await shown(linked), { bands: LINK_BANDS, note: '' }, 'offline, the link sets the bands');
    const expected = t.cli(LINK_BANDS);
    assert.equal(await previewDiffers(linked, expected), '', 'offline, the preview is the picture');
    const made = await linked.download(() => linked.click('#create'));
    assert.equal(made.name, 'prueba.bmp');
    assert.ok(made.bytes.equals(expected), '"Crear" offline gives bandas-cli\'s bytes');

    // A query from where the link was sent changes nothing.
    const queried = await t.openUrl(`${host.url}?from=mail&utm_source=x${LINK}`, { offline: true });
    assert.deepEqual(await shown(queried), { bands: LINK_BANDS, note: '' }, 'offline, an address with a query opens with the link\'s bands');
  });
}

// With `serving.maxAge`, the host lets the browser keep every file for that
// long: the next release's files must still come from the host.
async function nextReleaseTakesOver(t, base, serving = {}) {
  await withSite(t, base, async (host, release) => {
    const { page, cacheName } = await firstVisit(t, host, release.version);
    host.root = release.next;
    await page.reload();
    const state = await waitFor('the next release after a reload', () => workerState(page),
      (s) => s.controlled && !s.waiting && !s.installing && s.caches.length === 1 && !s.caches.includes(cacheName));
    assert.ok(state.caches[0].includes(release.nextVersion), `the cache "${state.caches[0]}" is the next release's`);
    // Its files, from its cache.
    await goOffline(host, page);
    await page.reload();
    assert.ok((await workerState(page)).nextRelease, 'offline, the next release\'s page answers');
  }, serving);
}

// The caches of the copy at `url` (a folder), by the worker's naming: the
// release and the copy's address.
const cachesOf = (state, url) => state.caches.filter((name) => name.endsWith(` ${url}`));

// Two copies of the site on one host, under /a/ and /b/: each keeps its own
// worker and cache, and the next release of one leaves the other working
// offline.
async function twoCopiesOnOneHost(t) {
  const release = unpack(t);
  const root = path.join(t.work, 'host');
  for (const copy of ['a', 'b']) fs.cpSync(release.site, path.join(root, copy), { recursive: true });
  const host = await serveSite(root, { path: '/' });
  try {
    const urls = { a: `${host.url}a/`, b: `${host.url}b/` };
    const pages = {};
    for (const copy of ['a', 'b']) {
      pages[copy] = await t.openUrl(urls[copy]);
      await waitFor(`the first visit of /${copy}/`, () => workerState(pages[copy]),
        (s) => s.controlled && cachesOf(s, urls[copy]).length === 1);
    }
    const before = await workerState(pages.a);
    const [cacheOfA] = cachesOf(before, urls.a);
    assert.equal(before.caches.length, 2, `a cache for each copy: ${before.caches}`);

    fs.cpSync(release.next, path.join(root, 'b'), { recursive: true });
    await pages.b.reload();
    const after = await waitFor('the next release of /b/', () => workerState(pages.b),
      (s) => s.controlled && !s.waiting && !s.installing && cachesOf(s, urls.b).length === 1 &&
             cachesOf(s, urls.b)[0].includes(release.nextVersion));
    assert.deepEqual(cachesOf(after, urls.a), [cacheOfA], 'the copy at /a/ keeps its cache');

    host.reachable = false;
    const a = await t.openUrl(urls.a + LINK, { offline: true });
    assert.deepEqual(await shown(a), { bands: LINK_BANDS, note: '' }, 'offline, /a/ opens with the link\'s bands');
    assert.ok(!(await workerState(a)).nextRelease, 'offline, /a/ is still its own release');
    const b = await t.openUrl(urls.b, { offline: true });
    assert.ok((await workerState(b)).nextRelease, 'offline, /b/ is its next release');
  } finally {
    await host.close();
  }
}

const cases = {};
for (const base of ['/', '/tools/bandas/']) {
  cases[`installable at ${base}`] = (t) => installable(t, base);
  cases[`offline after one visit at ${base}`] = (t) => offlineAfterOneVisit(t, base);
  cases[`next release takes over at ${base}`] = (t) => nextReleaseTakesOver(t, base);
}
cases['next release takes over from a host that lets the browser keep files a year'] =
  (t) => nextReleaseTakesOver(t, '/', { maxAge: 365 * 24 * 3600 });
cases['two copies on one host each work offline after one updates'] = twoCopiesOnOneHost;

// Counts the page's calls to register a worker.
function countRegistrations() {
  window.bandasRegistrations = 0;
  if (!('serviceWorker' in navigator)) return;
  const register = ServiceWorkerContainer.prototype.register;
  ServiceWorkerContainer.prototype.register = function countedRegister(...args) {
    window.bandasRegistrations += 1;
    return register.apply(this, args);
  };
}

cases['the one-file page from disk is the site\'s page without the site'] = async (t) => {
  const { site } = unpack(t);
  const onePage = fs.readFileSync(t.pageFile, 'utf8');
  const sitePage = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  assert.ok(!/<link rel="manifest"|<meta name="theme-color"/.test(onePage), 'the one-file page links no manifest');
  assert.equal(sitePage.replace(/<link rel="manifest"[^>]*>\n|<meta name="theme-color"[^>]*>\n/g, ''), onePage,
               'the site\'s index.html is the one-file page with the manifest\'s link and theme colour');
  const page = await t.open(LINK, { beforeLoad: countRegistrations });
  await delay(500);
  assert.equal(await page.evaluate(() => window.bandasRegistrations), 0, 'from disk, no worker is registered');
  assert.deepEqual(page.consoleMessages(), [], 'from disk, nothing on the console');
};

module.exports = cases;
