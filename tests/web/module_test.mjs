// The web module under node: node module_test.mjs BANDAS_WASM BANDAS_CLI
// The command line stands for the native program: the module must give the
// very bytes it writes for the same bands.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import test from 'node:test';

import { areaAverage } from './browser/pictures.js';

const [wasmFile, cliFile] = process.argv.slice(2);
if (!wasmFile || !cliFile) {
  console.error('usage: node module_test.mjs BANDAS_WASM BANDAS_CLI');
  process.exit(2);
}
const wasmBytes = readFileSync(wasmFile);
const wasmModule = new WebAssembly.Module(wasmBytes);

const WIDTH = 1200;
const HEIGHT = 900;
const BMP_SIZE = 3_240_054;
const PIXELS_AT = 54;
const ROW_BYTES = WIDTH * 3;

// A fresh instance, as a page gets it: opened without a link.
function load() {
  const module = new WebAssembly.Instance(wasmModule, {}).exports;
  module._initialize();
  assert.equal(module.bandas_open_link(0), 0);
  return module;
}

function bytesAt(module, pointer, length) {
  return new Uint8Array(module.memory.buffer, pointer, length);
}

function setText(module, text) {
  const bytes = new TextEncoder().encode(text);
  const pointer = module.bandas_text_buffer(bytes.length);
  assert.notEqual(pointer, 0, 'no text buffer');
  bytesAt(module, pointer, bytes.length).set(bytes);
  return bytes.length;
}

function openLink(module, text) {
  return module.bandas_open_link(setText(module, text));
}

function setColourText(module, slot, text) {
  return module.bandas_set_colour_text(slot, setText(module, text));
}

// The link and the command, as the page reads them: up to the NUL.
function linkAndCommand(module) {
  const start = module.bandas_write_link_and_command();
  assert.notEqual(start, 0, 'no link and command');
  const memory = new Uint8Array(module.memory.buffer);
  const end = memory.indexOf(0, start);
  assert.ok(end > start, 'the link and command end in a NUL');
  const texts = new TextDecoder().decode(memory.subarray(start, end)).split('\n');
  assert.equal(texts.length, 2, `a link and a command: ${JSON.stringify(texts)}`);
  return { link: texts[0], command: texts[1] };
}

const writeLink = (module) => linkAndCommand(module).link;

function table(module) {
  const slots = [];
  for (let slot = 1; slot <= 7; ++slot) {
    slots.push([module.bandas_get_width(slot), module.bandas_get_rgb(slot)]);
  }
  return { count: module.bandas_get_count(), slots };
}

// "10:C82850" -> [10, 0xC82850]
function parseBand(text) {
  const [width, colour] = text.split(':');
  return [Number(width), parseInt(colour, 16)];
}

const pictures = [
  { name: 'the defaults', bands: [] },
  { name: '4 colores, row 2 12 px in a colour', count: 4, set: { 2: '12:C82850' } },
  {
    name: '7 bands, widths 2 and 50, red and blue apart',
    bands: ['2:C82850', '50:2060A0', '2:FF0000', '50:0000FF', '7:00FF00', '13:123456', '2:FEDCBA'],
  },
  { name: 'two bands of 2', bands: ['2:0000FF', '2:FF0000'] },
  { name: 'two bands of 50', bands: ['50:010203', '50:FFFFFE'] },
];

// The bands the command line is given, and the module set the way the page does.
function bandsOf(picture) {
  if (picture.bands) return picture.bands;
  const bands = Array.from({ length: picture.count }, () => '5:808080');
  for (const [slot, band] of Object.entries(picture.set)) bands[slot - 1] = band;
  return bands;
}

function setPicture(module, picture) {
  const bands = bandsOf(picture);
  if (bands.length === 0) return;
  module.bandas_set_count(bands.length);
  bands.forEach((band, k) => module.bandas_choose(k + 1, ...parseBand(band)));
}

const bmpOf = (args) => execFileSync(cliFile, ['-o', '-', ...args], { maxBuffer: 2 * BMP_SIZE });

