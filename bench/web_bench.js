'use strict';
// web_bench.js PAGE RENDER_FLOOR: the page in the system's Chromium,
// headless, opened from disk, all in one run of the browser. Prints, never
// judges:
// - the page opened -> its fitted preview drawn, against two floors: a bare
//   page of the same size that draws one 1200 x 900 putImageData as it
//   loads, and the page's own markup (the page itself with its script
//   swapped for one putImageData of the fitted view's size, the policy's
//   script hash made to match): what its markup, style and module text cost
//   before any of its script runs. Loads of the three alternate, each in a
//   fresh browser context, so that all meet the machine alike; and how often
//   the preview was there by the first paint;
// - one change of a width list -> the fitted view drawn (median);
// - bandas_render (draw, BMP encode) of the page's own module
//   in Chromium against the same entry points built natively, timed in the
//   same run by RENDER_FLOOR on the same pictures ("FRAGMENT MS" lines, the
//   fastest of its calls), in alternating rounds. A page's clock ticks in
//   0.1 ms steps, so the module's side is the fastest batch of calls divided
//   by their number, never less than the fastest single call natively would
//   be: if anything, the ratio is high.
const { execFileSync } = require('node:child_process');
const { cspHash } = require('../web/page/csp-hash');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const [pageFile, floorFile] = process.argv.slice(2);
if (!floorFile) {
  console.error('usage: web_bench.js PAGE RENDER_FLOOR');
  process.exit(2);
}

function puppeteer() {
  try {
    return require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'puppeteer-core'));
  } catch (error) {
    console.error('SET-UP FAILED: puppeteer-core is not installed in tests/web (npm ci --ignore-scripts there)');
    return process.exit(1);
  }
}

const chromiumPath = process.env.BANDAS_CHROMIUM || '/usr/bin/chromium';
const VIEWPORT = { width: 1280, height: 800, deviceScaleFactor: 1 };

