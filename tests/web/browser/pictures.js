'use strict';
// The picture as the tests compare it: bandas-cli's BMP file against what a
// page or the module shows, for the cases of every file and for the module's
// own tests.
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

// The picture's rows (each one colour) fitted into `height` rows by area:
// each row the average of the picture rows it covers, weighted by how much
// of each it covers, in floating point.
function areaAverage(bmp, height) {
  const rowColour = (y) => {
    const at = rowStart(y);
    return [bmp[at + 2], bmp[at + 1], bmp[at]];
  };
  const rows = [];
  for (let y = 0; y < height; y++) {
    const top = (y * PICTURE_HEIGHT) / height;
    const bottom = ((y + 1) * PICTURE_HEIGHT) / height;
    const sum = [0, 0, 0];
    for (let row = Math.floor(top); row < Math.min(PICTURE_HEIGHT, Math.ceil(bottom)); row++) {
      const weight = Math.min(bottom, row + 1) - Math.max(top, row);
      rowColour(row).forEach((value, c) => { sum[c] += value * weight; });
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

module.exports = { previewDiffers, pixelsDiffer, areaAverage, PICTURE_WIDTH, PICTURE_HEIGHT };