// The command the page shows is the one to run: its words make the same file.
test('each table gives the bytes of the native program, its command makes them, and the 100 % rows show them', () => {
  const module = load();
  for (const picture of pictures) {
    assert.equal(module.bandas_open_link(0), 0);
    setPicture(module, picture);
    const bands = bandsOf(picture);
    if (bands.length > 0) {
      assert.equal(module.bandas_get_count(), bands.length, picture.name);
      bands.forEach((band, k) =>
        assert.deepEqual(
          [module.bandas_get_width(k + 1), module.bandas_get_rgb(k + 1)],
          parseBand(band),
          `${picture.name}: slot ${k + 1}`,
        ),
      );
    }

    const expected = bmpOf(bands);
    assert.equal(module.bandas_render(), 1, picture.name);
    assert.equal(module.bandas_bmp_size(), BMP_SIZE, picture.name);
    const bmp = bytesAt(module, module.bandas_bmp_bytes(), BMP_SIZE);
    assert.ok(Buffer.from(bmp).equals(expected), `${picture.name}: the BMP differs from bandas-cli's`);

    const { command } = linkAndCommand(module);
    const [program, ...words] = command.split(' ');
    assert.equal(program, basename(cliFile), `${picture.name}: ${command}`);
    assert.ok(bmpOf(words).equals(expected), `${picture.name}: "${command}" makes another file`);

    // The page shows the picture as its fitted rows at 900, one colour each:
    // that is the picture only if every row of the file is one colour.
    // The rows may grow memory, which detaches the file's view taken before.
    const rows = bytesAt(module, module.bandas_fit_rows(HEIGHT), HEIGHT * 4).slice();
    const file = bytesAt(module, module.bandas_bmp_bytes(), BMP_SIZE);
    for (let y = 0; y < HEIGHT; ++y) {
      const row = PIXELS_AT + (HEIGHT - 1 - y) * ROW_BYTES;
      const colour = [rows[4 * y + 2], rows[4 * y + 1], rows[4 * y]];
      for (let x = 0; x < WIDTH; ++x) {
        const b = row + 3 * x;
        if (file[b] !== colour[0] || file[b + 1] !== colour[1] || file[b + 2] !== colour[2]) {
          assert.fail(`${picture.name}: pixel (${x}, ${y}) is B,G,R ${file.slice(b, b + 3)}, ` +
                      `the row shown at 100 % is B,G,R ${colour}`);
        }
      }
    }
  }
});

test('slots outside 1 to 7 are ignored and read as 0', () => {
  const module = load();
  const before = table(module);
  for (const slot of [0, 8, -1]) {
    assert.equal(module.bandas_choose(slot, 9, 0x123456), 0, `choosing for slot ${slot}`);
    assert.equal(setColourText(module, slot, '123456'), -1, `a code for slot ${slot}`);
    assert.equal(module.bandas_get_width(slot), 0);
    assert.equal(module.bandas_get_rgb(slot), 0);
  }
  assert.deepEqual(table(module), before);
});

// The page redraws only when an action says the table changed, so an action
// that changes it must say so, and one that does not must not.
test('each action says whether it changed the table', () => {
  const module = load();
  const actions = [
    ['the count it has', () => module.bandas_set_count(2), 0],
    ['another count', () => module.bandas_set_count(5), 1],
    ['a row as it is', () => module.bandas_choose(3, 5, 0x808080), 0],
    ['another width', () => module.bandas_choose(3, 12, 0x808080), 1],
    ['another colour', () => module.bandas_choose(3, 12, 0xc82850), 1],
    ['its colour as a code', () => setColourText(module, 3, ' #c82850 '), 0],
    ['its colour as a short code', () => setColourText(module, 4, '888'), 1],
    ['another colour as a code', () => setColourText(module, 4, '2060A0'), 1],
    ['a code that is not a colour', () => setColourText(module, 4, '2060A'), -1],
    ['a colour the list and the code agree on', () => module.bandas_choose(4, 5, 0x2060a0), 0],
  ];
  for (const [name, act, said] of actions) {
    const before = { table: table(module), link: writeLink(module) };
    assert.equal(act(), said, name);
    const after = { table: table(module), link: writeLink(module) };
    if (said === 1) assert.notDeepEqual(after, before, `${name}: nothing changed`);
    else assert.deepEqual(after, before, `${name}: it changed the table`);
  }
  assert.deepEqual(table(module), {
    count: 5,
    slots: [[5, 0x808080], [5, 0x808080], [12, 0xc82850], [5, 0x2060a0], [5, 0x808080], [5, 0x808080], [5, 0x808080]],
  });
  assert.deepEqual(linkAndCommand(module), {
    link: '5:808080,5:808080,12:C82850,5:2060A0,5:808080',
    command: 'bandas-cli 5:808080 5:808080 12:C82850 5:2060A0 5:808080',
  });
});

