'use strict';
// page_test.js PAGE CLI CASE: one case of the page's table below, in the
// system's Chromium, the page opened from disk with every network request
// refused. The expected pictures come from bandas-cli of the same tree.
// Exit 0 passed, 1 failed (or SET-UP FAILED), 77 Chromium cannot start here.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const { pathToFileURL } = require('node:url');
const session = require('./session');

const [pageFile, cli, caseName] = process.argv.slice(2);

const GREY = '808080';
const PICTURE_WIDTH = 1200;
const PICTURE_HEIGHT = 900;

const defaultBands = [`5:${GREY}`, `5:${GREY}`];

function cliPicture(bands) {
  return execFileSync(cli, ['-o', '-', ...bands], { maxBuffer: 8 << 20 });
}

// What the page shows, read from its controls.
async function shown(page) {
  return page.evaluate(() => {
    const byId = (id) => document.getElementById(id);
    const selectedText = (list) => list.options[list.selectedIndex].textContent;
    const rows = [];
    for (let k = 1; k <= 7; k++) {
      const width = byId(`band${k}-width`);
      const color = byId(`band${k}-color`);
      rows.push({ width: selectedText(width), color: color.value, enabled: !width.disabled && !color.disabled });
    }
    const note = byId('note');
    return {
      count: selectedText(byId('band-count')),
      rows,
      alert: note.hidden ? '' : note.textContent,
      alertRole: note.getAttribute('role'),
      command: byId('command').value,
      hash: location.hash,
      historyLength: history.length,
    };
  });
}

// The rows as a table would be written: bands in use "WW px #rrggbb", the
// enabled flags apart.
function rowsAre(state, bands, count = bands.length) {
  const expected = state.rows.map((row, i) => {
    if (i < bands.length) {
      const [width, colour] = bands[i].split(':');
      return { ...row, width: `${width.padStart(2, '0')} px`, color: `#${colour.toLowerCase()}` };
    }
    return row;
  });
  assert.deepEqual(state.rows.map((row) => ({ width: row.width, color: row.color })),
                   expected.map((row) => ({ width: row.width, color: row.color })));
  assert.deepEqual(state.rows.map((row) => row.enabled), state.rows.map((_, i) => i < count));
  assert.equal(state.count, `${count} colores`);
}

async function download(page, activate) {
  const [file] = await Promise.all([page.waitForEvent('download'), activate()]);
  assert.equal(file.suggestedFilename(), 'prueba.bmp');
  return fs.readFileSync(await file.path());
}

