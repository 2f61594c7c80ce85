'use strict';
// What the page shows, read back in the page, for the cases of every file.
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

module.exports = { previewDiffers, PICTURE_WIDTH, PICTURE_HEIGHT };