// Opening a link is a fresh start: the slots it does not give have the
// dialog's defaults, whatever they had before.
test('a link sets the count and its slots; the rest take the defaults', () => {
  const module = load();
  module.bandas_choose(5, 40, 0x445566);
  module.bandas_set_count(6);
  assert.equal(openLink(module, '10:C82850,12:2060A0,5:FFFFFF'), 0);
  assert.equal(module.bandas_error_band(), 0);
  assert.deepEqual(table(module), {
    count: 3,
    slots: [[10, 0xc82850], [12, 0x2060a0], [5, 0xffffff], [5, 0x808080], [5, 0x808080], [5, 0x808080], [5, 0x808080]],
  });
});

test('bands read back as the text they were read from, in one written form', () => {
  const module = load();
  for (const [text, written] of [
    ['10:C82850,12:2060A0,5:FFFFFF', '10:C82850,12:2060A0,5:FFFFFF'],
    ['05:#c82850,50:2060a0', '5:C82850,50:2060A0'],
    [
      '2:000000,3:FFFFFF,4:0000FF,5:FF0000,6:00FF00,7:123456,50:ABCDEF',
      '2:000000,3:FFFFFF,4:0000FF,5:FF0000,6:00FF00,7:123456,50:ABCDEF',
    ],
  ]) {
    assert.equal(openLink(module, text), 0, text);
    assert.equal(writeLink(module), written);
    assert.equal(openLink(module, written), 0, written);
    assert.equal(writeLink(module), written);
  }
  assert.equal(module.bandas_open_link(0), 0, 'no link');
  assert.equal(writeLink(module), '5:808080,5:808080');
});

// What people paste: the command's blanks, blanks after commas, a comma or
// slash at the end, a tracking tail, colours of three digits.
test('a link is read as it is pasted, and written back in the one form', () => {
  const module = load();
  for (const [text, written] of [
    ['10:C82850 12:2060A0', '10:C82850,12:2060A0'],
    ['5:C82850, 5:000000', '5:C82850,5:000000'],
    ['5:C82850,5:000000,', '5:C82850,5:000000'],
    ['5:C82850,5:000000/', '5:C82850,5:000000'],
    ['5:C82850,5:000000&utm_source=mail&utm_medium=email', '5:C82850,5:000000'],
    ['5:abc, 7:#0aF/?from=chat', '5:AABBCC,7:00AAFF'],
  ]) {
    assert.equal(openLink(module, text), 0, text);
    assert.equal(writeLink(module), written, text);
  }
});