// The preview's pixels against the BMP's (bottom-up B,G,R rows), every one.
async function previewDiffers(page, bmp) {
  return page.evaluate(({ bmpBase64, width, height }) => {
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

// The page shows and makes the picture of `bands`: preview, "Crear", command.
async function picturesAre(page, bands) {
  const expected = cliPicture(bands);
  assert.equal(await previewDiffers(page, expected), '', 'the preview is the picture');
  const made = await download(page, () => page.click('#create'));
  assert.ok(made.equals(expected), `"Crear" gives bandas-cli's bytes for ${bands.join(' ')}`);
  assert.equal((await shown(page)).command, `bandas-cli ${bands.join(' ')}`);
}

const listTexts = (page, id) => page.$eval(`#${id}`, (list) => Array.from(list.options, (o) => o.textContent));
const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

const goodLinks = [
  // [fragment, the bands it means]
  ['#10:C82850,12:2060A0,5:FFFFFF', ['10:C82850', '12:2060A0', '5:FFFFFF']],
  ['#02:ff0000,50:%230000ff', ['2:FF0000', '50:0000FF']],
  ['#2:FF0000,50:0000FF,3:123456,7:ABCDEF,11:00FF00,2:FEDCBA,50:010203',
   ['2:FF0000', '50:0000FF', '3:123456', '7:ABCDEF', '11:00FF00', '2:FEDCBA', '50:010203']],
];

const badLinks = [
  // [fragment, words the note must hold]
  ['#10:C82850', ['de 2 a 7 bandas']],
  ['#10:C82850,1:2060A0', ['banda 2', 'de 2 a 50']],
  ['#10:C82850,12:2060AZ', ['banda 2', 'seis cifras hexadecimales']],
  ['#hola,5:FFFFFF', ['banda 1', 'ANCHO:COLOR']],
  ['#5:111111,5:222222,5:333333,5:444444,5:555555,5:666666,5:777777,5:888888', ['de 2 a 7 bandas']],
  ['#5:FFFFFF,%E0%A4%A', ['banda 2']],
];

async function expectDefaults(page, words) {
  const state = await shown(page);
  rowsAre(state, defaultBands);
  assert.equal(state.alertRole, 'alert');
  for (const word of words) assert.ok(state.alert.includes(word), `the note "${state.alert}" says "${word}"`);
}

const cases = {
  async opens_at_defaults({ open }) {
    const page = await open('');
    assert.deepEqual(await listTexts(page, 'band-count'), range(2, 7).map((n) => `${n} colores`));
    for (const k of range(1, 7)) {
      assert.deepEqual(await listTexts(page, `band${k}-width`), range(2, 50).map((n) => `${String(n).padStart(2, '0')} px`));
    }
    const labels = await page.evaluate(() => Array.from(document.querySelectorAll('select, input'),
      (control) => [control.id, Array.from(control.labels, (label) => label.textContent).join('|')]));
    assert.deepEqual(Object.fromEntries(labels), {
      'band-count': 'Elige número de bandas',
      ...Object.fromEntries(range(1, 7).flatMap((k) => [[`band${k}-width`, `${k}º color`],
                                                         [`band${k}-color`, `Color de la banda ${k}`]])),
      command: 'La misma imagen desde la línea de órdenes',
    }, 'every control has its label');
    assert.equal(await page.title(), 'Bandas de colores');
    assert.equal(await page.textContent('#create'), 'Crear');
    const state = await shown(page);
    rowsAre(state, Array(7).fill(`5:${GREY}`), 2);
    assert.equal(state.alert, '');
    await picturesAre(page, defaultBands);
  },

  async main_road({ open }) {
    const page = await open('');
    const { historyLength } = await shown(page);
    await page.selectOption('#band-count', { label: '4 colores' });
    await page.selectOption('#band2-width', { label: '12 px' });
    await page.fill('#band2-color', '#c82850');
    const bands = [`5:${GREY}`, '12:C82850', `5:${GREY}`, `5:${GREY}`];
    const state = await shown(page);
    rowsAre(state, bands);
    assert.equal(state.hash, `#${bands.join(',')}`);
    assert.equal(state.historyLength, historyLength, 'choices replace the address, they add no history');
    await picturesAre(page, bands);
  },

  async rows_follow_the_count({ open }) {
    const page = await open('');
    for (const n of [7, 3, 5, 2, 6]) {
      await page.selectOption('#band-count', String(n));
      assert.deepEqual((await shown(page)).rows.map((row) => row.enabled), range(1, 7).map((k) => k <= n));
    }
    await page.selectOption('#band-count', '7');
    await page.selectOption('#band6-width', { label: '40 px' });
    await page.fill('#band6-color', '#2060a0');
    await page.selectOption('#band-count', '3');
    const row6 = (await shown(page)).rows[5];
    assert.deepEqual(row6, { width: '40 px', color: '#2060a0', enabled: false }, 'a disabled row keeps its values');
    await picturesAre(page, Array(3).fill(`5:${GREY}`));
    await page.selectOption('#band-count', '7');
    await picturesAre(page, [...Array(5).fill(`5:${GREY}`), '40:2060A0', `5:${GREY}`]);
  },

  async preview_follows_every_change({ open }) {
    const [fragment, bands] = goodLinks[2];
    const page = await open(fragment);
    await picturesAre(page, bands);
    await page.selectOption('#band1-width', { label: '50 px' });
    await page.fill('#band7-color', '#fedcba');
    const changed = ['50:FF0000', ...bands.slice(1, 6), '50:FEDCBA'];
    assert.equal(await previewDiffers(page, cliPicture(changed)), '');
  },

  async links_set_the_page({ open }) {
    for (const [fragment, bands] of goodLinks) {
      const page = await open(fragment);
      const state = await shown(page);
      rowsAre(state, bands);
      assert.equal(state.alert, '');
      await picturesAre(page, bands);
      await page.close();
    }
  },

  async bad_links_leave_the_defaults({ open }) {
    for (const [fragment, words] of badLinks) {
      const page = await open(fragment);
      await expectDefaults(page, words);
      assert.ok(await page.isVisible('#note'), `the note on ${fragment} is visible`);
      await page.close();
    }
    const page = await open(badLinks[1][0]);
    await picturesAre(page, defaultBands);
  },

  async hashchange_on_an_open_page({ open }) {
    const page = await open('');
    const setHash = (hash) =>
      page.evaluate((h) => new Promise((done) => {
        window.addEventListener('hashchange', () => setTimeout(done), { once: true });
        location.hash = h;
      }), hash);
    const [fragment, bands] = goodLinks[0];
    await setHash(fragment);
    rowsAre(await shown(page), bands);
    await setHash(badLinks[2][0]);
    await expectDefaults(page, badLinks[2][1]);
    await setHash(fragment);
    const state = await shown(page);
    rowsAre(state, bands);
    assert.equal(state.alert, '', 'a good link takes the note away');
    await picturesAre(page, bands);
  },

  async keyboard_alone({ open }) {
    const page = await open('');
    const order = [];
    for (let i = 0; i < 9; i++) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(order, ['band-count', 'band1-width', 'band1-color', 'band2-width', 'band2-color',
                             'create', 'command', 'copy', ''], 'Tab reaches every enabled control in order');
    await page.focus('#band-count');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    for (let i = 0; i < 3; i++) await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'band2-width');
    for (let i = 0; i < 7; i++) await page.keyboard.press('ArrowDown');
    const bands = [`5:${GREY}`, `12:${GREY}`, `5:${GREY}`, `5:${GREY}`];
    rowsAre(await shown(page), bands);
    await page.focus('#create');
    const made = await download(page, () => page.keyboard.press('Enter'));
    assert.ok(made.equals(cliPicture(bands)), 'Enter on "Crear" gives the picture');
    await page.focus('#copy');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
  },

  async readable_at_320_px({ open }) {
    const page = await open(badLinks[1][0], { width: 320, height: 640 });
    const layout = await page.evaluate(() => ({
      scrollWidth: document.documentElement.scrollWidth,
      outside: Array.from(document.querySelectorAll('select, input, button, canvas, label:not(.visually-hidden), #note'))
        .filter((e) => { const r = e.getBoundingClientRect(); return r.left < 0 || r.right > 320; })
        .map((e) => e.id || e.textContent),
    }));
    assert.deepEqual(layout, { scrollWidth: 320, outside: [] });
  },
};

async function main() {
  const run = cases[caseName];
  if (!run) session.setUpFailed(`no case "${caseName}"; the cases: ${Object.keys(cases).join(', ')}`);
  if (!fs.existsSync(pageFile)) session.setUpFailed(`no page at ${pageFile}`);
  if (!fs.existsSync(cli)) session.setUpFailed(`no bandas-cli at ${cli}`);
  const browser = await session.start();
  try {
    await run({ open: (hash, viewport) => browser.open(pathToFileURL(pageFile).href + hash, viewport) });
    browser.assertClean();
  } finally {
    await browser.close();
  }
  console.log(`${caseName}: passed`);
}

main().catch((error) => {
  console.error(`${caseName}: FAILED\n${error.stack || error}`);
  process.exit(1);
});
