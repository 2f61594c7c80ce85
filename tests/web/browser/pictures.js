'use strict';
// The picture as the tests compare it: bandas-cli's BMP file against what a
// page or the module shows, read back in the page and from the screen, for
// the cases of every file and for the module's own tests.
const assert = require('node:assert/strict');
const PICTURE_WIDTH = 1200;
const PICTURE_HEIGHT = 900;
const PIXELS_AT = 54;
const ROW_BYTES = PICTURE_WIDTH * 3;

// The BMP's row `y` counted from the top (rows are stored bottom-up, B,G,R).
function rowStart(y) {
  return PIXELS_AT + (PICTURE_HEIGHT - 1 - y) * ROW_BYTES;
}

// The first pixel of `rgba` (R,G,B,A rows from the top, 1200 x 900) that is
// not the BMP's, opaque; '' when every one is.
function pixelsDiffer(bmp, rgba) {
  for (let y = 0; y < PICTURE_HEIGHT; y++) {
    const row = rowStart(y);
    for (let x = 0; x < PICTURE_WIDTH; x++) {
      const b = row + x * 3;
      const p = (y * PICTURE_WIDTH + x) * 4;
      if (rgba[p] !== bmp[b + 2] || rgba[p + 1] !== bmp[b + 1] || rgba[p + 2] !== bmp[b] || rgba[p + 3] !== 255) {
        return `pixel (${x}, ${y}) is ${Array.from(rgba.slice(p, p + 4))}, the picture's is ${[bmp[b + 2], bmp[b + 1], bmp[b]]}`;
      }
    }
  }
  return '';
}

// The BMP's row `y` from the top, one colour: that of its first pixel.
const rowColour = (bmp, y) => {
  const at = rowStart(y);
  return [bmp[at + 2], bmp[at + 1], bmp[at]];
};

// Thin rows and a 1-px white row closing each repetition of 14: what any
// scaling by the engine turns into a moiré.
const FINE = ['2:000000', '3:FFFFFF', '2:C82850', '5:2060A0', '2:00FF00'];

// The picture's rows (each one colour) fitted into `height` rows by area:
// each row the average of the picture rows it covers, weighted by how much
// of each it covers, in floating point.
function areaAverage(bmp, height) {
  const rows = [];
  for (let y = 0; y < height; y++) {
    const top = (y * PICTURE_HEIGHT) / height;
    const bottom = ((y + 1) * PICTURE_HEIGHT) / height;
    const sum = [0, 0, 0];
    for (let row = Math.floor(top); row < Math.min(PICTURE_HEIGHT, Math.ceil(bottom)); row++) {
      const weight = Math.min(bottom, row + 1) - Math.max(top, row);
      rowColour(bmp, row).forEach((value, c) => { sum[c] += value * weight; });
    }
    rows.push(sum.map((value) => value / (bottom - top)));
  }
  return rows;
}

// The preview's pixels, read in the page through a copy (reading the page's
// own canvas again and again makes Chromium warn on the console), base64.
// Where the page has a 100 % view, the exact picture is there while it is on.
async function readPreview() {
  const zoom = document.getElementById('zoom');
  if (zoom && zoom.getAttribute('aria-pressed') !== 'true') {
    zoom.click();
    await new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
  }
  const canvas = document.getElementById('preview');
  const { width, height } = canvas;
  const copy = document.createElement('canvas');
  copy.width = width;
  copy.height = height;
  const context = copy.getContext('2d', { willReadFrequently: true });
  context.drawImage(canvas, 0, 0);
  const seen = context.getImageData(0, 0, width, height).data;
  let text = '';
  for (let at = 0; at < seen.length; at += 0x8000) {
    text += String.fromCharCode.apply(null, seen.subarray(at, at + 0x8000));
  }
  return { width, height, pixels: btoa(text) };
}

// The page's preview against the BMP, every pixel: '' when they agree.
async function previewDiffers(page, bmp) {
  const { width, height, pixels } = await page.evaluate(readPreview);
  if (width !== PICTURE_WIDTH || height !== PICTURE_HEIGHT) return `canvas ${width}x${height}`;
  return pixelsDiffer(bmp, Buffer.from(pixels, 'base64'));
}

