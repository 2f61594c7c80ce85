'use strict';
// web_bench.js PAGE [NATIVE_RENDER_MS]: the page in the system's Chromium,
// headless, opened from disk. Prints, never judges:
// - the page opened -> its first preview drawn (median of fresh loads);
// - one change of a width list -> the picture in the preview canvas (median);
// - the module's render + encode in Chromium, and, given the same measured
//   natively in this run (NATIVE_RENDER_MS), the ratio of the two.
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const session = require(path.join(__dirname, '..', 'tests', 'web', 'browser', 'session'));

const [pageFile, nativeArg] = process.argv.slice(2);
if (!pageFile) session.setUpFailed('usage: web_bench.js PAGE [NATIVE_RENDER_MS]');

const LOADS = 9;
const CHANGES = 61;
const RENDERS = 31;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(2)} ms`;

// A user's choice in a list: input, then change, as the browser sends them;
// reading one pixel back waits until the picture is in the canvas.
function timeListChanges(changes) {
  const list = document.getElementById('band1-width');
  const context = document.getElementById('preview').getContext('2d');
  const times = [];
  for (let i = 0; i < changes; i++) {
    list.value = i % 2 ? '12' : '5';
    const start = performance.now();
    list.dispatchEvent(new Event('input', { bubbles: true }));
    list.dispatchEvent(new Event('change', { bubbles: true }));
    context.getImageData(0, 0, 1, 1);
    times.push(performance.now() - start);
  }
  return times;
}

// The page's own module, in an instance of the bench's, set to the road of
// the main event: bandas_render draws, encodes the BMP and fills the preview.
async function timeModuleRenders(renders) {
  const binary = atob(document.getElementById('bandas-module').textContent.trim());
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  const { instance } = await WebAssembly.instantiate(bytes, {});
  const wasm = instance.exports;
  wasm._initialize();
  wasm.bandas_set_count(4);
  wasm.bandas_set_band(2, 12, 0xc82850);
  for (let i = 0; i < 30; i++) wasm.bandas_render();
  const times = [];
  for (let i = 0; i < renders; i++) {
    const start = performance.now();
    wasm.bandas_render();
    times.push(performance.now() - start);
  }
  return times;
}

async function main() {
  const url = pathToFileURL(pageFile).href;
  console.log(`page: ${pageFile}, ${fs.statSync(pageFile).size} bytes (at most 65536)`);
  const browser = await session.start();
  try {
    console.log(`Chromium ${browser.version}, headless, software drawing (--disable-gpu)`);
    const firstPreviews = [];
    for (let i = 0; i < LOADS; i++) {
      const page = await browser.open(url);
      firstPreviews.push(await page.evaluate(() => performance.getEntriesByName('bandas-first-preview')[0].startTime));
      await page.close();
    }
    console.log(`page opened from disk -> first preview drawn: median ${ms(median(firstPreviews))} ` +
                `over ${LOADS} fresh loads (first ${ms(firstPreviews[0])})`);

    const page = await browser.open(url);
    const changes = await page.evaluate(timeListChanges, CHANGES);
    console.log(`one change of a width list -> picture in the preview canvas: median ${ms(median(changes))} ` +
                `over ${CHANGES} changes (goal <= 4 ms)`);

    const renders = await page.evaluate(timeModuleRenders, RENDERS);
    const inChromium = median(renders);
    console.log(`render + encode + preview pixels in the module, in Chromium: median ${ms(inChromium)} ` +
                `over ${RENDERS} runs`);
    const native = Number(nativeArg);
    if (nativeArg !== undefined && native > 0) {
      console.log(`the same natively: ${ms(native)}`);
      console.log(`module in Chromium / native = ${(inChromium / native).toFixed(2)} (goal <= 1.2)`);
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(`web_bench.js: ${error.stack || error}`);
  process.exit(1);
});
