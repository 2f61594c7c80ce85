'use strict';
// The page's behaviour as the dialog's: its starting state, the road of the
// main event, rows and the count, the preview, links, the keyboard and a
// small screen. Every picture the page shows or downloads is compared, every
// pixel and every byte, with what bandas-cli writes for the same bands.
const assert = require('node:assert/strict');
const { previewDiffers } = require('../pictures');

const GREY = '808080';

const defaultBands = [`5:${GREY}`, `5:${GREY}`];

// What the page shows, read from its controls.
function shown(page) {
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
    const box = note.getBoundingClientRect();
    return {
      count: selectedText(byId('band-count')),
      rows,
      alert: note.hidden ? '' : note.textContent,
      alertRole: note.getAttribute('role'),
      alertVisible: !note.hidden && box.width > 0 && box.height > 0 && getComputedStyle(note).visibility !== 'hidden',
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
  const file = await page.download(activate);
  assert.equal(file.name, 'prueba.bmp');
  return file.bytes;
}

// The page shows and makes the picture of `bands`: preview, "Crear", command.
async function picturesAre(t, page, bands) {
  const expected = t.cli(bands);
  assert.equal(await previewDiffers(page, expected), '', 'the preview is the picture');
  const made = await download(page, () => page.click('#create'));
  assert.ok(made.equals(expected), `"Crear" gives bandas-cli's bytes for ${bands.join(' ')}`);
  assert.equal((await shown(page)).command, `bandas-cli ${bands.join(' ')}`);
}

const listTexts = (page, id) =>
  page.evaluate((id) => Array.from(document.getElementById(id).options, (o) => o.textContent), id);
const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
const activeId = (page) => page.evaluate(() => document.activeElement.id);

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

// Where Tab goes from the start of the page, by engine: every enabled
// control in order, then out of the page (''). In WebKit the hex field
// beside each colour input is how the keyboard sets a colour.
const ALL_STOPS = ['band-count', 'band1-width', 'band1-color', 'band1-hex', 'band2-width', 'band2-color', 'band2-hex',
                   'create', 'zoom', 'command', 'copy', ''];
const tabStops = {
  chromium: ALL_STOPS,
  firefox: ALL_STOPS,
  // WebKit's Tab passes over colour inputs (a tabindex does not change
  // that); MiniBrowser's toolbar takes no focus from the page, so Tab comes
  // back to the first control.
  webkit: [...ALL_STOPS.filter((id) => !/-color$/.test(id) && id !== ''), 'band-count'],
};

module.exports = {
  async opens_at_defaults(t) {
    const page = await t.open('');
    assert.deepEqual(await listTexts(page, 'band-count'), range(2, 7).map((n) => `${n} colores`));
    for (const k of range(1, 7)) {
      assert.deepEqual(await listTexts(page, `band${k}-width`), range(2, 50).map((n) => `${String(n).padStart(2, '0')} px`));
    }
    const labels = await page.evaluate(() => Array.from(document.querySelectorAll('select, input, textarea'),
      (control) => [control.id, Array.from(control.labels, (label) => label.textContent).join('|')]));
    assert.deepEqual(Object.fromEntries(labels), {
      'band-count': 'Elige número de bandas',
      ...Object.fromEntries(range(1, 7).flatMap((k) => [[`band${k}-width`, `Ancho de la banda ${k}`],
                                                         [`band${k}-color`, `Color de la banda ${k}`],
                                                         [`band${k}-hex`, `Código del color de la banda ${k}`]])),
      command: 'La misma imagen desde la línea de órdenes',
    }, 'every control has its label');
    assert.equal(await page.evaluate(() => document.title), 'Bandas de colores');
    assert.equal(await page.evaluate(() => document.getElementById('create').textContent), 'Crear');
    const state = await shown(page);
    rowsAre(state, Array(7).fill(`5:${GREY}`), 2);
    assert.equal(state.alert, '');
    await picturesAre(t, page, defaultBands);
  },

  async main_road(t) {
    const page = await t.open('');
    const { historyLength } = await shown(page);
    await page.select('#band-count', '4');
    await page.select('#band2-width', '12');
    await page.setColor('#band2-color', '#c82850');
    const bands = [`5:${GREY}`, '12:C82850', `5:${GREY}`, `5:${GREY}`];
    const state = await shown(page);
    rowsAre(state, bands);
    assert.equal(state.hash, `#${bands.join(',')}`);
    assert.equal(state.historyLength, historyLength, 'choices replace the address, they add no history');
    await picturesAre(t, page, bands);
  },

  async rows_follow_the_count(t) {
    const page = await t.open('');
    for (const n of [7, 3, 5, 2, 6]) {
      await page.select('#band-count', String(n));
      const state = await shown(page);
      assert.deepEqual(state.rows.map((row) => row.enabled), range(1, 7).map((k) => k <= n));
      assert.equal(state.hash, `#${Array(n).fill(`5:${GREY}`).join(',')}`, 'the count alone goes into the link');
    }
    await page.select('#band-count', '7');
    await page.select('#band6-width', '40');
    await page.setColor('#band6-color', '#2060a0');
    await page.select('#band-count', '3');
    const row6 = (await shown(page)).rows[5];
    assert.deepEqual(row6, { width: '40 px', color: '#2060a0', enabled: false }, 'a disabled row keeps its values');
    await picturesAre(t, page, Array(3).fill(`5:${GREY}`));
    await page.select('#band-count', '7');
    await picturesAre(t, page, [...Array(5).fill(`5:${GREY}`), '40:2060A0', `5:${GREY}`]);
  },

  async preview_follows_every_change(t) {
    const [fragment, bands] = goodLinks[2];
    const page = await t.open(fragment);
    await picturesAre(t, page, bands);
    await page.select('#band1-width', '50');
    await page.setColor('#band7-color', '#fedcba');
    const changed = ['50:FF0000', ...bands.slice(1, 6), '50:FEDCBA'];
    assert.equal(await previewDiffers(page, t.cli(changed)), '');
  },

  async links_set_the_page(t) {
    for (const [fragment, bands] of goodLinks) {
      const page = await t.open(fragment);
      const state = await shown(page);
      rowsAre(state, bands);
      assert.equal(state.alert, '');
      await picturesAre(t, page, bands);
      await page.close();
    }
  },

  async bad_links_leave_the_defaults(t) {
    for (const [fragment, words] of badLinks) {
      const page = await t.open(fragment);
      await expectDefaults(page, words);
      assert.ok((await shown(page)).alertVisible, `the note on ${fragment} is visible`);
      await page.close();
    }
    const page = await t.open(badLinks[1][0]);
    await picturesAre(t, page, defaultBands);
  },

  // Whichever control makes the next choice, the note about the link that
  // was refused goes: it no longer says what the page shows.
  async a_choice_takes_the_note_away(t) {
    const choices = [
      ['the count', (page) => page.select('#band-count', '3')],
      ['a width', (page) => page.select('#band1-width', '9')],
      ['a colour', (page) => page.setColor('#band2-color', '#123456')],
    ];
    for (const [what, choose] of choices) {
      const page = await t.open(badLinks[2][0]);
      assert.ok((await shown(page)).alertVisible);
      await choose(page);
      const state = await shown(page);
      assert.equal(state.alert, '', `choosing ${what} takes the note away`);
      assert.ok(!state.alertVisible, `choosing ${what} hides the note`);
      await page.close();
    }
  },

  async hashchange_on_an_open_page(t) {
    const page = await t.open('');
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
    await picturesAre(t, page, bands);
  },

  async keyboard_alone(t) {
    const stops = tabStops[t.engine];
    const walk = await t.open('');
    const order = [];
    for (let i = 0; i < stops.length; i++) {
      await walk.press('Tab');
      order.push(await activeId(walk));
    }
    assert.deepEqual(order, stops, 'Tab reaches every enabled control in order, then leaves the page');
    // Focus that Tab took out of the document may not come back (headless
    // Firefox): the choices are made on a page of their own.
    const page = await t.open('');
    await page.focus('#band-count');
    await page.press('ArrowDown');
    await page.press('ArrowDown');
    for (let i = stops.indexOf('band-count'); i < stops.indexOf('band2-width'); i++) await page.press('Tab');
    assert.equal(await activeId(page), 'band2-width');
    for (let i = 0; i < 7; i++) await page.press('ArrowDown');
    const bands = [`5:${GREY}`, `12:${GREY}`, `5:${GREY}`, `5:${GREY}`];
    rowsAre(await shown(page), bands);
    await page.focus('#copy');
    await page.press('Space');
    const until = Date.now() + 5000;
    while (await page.evaluate(() => document.getElementById('copy-status').textContent === '')) {
      assert.ok(Date.now() < until, 'Space on the copy button says what it did');
      await new Promise((done) => setTimeout(done, 50));
    }
    // The download last: after one, headless Firefox leaves the document
    // without the keyboard's focus.
    await page.focus('#create');
    const made = await download(page, () => page.press('Enter'));
    assert.ok(made.equals(t.cli(bands)), 'Enter on "Crear" gives the picture');
  },

  async readable_at_320_px(t) {
    const page = await t.open(badLinks[1][0], { width: 320, height: 640 });
    // The width beside a vertical scroll bar, where the engine draws one.
    const layout = await page.evaluate(() => {
      const { clientWidth, scrollWidth } = document.documentElement;
      return {
        viewport: innerWidth,
        overflow: scrollWidth - clientWidth,
        outside: Array.from(document.querySelectorAll('select, input, button, canvas, label:not(.visually-hidden), #note'))
          .filter((e) => { const r = e.getBoundingClientRect(); return r.left < 0 || r.right > clientWidth; })
          .map((e) => e.id || e.textContent),
      };
    });
    assert.deepEqual(layout, { viewport: 320, overflow: 0, outside: [] });
  },
};