// Where a canvas lies on the screen, in device pixels: its edges as engines
// snap them (each to the nearest device pixel), the size the engine reports
// in device pixels where it does (which may round a tie the other way; under
// a driver's emulated ratio it keeps the real one), its drawing buffer, and
// the part of it that shows (inside its scrolling box and the window).
function canvasOnScreen(page, id) {
  return page.evaluate(async (id) => {
    const canvas = document.getElementById(id);
    const ratio = devicePixelRatio;
    const edge = (at) => Math.round(at * ratio);
    const box = canvas.getBoundingClientRect();
    let shown = { top: 0, bottom: innerHeight, left: 0, right: innerWidth };
    for (let parent = canvas.parentElement; parent; parent = parent.parentElement) {
      if (getComputedStyle(parent).overflowY === 'visible') continue;
      const clip = parent.getBoundingClientRect();
      // Scroll bars that take no room (GTK's) are drawn over the content's edge.
      const over = parent.offsetHeight - parent.clientHeight - 2 * parent.clientTop === 0 ? 12 : 0;
      shown = { top: Math.max(shown.top, clip.top + parent.clientTop), left: Math.max(shown.left, clip.left + parent.clientLeft),
                bottom: Math.min(shown.bottom, clip.top + parent.clientTop + parent.clientHeight - over),
                right: Math.min(shown.right, clip.left + parent.clientLeft + parent.clientWidth - over) };
    }
    const left = edge(box.left);
    const top = edge(box.top);
    const size = [edge(box.right) - left, edge(box.bottom) - top];
    const reports = typeof ResizeObserverEntry === 'function' && 'devicePixelContentBoxSize' in ResizeObserverEntry.prototype;
    const reported = reports ? await new Promise((done) => {
      const observer = new ResizeObserver(([entry]) => {
        observer.disconnect();
        const [device] = entry.devicePixelContentBoxSize;
        done([device.inlineSize, device.blockSize]);
      });
      observer.observe(canvas, { box: 'device-pixel-content-box' });
    }) : size;
    return {
      ratio, viewport: innerWidth, left, top, css: [box.width, box.height],
      size, reported,
      buffer: [canvas.width, canvas.height],
      shown: { top: Math.max(top, edge(shown.top)), bottom: Math.min(top + size[1], edge(shown.bottom)),
               left: Math.max(left, edge(shown.left)), right: Math.min(left + size[0], edge(shown.right)) },
    };
  }, id);
}

// Columns of the screen at three places across the shown part of a canvas,
// from a device row above it to one below, and how each device row of the
// canvas differs from `expected` (its colour per row from the canvas's top),
// the largest channel difference across the columns. The canvas may land a
// device row up or down from its place; the best of those is taken.
async function rowsOnScreen(page, where, expected) {
  const { shown } = where;
  const from = shown.top - 1;
  const xs = [0.2, 0.5, 0.8].map((f) => shown.left + Math.floor((shown.right - shown.left) * f));
  const columns = await page.screenshotOf(xs.map((x) => ({ x, y: from, width: 1, height: shown.bottom - shown.top + 2 })));
  let best = null;
  for (const shift of [-1, 0, 1]) {
    const errors = [];
    for (let y = shown.top; y < shown.bottom; y++) {
      const colour = expected[y - where.top];
      const at = y + shift - from;
      // A row past those the view was drawn with is as wrong as can be.
      errors.push(!colour ? 255 : Math.max(...columns.map((column) => (at < 0 || at >= column.height ? 255
        : Math.max(...colour.map((value, c) => Math.abs(column.data[at * 4 + c] - value)))))));
    }
    const worst = Math.max(...errors);
    const mean = errors.reduce((a, b) => a + b, 0) / errors.length;
    if (!best || mean < best.mean) best = { worst, mean, row: errors.indexOf(worst), shift, rows: errors.length };
  }
  return best;
}

// The fitted view on screen against the picture box-filtered to its height
// in device pixels; its drawing buffer is its size on screen (as snapped or
// as the engine reports it: the screenshot tells whether the engine scales
// it), 4:3 within one device pixel.
async function fittedOnScreen(t, page, bands) {
  const where = await canvasOnScreen(page, 'preview-fit');
  const [width, height] = where.buffer;
  const at = `${where.viewport} px wide at ratio ${where.ratio} (${width} x ${height} device px)`;
  assert.ok([where.size, where.reported].some((size) => size.join() === where.buffer.join()),
            `${at}: the drawing buffer is the canvas's device pixels (${where.size.join(' x ')} snapped, ` +
            `${where.reported.join(' x ')} reported)`);
  assert.ok(Math.abs(width * 3 - height * 4) <= 4, `${at}: 4:3 within one device pixel`);
  const seen = await rowsOnScreen(page, where, areaAverage(t.cli(bands), height));
  return { ...seen, at };
}

// The 100 % view: 1200 x 900 device pixels, and every device row of it that
// shows is the picture's own row.
async function fullOnScreen(t, page, bands) {
  const where = await canvasOnScreen(page, 'preview');
  const at = `${where.viewport} px wide at ratio ${where.ratio}`;
  const picture = `${PICTURE_WIDTH},${PICTURE_HEIGHT}`;
  assert.ok(where.buffer.join() === picture && [where.size, where.reported].some((size) => size.join() === picture),
            `${at}: the 100 % view is the picture's size in device pixels (${where.css.join(' x ')} CSS px: ` +
            `${where.size.join(' x ')} snapped, ${where.reported.join(' x ')} reported; buffer ${where.buffer.join(' x ')})`);
  const bmp = t.cli(bands);
  const rows = Array.from({ length: PICTURE_HEIGHT }, (_, y) => rowColour(bmp, y));
  const seen = await rowsOnScreen(page, where, rows);
  assert.ok(seen.rows > 0, `${at}: some of the 100 % view shows`);
  return { ...seen, at };
}

module.exports = { previewDiffers, areaAverage, fittedOnScreen, fullOnScreen, FINE };
