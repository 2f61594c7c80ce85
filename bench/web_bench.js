'use strict';
// web_bench.js PAGE RENDER_FLOOR: the page in the system's Chromium,
// headless, opened from disk. Prints, never judges:
// - the page opened -> its first preview drawn (median of fresh loads);
// - one change of a width list -> the picture in the preview canvas (median);
// - bandas_render (draw, BMP encode, RGBA preview) of the page's own module
//   in Chromium against the same entry points built natively, timed in the
//   same run by RENDER_FLOOR on the same pictures ("FRAGMENT MS" lines, the
//   fastest of its calls), in alternating rounds so that both meet the
//   machine alike. A page's clock ticks in 0.1 ms steps, so the module's
//   side is the fastest batch of calls divided by their number, never less
//   than the fastest single call natively would be: if anything, the ratio
//   is high.
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const browserTests = path.join(__dirname, '..', 'tests', 'web', 'browser', 'engines');
const { SetUpFailed, openTab, exitForStart } = require(path.join(browserTests, 'common'));
const chromium = require(path.join(browserTests, 'chromium'));

const [pageFile, floorFile] = process.argv.slice(2);

const LOADS = 9;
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
// reading one pixel back waits until the picture is in the canvas. The
// first change comes straight after opening, while the engine still runs its
// quick baseline code; the others after `warmUpMs` of changes, once it has
// compiled the hot functions optimised, as after a user's first few choices.
async function timeListChanges({ changes, warmUpMs }) {
  const list = document.getElementById('band1-width');
  const context = document.getElementById('preview').getContext('2d');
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
  const { instance } = await WebAssembly.instantiate(bytes, {});
  window.benchModule = instance.exports;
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
    if (wasm.bandas_read_bands(text.length) !== 0) return NaN;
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
  console.log(`bandas_render (draw, BMP encode, RGBA preview), fastest of ${ROUNDS} rounds: ` +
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

async function main() {
  const url = pathToFileURL(pageFile).href;
  if (!floorFile) throw new SetUpFailed('usage: web_bench.js PAGE RENDER_FLOOR');
  console.log(`page: ${pageFile}, ${fs.statSync(pageFile).size} bytes (at most 65536)`);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'bandas-bench-'));
  const browser = await chromium.start(work);
  const open = async (target) => (await openTab(browser, target)).page;
  try {
    console.log(`Chromium ${browser.version}, headless, software drawing (--disable-gpu)`);
    const firstPreviews = [];
    for (let i = 0; i < LOADS; i++) {
      const page = await open(url);
      firstPreviews.push(await page.evaluate(() => performance.getEntriesByName('bandas-first-preview')[0].startTime));
      await page.close();
    }
    console.log(`page opened from disk -> first preview drawn: median ${ms(median(firstPreviews))} ` +
                `over ${LOADS} fresh loads (first ${ms(firstPreviews[0])})`);

    const page = await open(url);
    const { first, times } = await page.evaluate(timeListChanges, { changes: CHANGES, warmUpMs: WARM_UP_MS });
    console.log(`one change of a width list -> picture in the preview canvas: median ${ms(median(times))} ` +
                `over ${CHANGES} changes (goal <= 4 ms); the first change after opening ${ms(first)}`);

    await compareRenders(page);
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => exitForStart(error, 'web_bench.js'));