test("a link that cannot be read leaves the dialog's defaults and says why", () => {
  const NOT_A_BAND = 1;
  const BAD_WIDTH = 2;
  const BAD_COLOUR = 3;
  const BAD_COUNT = 4;
  const JOINED_BANDS = 5;
  const good = '5:808080';
  const cases = [
    ['blanks', ' \t', NOT_A_BAND, 1],
    ['junk', 'hola', NOT_A_BAND, 1],
    ['one band', good, BAD_COUNT, 0],
    ['eight bands', Array(8).fill(good).join(','), BAD_COUNT, 0],
    ['no colon in band 2', `${good},5-808080`, NOT_A_BAND, 2],
    ['an empty band', `${good},,${good}`, NOT_A_BAND, 2],
    ['two trailing commas', `${good},${good},,`, NOT_A_BAND, 3],
    ['a blank inside a width', `${good},1 0:808080`, NOT_A_BAND, 2],
    ['a band joined on', `${good};${good}`, JOINED_BANDS, 1],
    ['five hex digits after a blank', `${good}, 5:80808`, BAD_COLOUR, 2],
    ['four hex digits', `5:8080,${good}`, BAD_COLOUR, 1],
    ['width 1', `1:808080,${good}`, BAD_WIDTH, 1],
    ['width 51', `${good},51:808080`, BAD_WIDTH, 2],
    ['no width', `:808080,${good}`, BAD_WIDTH, 1],
    ['a negative width', `-5:808080,${good}`, BAD_WIDTH, 1],
    ['five hex digits', `${good},5:80808`, BAD_COLOUR, 2],
    ['a non-hex digit', `${good},${good},5:80808G`, BAD_COLOUR, 3],
    ['an escaped #', `5:%23808080,${good}`, BAD_COLOUR, 1],
    ['a non-ASCII digit', `${good},\u0665:808080`, BAD_WIDTH, 2],
    ['a non-ASCII colour', `${good},5:8080\u00f10`, BAD_COLOUR, 2],
    ['a million bands', Array(1_000_000).fill(good).join(','), BAD_COUNT, 0],
    ['a width of a million digits', `${'9'.repeat(1_000_000)}:808080,${good}`, BAD_WIDTH, 1],
  ];
  const module = load();
  const defaults = table(module);
  const changeEverything = () => {
    assert.equal(openLink(module, '10:C82850,12:2060A0,7:FFFFFF'), 0);
    module.bandas_choose(6, 33, 0xabcdef);
    assert.notDeepEqual(table(module), defaults);
  };
  for (const [name, text, code, band] of cases) {
    changeEverything();
    assert.deepEqual(
      [openLink(module, text), module.bandas_error_band()],
      [code, band],
      `${name}: [code, band]`,
    );
    assert.deepEqual(table(module), defaults, `${name}: not the defaults`);
  }
  // A length beyond the buffer reads nothing.
  changeEverything();
  const room = setText(module, good);
  assert.equal(module.bandas_open_link(room + 100_000_000), NOT_A_BAND);
  assert.deepEqual(table(module), defaults);
});

// Nothing the page no longer calls stays behind.
test('the module imports nothing and exports the interface, no more', () => {
  assert.deepEqual(WebAssembly.Module.imports(wasmModule), []);
  const exported = WebAssembly.Module.exports(wasmModule).map((e) => e.name);
  assert.deepEqual(exported.sort(), [
    'memory',
    '_initialize',
    'bandas_open_link',
    'bandas_error_band',
    'bandas_set_count',
    'bandas_choose',
    'bandas_set_colour_text',
    'bandas_render',
    'bandas_bmp_bytes',
    'bandas_bmp_size',
    'bandas_write_link_and_command',
    'bandas_fit_rows',
    'bandas_get_count',
    'bandas_get_width',
    'bandas_get_rgb',
    'bandas_text_buffer',
  ].sort());
});

test('redrawing on every change keeps the memory it had', () => {
  const module = load();
  const change = (k) => {
    openLink(module, `${2 + (k % 49)}:C82850,12:2060A0`);
    module.bandas_choose(1 + (k % 7), 2 + (k % 49), k * 0x10101);
    setColourText(module, 1 + (k % 7), (k * 0x30303).toString(16).padStart(6, '0'));
    module.bandas_set_count(2 + (k % 6));
    linkAndCommand(module);
    assert.equal(module.bandas_render(), 1);
  };
  change(0);
  const size = module.memory.buffer.byteLength;
  for (let k = 1; k <= 40; ++k) change(k);
  assert.equal(module.memory.buffer.byteLength, size);
});

test('memory that cannot be had is a null buffer or a failed render, and no crash', () => {
  const module = load();
  assert.equal(module.bandas_text_buffer(0xffffffff), 0);
  // The largest text buffer the module will give leaves too little for the picture.
  let size = 128 << 20;
  while (size > 0 && module.bandas_text_buffer(size) === 0) size -= 1 << 20;
  assert.ok(size > 0, 'no text buffer of any size');
  assert.equal(module.bandas_render(), 0);
  assert.equal(module.bandas_bmp_size(), 0);
  assert.equal(openLink(module, '10:C82850,12:2060A0'), 0);
  assert.deepEqual(linkAndCommand(module), { link: '10:C82850,12:2060A0', command: 'bandas-cli 10:C82850 12:2060A0' });
});

