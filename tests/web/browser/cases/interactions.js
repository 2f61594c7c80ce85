'use strict';
// The page's small interactions: links and codes as people paste them, the
// mark of a refused code after the next choice, what "Copiar" hands to the
// clipboard, and the page's policy as a whole.
const assert = require('node:assert/strict');
const { cspHash } = require('../../../../web/page/csp-hash');
const { previewDiffers } = require('../pictures');

const GREY = '808080';

// The bands the page shows, its note and command, and each code field as
// the user sees it.
function shown(page) {
  return page.evaluate(() => {
    const byId = (id) => document.getElementById(id);
    const count = Number(byId('band-count').value);
    const bands = [];
    const fields = [];
    for (let k = 1; k <= 7; k++) {
      const hex = byId(`band${k}-hex`);
      if (k <= count) bands.push(`${byId(`band${k}-width`).value}:${hex.value}`);
      fields.push({
        hex: hex.value,
        color: byId(`band${k}-color`).value,
        invalid: hex.getAttribute('aria-invalid') === 'true',
        message: byId(`band${k}-hex-error`).textContent,
      });
    }
    return { bands, fields, note: byId('note').hidden ? '' : byId('note').textContent, command: byId('command').value };
  });
}

const codeField = async (page, k) => (await shown(page)).fields[k - 1];

const marked = (hex) => ({ hex, invalid: true });
const bare = (colour) => ({ hex: colour, color: `#${colour.toLowerCase()}`, invalid: false, message: '' });

// Links as mail, chat and the page's own command give them.
const pastedLinks = [
  // [fragment, the bands it means]
  ['#10:C82850%2012:2060A0', ['10:C82850', '12:2060A0']],
  ['#5:C82850,%205:000000', ['5:C82850', '5:000000']],
  ['#5:C82850,5:000000,', ['5:C82850', '5:000000']],
  ['#5:C82850,5:000000/', ['5:C82850', '5:000000']],
  ['#10:C82850,12:2060A0&utm_source=mail&utm_medium=email', ['10:C82850', '12:2060A0']],
  ['#5:abc,7:%230aF', ['5:AABBCC', '7:00AAFF']],
];

// Refused links, and the words that name the real fault.
const refusedLinks = [
  ['#5:C82850,%205:00000', ['banda 2', 'color no válido', 'o tres']],
  ['#10:C82850;12:2060A0', ['tras la banda 1', 'sin una coma']],
];

// Replaces the clipboard the page sees with one that keeps what it is given:
// through the asynchronous clipboard or, where that refuses, through the
// selection that document.execCommand('copy') copies. Run in the page.
function recordCopies(path) {
  window.bandasCopied = [];
  const refuse = () => Promise.reject(new DOMException('not allowed', 'NotAllowedError'));
  const keep = async (text) => { window.bandasCopied.push(text); };
  Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText: path === 'api' ? keep : refuse } });
  document.execCommand = (name) => {
    const field = document.activeElement;
    if (name !== 'copy' || !field || typeof field.selectionStart !== 'number') return false;
    window.bandasCopied.push(field.value.slice(field.selectionStart, field.selectionEnd));
    return true;
  };
}

async function copied(page) {
  const until = Date.now() + 5000;
  for (;;) {
    const seen = await page.evaluate(() => ({
      copied: window.bandasCopied,
      status: document.getElementById('copy-status').textContent,
    }));
    if (seen.status !== '' || Date.now() > until) return seen;
    await new Promise((done) => setTimeout(done, 50));
  }
}