const LOADS = 15;
const CHANGES = 61;
const ROUNDS = 25;
const FLOOR_CALLS = 5;
const BATCHES = 3;
const BATCH_CALLS = 10;
const WARM_UP_MS = 500;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(2)} ms`;

// A user's choice in a list: input, then change, as the browser sends them;
// reading one pixel back waits until the fitted view is drawn. The
// first change comes straight after opening, while the engine still runs its
// quick baseline code; the others after `warmUpMs` of changes, once it has
// compiled the hot functions optimised, as after a user's first few choices.
async function timeListChanges({ changes, warmUpMs }) {
  const list = document.getElementById('band1-width');
  const context = document.getElementById('preview-fit').getContext('2d');
  let next = 0;
  const change = () => {
    list.value = next++ % 2 ? '12' : '5';
    const start = performance.now();
    list.dispatchEvent(new Event('input', { bubbles: true }));
    list.dispatchEvent(new Event('change', { bubbles: true }));
    context.getImageData(0, 0, 1, 1);
    return performance.now() - start;
  };
  const first = change();
  const until = performance.now() + warmUpMs;
  while (performance.now() < until) {
    change();
    await new Promise((resolve) => setTimeout(resolve));
  }
  const times = [];
  for (let i = 0; i < changes; i++) times.push(change());
  return { first, times };
}

// The page's own module in an instance of the bench's, warmed up until the
// engine has compiled the hot functions optimised (a page gets there after
// its first few redraws).
async function loadModule(warmUpMs) {
  const binary = atob(document.getElementById('bandas-module').textContent.trim());
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  window.benchModule = new WebAssembly.Instance(new WebAssembly.Module(bytes), {}).exports;
  window.benchModule._initialize();
  const until = performance.now() + warmUpMs;
  while (performance.now() < until) window.benchModule.bandas_render();
}

// Per picture, the fastest batch's time per call.
function timeModuleRenders({ fragments, batches, calls }) {
  const wasm = window.benchModule;
  return fragments.map((fragment) => {
    const text = new TextEncoder().encode(fragment);
    new Uint8Array(wasm.memory.buffer, wasm.bandas_text_buffer(text.length), text.length).set(text);
    if (wasm.bandas_open_link(text.length) !== 0) return NaN;
    let fastest = Infinity;
    for (let batch = 0; batch < batches; batch++) {
      const start = performance.now();
      for (let call = 0; call < calls; call++) if (!wasm.bandas_render()) return NaN;
      fastest = Math.min(fastest, (performance.now() - start) / calls);
    }
    return fastest;
  });
}

// The native floor: "FRAGMENT MS" per picture.
function nativeRenders() {
  return execFileSync(floorFile, [String(FLOOR_CALLS)], { encoding: 'utf8' })
    .trim()
    .split('\n')
    .map((line) => line.split(' '))
    .map(([fragment, milliseconds]) => ({ fragment, native: Number(milliseconds) }));
}

async function compareRenders(page) {
  await page.evaluate(loadModule, WARM_UP_MS);
  const fastest = new Map();
  for (let round = 0; round < ROUNDS; round++) {
    const natives = nativeRenders();
    const modules = await page.evaluate(timeModuleRenders, {
      fragments: natives.map((p) => p.fragment), batches: BATCHES, calls: BATCH_CALLS });
    natives.forEach(({ fragment, native }, i) => {
      const best = fastest.get(fragment) || { module: Infinity, native: Infinity };
      fastest.set(fragment, { module: Math.min(best.module, modules[i]), native: Math.min(best.native, native) });
    });
  }
  console.log(`bandas_render (draw, BMP encode), fastest of ${ROUNDS} rounds: ` +
              `natively of ${FLOOR_CALLS} calls, in Chromium of ${BATCHES} batches of ${BATCH_CALLS} calls`);
  let moduleTotal = 0;
  let nativeTotal = 0;
  for (const [fragment, { module, native }] of fastest) {
    moduleTotal += module;
    nativeTotal += native;
    console.log(`  ${module.toFixed(3)} ms module in Chromium, ${native.toFixed(3)} ms native  ${fragment}`);
  }
  console.log(`module in Chromium / native = ${(moduleTotal / nativeTotal).toFixed(2)} ` +
              '(summed over the pictures; goal <= 1.2)');
}

// A page of the same size as `page` that draws one 1200 x 900 picture with
// putImageData as it loads, from a script after an inert block that makes up
// the size, as the page's script comes after its module: what any page
// showing that picture must at least do.
function writeFloorPage(page, dir) {
  const head = '<!doctype html><html lang="es"><head><meta charset="utf-8"><title>suelo</title>' +
    '<style>canvas { width: 100%; height: auto; }</style></head><body><canvas id="c" width="1200" height="900"></canvas>' +
    '<script type="application/octet-stream">';
  const tail = '</script><script>const c = document.getElementById("c"); const image = new ImageData(1200, 900);' +
    'new Uint32Array(image.data.buffer).fill(0xff808080); c.getContext("2d").putImageData(image, 0, 0);' +
    'performance.mark("floor-drawn");</script></body></html>';
  const size = fs.statSync(page).size;
  const file = path.join(dir, 'floor.html');
  fs.writeFileSync(file, head + 'A'.repeat(Math.max(0, size - head.length - tail.length)) + tail);
  return file;
}

// The fitted view's size in device pixels, filled grey with one putImageData.
const OWN_MARKUP_SCRIPT = '\n(() => {\n' +
  '  const canvas = document.getElementById("preview-fit");\n' +
  '  const box = canvas.getBoundingClientRect();\n' +
  '  const edge = (at) => Math.round(at * devicePixelRatio);\n' +
  '  canvas.width = edge(box.right) - edge(box.left);\n' +
  '  canvas.height = edge(box.bottom) - edge(box.top);\n' +
  '  const image = new ImageData(canvas.width, canvas.height);\n' +
  '  new Uint32Array(image.data.buffer).fill(0xff808080);\n' +
  '  canvas.getContext("2d").putImageData(image, 0, 0);\n' +
  '  performance.mark("floor-drawn");\n' +
  '})();\n';

// The page with OWN_MARKUP_SCRIPT for its own script (the one <script>
// without a type), allowed by its hash in place of the page's.
function writeOwnMarkupFloor(page, dir) {
  const html = fs.readFileSync(page, 'utf8');
  const script = /<script>([^]*?)<\/script>/.exec(html);
  if (!script) throw new Error(`${page} has no script of its own`);
  if (!html.includes(cspHash(script[1]))) throw new Error(`${page}: its policy holds no hash of its script`);
  const floor = html.replace(script[0], () => `<script>${OWN_MARKUP_SCRIPT}</script>`)
    .replace(cspHash(script[1]), cspHash(OWN_MARKUP_SCRIPT));
  const file = path.join(dir, 'own-markup-floor.html');
  fs.writeFileSync(file, floor);
  return file;
}

// One load in a context of its own: when the mark was set, and whether the
// first paint came after it.
async function timeLoad(browser, url, mark) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport(VIEWPORT);
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction((name) => performance.getEntriesByName(name).length > 0 &&
                                         performance.getEntriesByName('first-paint').length > 0, {}, mark);
    return await page.evaluate((name) => ({
      drawn: performance.getEntriesByName(name)[0].startTime,
      painted: performance.getEntriesByName('first-paint')[0].startTime,
    }), mark);
  } finally {
    await context.close();
  }
}

async function main() {
  const url = pathToFileURL(pageFile).href;
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'bandas-web-bench-'));
  const floorUrl = pathToFileURL(writeFloorPage(pageFile, work)).href;
  const ownUrl = pathToFileURL(writeOwnMarkupFloor(pageFile, work)).href;
  console.log(`page: ${pageFile}, ${fs.statSync(pageFile).size} bytes (at most 65536)`);
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer().launch({ executablePath: chromiumPath, headless: true, args,
                                         userDataDir: path.join(work, 'profile') });
  } catch (error) {
    console.log(`SKIPPED: Chromium at ${chromiumPath} cannot start: ${String(error.message).split('\n')[0]}`);
    fs.rmSync(work, { recursive: true, force: true });
    process.exit(77);
  }
  try {
    console.log(`Chromium ${await browser.version()}, headless, software drawing (--disable-gpu)`);
    const pageLoads = [];
    const floorLoads = [];
    const ownLoads = [];
    for (let i = 0; i < LOADS; i++) {
      floorLoads.push(await timeLoad(browser, floorUrl, 'floor-drawn'));
      ownLoads.push(await timeLoad(browser, ownUrl, 'floor-drawn'));
      pageLoads.push(await timeLoad(browser, url, 'bandas-first-preview'));
    }
    const drawn = (loads) => ms(median(loads.map((load) => load.drawn)));
    const beforePaint = pageLoads.filter((load) => load.drawn <= load.painted).length;
    console.log(`page opened from disk -> fitted preview drawn: median ${drawn(pageLoads)}; the bare floor ` +
                `(same size, one 1200 x 900 putImageData) ${drawn(floorLoads)}; the own-markup floor (the page, ` +
                `its script one putImageData of the fitted size) ${drawn(ownLoads)}; ${LOADS} fresh loads of each, alternating`);
    // Each load against the floors' loads just before it: the machine's
    // slower and faster moments fall on both sides of one ratio.
    const against = (floor) => median(pageLoads.map((load, i) => load.drawn / floor[i].drawn)).toFixed(2);
    console.log(`first preview / own-markup floor = ${against(ownLoads)} (goal <= 1.1); ` +
                `/ bare floor = ${against(floorLoads)}; the medians of ${LOADS} triples`);
    console.log(`the preview was drawn by the first paint in ${beforePaint} of ${LOADS} loads`);

    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(VIEWPORT);
    await page.goto(url, { waitUntil: 'load' });
    const { first, times } = await page.evaluate(timeListChanges, { changes: CHANGES, warmUpMs: WARM_UP_MS });
    console.log(`one change of a width list -> fitted view drawn: median ${ms(median(times))} ` +
                `over ${CHANGES} changes (goal <= 2 ms); the first change after opening ${ms(first)}`);

    await compareRenders(page);
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`web_bench.js: ${error.stack || error}`);
  process.exit(1);
});