// The command line's colour reader decides: a code field's text sets a band's
// colour exactly when bandas-cli takes it as a band's colour, and only that.
test("a code is read as the command line reads a colour, and refused where it refuses", () => {
  const module = load();
  const SLOT = 2;
  const OTHER = 0x010203;
  const cases = [
    ['C82850', 0xc82850],
    ['#c82850', 0xc82850],
    ['#FfEeDd', 0xffeedd],
    ['000000', 0x000000],
    ['', -1],
    ['#', -1],
    ['12345', -1],
    ['1234567', -1],
    ['##123456', -1],
    ['12345G', -1],
    [' 123456 ', 0x123456],
    ['\tC82850\n', 0xc82850],
    ['\u00a0C82850\u00a0', 0xc82850],
    ['abc', 0xaabbcc],
    ['#FfF', 0xffffff],
    ['1234', -1],
    ['12 3456', -1],
    ['0x1234', -1],
    ['\u0661\u0662\u0663456', -1],
  ];
  for (const [text, rgb] of cases) {
    module.bandas_choose(SLOT, 7, OTHER);
    const before = table(module);
    assert.equal(setColourText(module, SLOT, text), rgb < 0 ? -1 : 1, JSON.stringify(text));
    if (rgb >= 0) before.slots[SLOT - 1][1] = rgb;
    assert.deepEqual(table(module), before, `${JSON.stringify(text)}: the table`);
    let cliTakes = true;
    try {
      execFileSync(cliFile, ['-o', '-', `5:${text}`, '5:000000'], { stdio: ['ignore', 'ignore', 'ignore'] });
    } catch (error) {
      cliTakes = false;
    }
    assert.equal(rgb >= 0, cliTakes, `${JSON.stringify(text)}: bandas-cli ${cliTakes ? 'takes' : 'refuses'} it`);
  }
  module.bandas_choose(SLOT, 7, OTHER);
  const room = setText(module, 'C82850');
  assert.equal(module.bandas_set_colour_text(SLOT, room + 100_000_000), -1, 'a length beyond the buffer reads nothing');
  assert.equal(module.bandas_get_rgb(SLOT), OTHER);
});

// Each fitted row is the area average of the picture rows it covers, worked
// out here in floating point from bandas-cli's file: a fitted row may be off
// by one step of rounding, no more.
test("the fitted rows are the area average of the picture's rows", () => {
  const module = load();
  const pictures = [
    ['2:000000', '3:FFFFFF', '2:C82850', '5:2060A0', '2:00FF00'],
    ['50:010203', '50:FFFFFE'],
    ['2:0000FF', '2:FF0000'],
  ];
  for (const bands of pictures) {
    assert.equal(openLink(module, bands.join(',')), 0);
    const bmp = execFileSync(cliFile, ['-o', '-', ...bands], { maxBuffer: 2 * BMP_SIZE });
    for (const height of [1, 7, 225, 337, 552, 899, 900, 901, 1104, 2000]) {
      const start = module.bandas_fit_rows(height);
      assert.notEqual(start, 0, `${height} rows`);
      const fitted = bytesAt(module, start, height * 4);
      const average = areaAverage(bmp, height);
      for (let y = 0; y < height; ++y) {
        const expected = average[y];
        for (let c = 0; c < 3; ++c) {
          if (Math.abs(fitted[4 * y + c] - expected[c]) > 0.5 + 1e-9) {
            assert.fail(`${bands.join(' ')} in ${height} rows: row ${y} is ${fitted.slice(4 * y, 4 * y + 4)}, ` +
                        `the area average ${expected.map((v) => v.toFixed(2))}`);
          }
        }
        assert.equal(fitted[4 * y + 3], 255);
      }
    }
  }
  for (const height of [0, -1, 16385]) assert.equal(module.bandas_fit_rows(height), 0, `${height} rows`);
});

// The page's first picture is the fitted view: it must not wait for memory
// to grow, and the file's buffers come only with "Crear".
test("the first fitted view needs no more memory than the module starts with", () => {
  const module = load();
  const size = module.memory.buffer.byteLength;
  assert.equal(openLink(module, '10:C82850,12:2060A0,5:FFFFFF'), 0);
  linkAndCommand(module);
  assert.notEqual(module.bandas_fit_rows(16384), 0);
  assert.equal(module.memory.buffer.byteLength, size);
});
