'use strict';
// web_bench.js PAGE RENDER_FLOOR: the page in the system's Chromium,
// headless, opened from disk. Prints, never judges:
// - the page opened -> its first preview drawn (median of fresh loads);
// - one change of a width list -> the picture in the preview canvas (median);
// - bandas_render (draw, BMP encode, RGBA preview) of the page's own module
//   in Chromium against the same entry points built natively, timed in the
//   same run by RENDER_FLOOR on the same pictures ("FRAGMENT MS" lines).
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const session = require(path.join(__dirname, '..', 'tests', 'web', 'browser', 'session'));

const [pageFile, floorFile] = process.argv.slice(2);
if (!floorFile) session.setUpFailed('usage: web_bench.js PAGE RENDER_FLOOR');

const LOADS = 9;
const CHANGES = 61;
const RENDERS = 40;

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

// The page's own module, in an instance of the bench's: the median of
// `renders` calls of bandas_render for each picture, after the same warm-up
// as the native floor's.
async function timeModuleRenders({ fragments, renders }) {
  const binary = atob(document.getElementById('bandas-module').textContent.trim());
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  const { instance } = await WebAssembly.instantiate(bytes, {});
  const wasm = instance.exports;
  wasm._initialize();
  const warmUp = 5;
  return fragments.map((fragment) => {
    const text = new TextEncoder().encode(fragment);
    new Uint8Array(wasm.memory.buffer, wasm.bandas_text_buffer(text.length), text.length).set(text);
    if (wasm.bandas_read_bands(text.length) !== 0) return NaN;
    const times = [];
    for (let i = 0; i < warmUp + renders; i++) {
      const start = performance.now();
      if (!wasm.bandas_render()) return NaN;
      if (i >= warmUp) times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    return times[times.length >> 1];
  });
}

// The native floor: "FRAGMENT MS" per picture.
function nativeRenders() {
  return execFileSync(floorFile, [String(RENDERS)], { encoding: 'utf8' })
    .trim()
    .split('\n')
    .map((line) => line.split(' '))
    .map(([fragment, milliseconds]) => ({ fragment, native: Number(milliseconds) }));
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

    const pictures = nativeRenders();
    const inChromium = await page.evaluate(timeModuleRenders,
                                           { fragments: pictures.map((p) => p.fragment), renders: RENDERS });
    console.log(`bandas_render (draw, BMP encode, RGBA preview), median of ${RENDERS}:`);
    let moduleTotal = 0;
    let nativeTotal = 0;
    pictures.forEach(({ fragment, native }, i) => {
      moduleTotal += inChromium[i];
      nativeTotal += native;
      console.log(`  ${ms(inChromium[i])} module in Chromium, ${ms(native)} native  ${fragment}`);
    });
    console.log(`module in Chromium / native = ${(moduleTotal / nativeTotal).toFixed(2)} ` +
                '(summed over the pictures; goal <= 1.2)');
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(`web_bench.js: ${error.stack || error}`);
  process.exit(1);
});