module.exports = {
  async pasted_links_set_the_page(t) {
    for (const [fragment, bands] of pastedLinks) {
      const page = await t.open(fragment);
      const { fields, ...seen } = await shown(page);
      assert.deepEqual(seen, { bands, note: '', command: `bandas-cli ${bands.join(' ')}` }, fragment);
      await page.close();
    }
    const page = await t.open(pastedLinks[0][0]);
    assert.equal(await previewDiffers(page, t.cli(pastedLinks[0][1])), '', 'the preview is the picture');
    for (const [fragment, words] of refusedLinks) {
      const refused = await t.open(fragment);
      const { note } = await shown(refused);
      for (const word of words) assert.ok(note.includes(word), `the note on ${fragment}, "${note}", says "${word}"`);
      await refused.close();
    }
  },

  // As copied from a document: blanks around the code (no-break spaces from
  // a web page too), or three digits.
  async codes_are_read_as_pasted(t) {
    const page = await t.open('');
    for (const [typed, colour] of [
      [' C82850 ', 'C82850'], ['\u00a0#2060a0\u00a0 ', '2060A0'], ['c85', 'CC8855'],
    ]) {
      await page.type('#band2-hex', typed);
      await page.press('Enter');
      assert.deepEqual(await codeField(page, 2), bare(colour), JSON.stringify(typed));
      assert.deepEqual((await shown(page)).bands, [`5:${GREY}`, `5:${colour}`]);
      assert.equal(await page.evaluate(() => location.hash), `#5:${GREY},5:${colour}`);
    }
    assert.equal(await previewDiffers(page, t.cli([`5:${GREY}`, '5:CC8855'])), '');
  },

  // Whichever of the row's controls chooses next, the field shows the band's
  // code again, unmarked, even where the choice changes nothing.
  async a_choice_in_the_row_clears_a_refused_code(t) {
    const choices = [
      ['a width', (page) => page.select('#band2-width', '12'), [`5:${GREY}`, `12:${GREY}`], GREY],
      ['a colour', (page) => page.setColor('#band2-color', '#2060a0'), [`5:${GREY}`, '5:2060A0'], '2060A0'],
      ['the width it had', (page) => page.select('#band2-width', '5'), [`5:${GREY}`, `5:${GREY}`], GREY],
    ];
    for (const [what, choose, bands, colour] of choices) {
      const page = await t.open('');
      await page.type('#band2-hex', 'rojo');
      await page.press('Enter');
      const refused = await codeField(page, 2);
      assert.deepEqual({ hex: refused.hex, invalid: refused.invalid }, marked('rojo'), 'the code is refused');
      assert.match(refused.message, /No es un color/);
      await choose(page);
      assert.deepEqual(await codeField(page, 2), bare(colour), `after ${what}`);
      assert.deepEqual((await shown(page)).bands, bands, `after ${what}`);
      await page.close();
    }
  },

  // Both ways the page may copy: what reaches the clipboard is the command
  // the page shows at the time, not the one it started with.
  async copiar_copies_the_command_shown(t) {
    for (const path of ['api', 'selection']) {
      const page = await t.open('');
      await page.select('#band-count', '3');
      await page.select('#band2-width', '12');
      await page.type('#band3-hex', 'C82850');
      await page.press('Enter');
      const command = `bandas-cli 5:${GREY} 12:${GREY} 5:C82850`;
      assert.equal((await shown(page)).command, command);
      await page.evaluate(recordCopies, path);
      await page.click('#copy');
      assert.deepEqual(await copied(page), { copied: [command], status: 'Orden copiada.' }, `through the ${path}`);
      await page.close();
    }
  },

  // Every directive, so that one dropped or widened shows.
  async the_policy_is_whole(t) {
    const page = await t.open('');
    const head = await page.evaluate(() => ({
      policies: Array.from(document.querySelectorAll('meta[http-equiv="Content-Security-Policy"]'), (m) => m.content),
      scripts: Array.from(document.querySelectorAll('script:not([type])'), (s) => s.textContent),
      styles: Array.from(document.querySelectorAll('style'), (s) => s.textContent),
    }));
    assert.equal(head.policies.length, 1, 'one policy');
    const directives = head.policies[0].split(';').map((d) => d.trim().split(/\s+/));
    assert.deepEqual(directives.map(([name]) => name).sort(),
                     ['base-uri', 'default-src', 'form-action', 'img-src', 'manifest-src', 'script-src',
                      'style-src', 'worker-src'], 'the directives, each once');
    assert.deepEqual(Object.fromEntries(directives.map(([name, ...values]) => [name, values])), {
      'default-src': ["'none'"],
      'script-src': [...head.scripts.map(cspHash), "'wasm-unsafe-eval'"],
      'style-src': head.styles.map(cspHash),
      'img-src': ["'self'", 'data:'],
      'manifest-src': ["'self'"],
      'worker-src': ["'self'"],
      'base-uri': ["'none'"],
      'form-action': ["'none'"],
    });
  },
};
