'use strict';
// What the page shows, read back in the page and from the screen, for the
// cases of every file.
const assert = require('node:assert/strict');
const PICTURE_WIDTH = 1200;
const PICTURE_HEIGHT = 900;

// The preview's pixels against the BMP's (bottom-up B,G,R rows), every one.
// Where the page has a 100 % view, the exact picture is there while it is on.
async function previewDiffers(page, bmp) {
  return page.evaluate(async ({ bmpBase64, width, height }) => {
    const zoom = document.getElementById('zoom');
    if (zoom && zoom.getAttribute('aria-pressed') !== 'true') {
      zoom.click();
      await new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
    }
    const bmp = Uint8Array.from(atob(bmpBase64), (c) => c.charCodeAt(0));
    const canvas = document.getElementById('preview');
    if (canvas.width !== width || canvas.height !== height) return `canvas ${canvas.width}x${canvas.height}`;
    // Read through a copy: reading the page's own canvas again and again
    // makes Chromium warn on the console.
    const copy = document.createElement('canvas');
    copy.width = width;
    copy.height = height;
    const context = copy.getContext('2d', { willReadFrequently: true });
    context.drawImage(canvas, 0, 0);
    const seen = context.getImageData(0, 0, width, height).data;
    const rowBytes = width * 3;
    for (let y = 0; y < height; y++) {
      const bmpRow = 54 + (height - 1 - y) * rowBytes;
      for (let x = 0; x < width; x++) {
        const b = bmpRow + x * 3;
        const p = (y * width + x) * 4;
        if (seen[p] !== bmp[b + 2] || seen[p + 1] !== bmp[b + 1] || seen[p + 2] !== bmp[b] || seen[p + 3] !== 255) {
          return `pixel (${x}, ${y}) is ${Array.from(seen.slice(p, p + 4))}, the picture's is ${[bmp[b + 2], bmp[b + 1], bmp[b]]}`;
        }
      }
    }
    return '';
  }, { bmpBase64: bmp.toString('base64'), width: PICTURE_WIDTH, height: PICTURE_HEIGHT });
}

// Thin rows and a 1-px white row closing each repetition of 14: what any
// scaling by the engine turns into a moiré.
const FINE = ['2:000000', '3:FFFFFF', '2:C82850', '5:2060A0', '2:00FF00'];

const rowColour = (bmp, y) => {
  const at = 54 + (PICTURE_HEIGHT - 1 - y) * PICTURE_WIDTH * 3;
  return [bmp[at + 2], bmp[at + 1], bmp[at]];
};

// The picture's rows (each one colour) fitted into `height` rows by area.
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

module.exports = {
  previewDiffers, PICTURE_WIDTH, PICTURE_HEIGHT, FINE, areaAverage, fittedOnScreen, fullOnScreen,
};
