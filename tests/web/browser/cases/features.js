'use strict';
// What the page does beyond the dialog: colours typed as hex codes, names a
// screen reader says, the 100 % view, and the page without script, on paper,
// in the dark, at the user's font size and on a narrow screen (the views on
// screens of every size and ratio: views.js).
const assert = require('node:assert/strict');
const { cspHash } = require('../../../../web/page/csp-hash');
const { previewDiffers, fittedOnScreen } = require('../pictures');

const GREY = '808080';
const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
const frames = (page) => page.evaluate(() => new Promise((done) =>
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done)))));

// A row as the user sees it, and what else a colour changes.
function rowState(page, k) {
  return page.evaluate((k) => {
    const hex = document.getElementById(`band${k}-hex`);
    return {
      hex: hex.value,
      color: document.getElementById(`band${k}-color`).value,
      invalid: hex.getAttribute('aria-invalid') === 'true',
      message: document.getElementById(`band${k}-hex-error`).textContent,
      hash: location.hash,
      command: document.getElementById('command').value,
    };
  }, k);
}

const axeTags = { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21aa', 'wcag22aa', 'best-practice'] } };

async function noViolations(page, state) {
  const violations = await page.axe(axeTags);
  assert.deepEqual(violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`), [],
                   `axe finds nothing ${state}`);
}

// WCAG's contrast ratio of two CSS colours "rgb(r, g, b)".
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, b] = css.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

// The focused control's outline and the background it is drawn on.
function focusRing(page) {
  return page.evaluate(() => {
    const control = document.activeElement;
    const style = getComputedStyle(control);
    let back = control.parentElement;
    while (back && /rgba\(0, 0, 0, 0\)|transparent/.test(getComputedStyle(back).backgroundColor)) back = back.parentElement;
    return {
      id: control.id,
      style: style.outlineStyle,
      width: parseFloat(style.outlineWidth),
      color: style.outlineColor,
      background: getComputedStyle(back || document.documentElement).backgroundColor,
    };
  });
}

module.exports = {
  // The hex field is how WebKit's keyboard users set a colour at all.
  async hex_fields_set_colours_by_keyboard(t) {
    const page = await t.open('');
    const entries = [
      // [typed, then, the colour it sets]
      ['#c82850', 'Enter', 'C82850'],
      ['2060A0', 'Tab', '2060A0'],
      ['#FfEeDd', 'Enter', 'FFEEDD'],
    ];
    for (const [typed, key, colour] of entries) {
      await page.type('#band2-hex', typed);
      await page.press(key);
      const row = await rowState(page, 2);
      assert.deepEqual(row, {
        hex: colour, color: `#${colour.toLowerCase()}`, invalid: false, message: '',
        hash: `#5:${GREY},5:${colour}`, command: `bandas-cli 5:${GREY} 5:${colour}`,
      }, `"${typed}" then ${key}`);
    }
    await page.setColor('#band1-color', '#123abc');
    assert.equal((await rowState(page, 1)).hex, '123ABC', 'the colour input sets the hex field');
    assert.equal(await previewDiffers(page, t.cli(['5:123ABC', '5:FFEEDD'])), '');

    const before = await rowState(page, 2);
    for (const typed of ['12345', 'GG0000', '#1234567', '  ', 'rojo']) {
      await page.type('#band2-hex', typed);
      await page.press('Enter');
      const row = await rowState(page, 2);
      assert.ok(row.invalid, `"${typed}" is marked invalid`);
      assert.match(row.message, /seis cifras hexadecimales/, `"${typed}" is said to be wrong`);
      assert.deepEqual({ ...row, hex: before.hex, invalid: false, message: '' }, before, `"${typed}" changes nothing`);
    }
    assert.equal(await previewDiffers(page, t.cli(['5:123ABC', '5:FFEEDD'])), '', 'a refused code leaves the picture');
    await page.type('#band2-hex', '00ff00');
    await page.press('Enter');
    const fixed = await rowState(page, 2);
    assert.deepEqual([fixed.hex, fixed.invalid, fixed.message], ['00FF00', false, ''], 'a good code clears the mark');
    await page.evaluate(() => new Promise((done) => {
      window.addEventListener('hashchange', () => setTimeout(done), { once: true });
      location.hash = '#7:ABCDEF,9:010203,3:FFFFFF';
    }));
    const linked = await page.evaluate(() => [1, 2, 3, 4].map((k) => document.getElementById(`band${k}-hex`).value));
    assert.deepEqual(linked, ['ABCDEF', '010203', 'FFFFFF', GREY], 'a link sets the hex fields');
  },

  async names_say_what_each_control_is(t) {
    const page = await t.open('');
    const groups = await page.evaluate(() => Array.from(document.querySelectorAll('#rows [role="group"]'),
      (group) => group.getAttribute('aria-labelledby').split(' ').map((id) => document.getElementById(id).textContent).join(' ')));
    assert.deepEqual(groups, range(1, 7).map((k) => `${k}º color`));
    if (t.can('devtools')) {
      // The names as the engine's accessibility tree gives them to a screen reader.
      const { nodes } = await page.cdp('Accessibility.getFullAXTree', {});
      const named = nodes.filter((node) => !node.ignored && node.name && node.name.value)
        .map((node) => `${node.role.value}: ${node.name.value}`);
      for (const k of range(1, 7)) {
        for (const name of [`group: ${k}º color`, `combobox: Ancho de la banda ${k}`,
                            `ColorWell: Color de la banda ${k}`, `textbox: Código del color de la banda ${k}`]) {
          assert.ok(named.includes(name), `the tree has "${name}"`);
        }
      }
    }
    await noViolations(page, 'in the starting state');
    await page.select('#band-count', '7');
    await noViolations(page, 'with 7 bands');
    await page.type('#band3-hex', 'nada');
    await page.press('Enter');
    await noViolations(page, 'with a code marked invalid');
    await page.click('#zoom');
    await noViolations(page, 'in the 100 % view');
    const bad = await t.open('#10:C82850,1:2060A0');
    await noViolations(bad, 'with a bad link');
  },

  async the_100_percent_view_is_the_exact_picture(t) {
    const page = await t.open('#3:C82850,2:FFFFFF');
    const view = () => page.evaluate(() => ({
      pressed: document.getElementById('zoom').getAttribute('aria-pressed'),
      exact: document.getElementById('preview').getBoundingClientRect().width,
      fitted: document.getElementById('preview-fit').getBoundingClientRect().width > 0,
    }));
    assert.deepEqual(await view(), { pressed: 'false', exact: 0, fitted: true });
    await page.focus('#zoom');
    await page.press('Enter');
    assert.deepEqual(await view(), { pressed: 'true', exact: 1200, fitted: false }, 'the picture at 100 %, pixel for pixel');
    assert.equal(await previewDiffers(page, t.cli(['3:C82850', '2:FFFFFF'])), '');
    await page.select('#band1-width', '9');
    await page.type('#band2-hex', '000000');
    await page.press('Enter');
    assert.equal(await previewDiffers(page, t.cli(['9:C82850', '2:000000'])), '', 'changes while it shows');
    await page.click('#zoom');
    assert.deepEqual(await view(), { pressed: 'false', exact: 0, fitted: true });
    await frames(page);
    const seen = await fittedOnScreen(t, page, ['9:C82850', '2:000000']);
    assert.ok(seen.worst <= 24 && seen.mean <= 1, `the fitted view again, with the new choices: ${seen.at}, ` +
              `worst row ${seen.row} off by ${seen.worst}, mean ${seen.mean.toFixed(2)}`);
  },

  // The page as written, before any script: the defaults, everything
  // disabled, and a note saying why.
  async without_script_the_defaults_and_a_note(t) {
    const page = await t.open('');
    t.note(await page.withoutScript());
    const seen = await page.evaluate(() => {
      const byId = (id) => document.getElementById(id);
      const text = (list) => list.options[list.selectedIndex].textContent;
      const controls = Array.from(document.querySelectorAll('select, input, button'));
      return {
        noscript: document.querySelector('noscript').textContent.includes('necesita JavaScript'),
        count: text(byId('band-count')),
        rows: [1, 2, 3, 4, 5, 6, 7].map((k) => `${text(byId(`band${k}-width`))} ${byId(`band${k}-color`).value} ${byId(`band${k}-hex`).value}`),
        off: Array.from(document.querySelectorAll('.row'), (row) => row.classList.contains('off')),
        command: byId('command').value,
        enabled: controls.filter((control) => !control.disabled).map((control) => control.id),
        marked: performance.getEntriesByName('bandas-first-preview').length,
      };
    });
    assert.deepEqual(seen, {
      noscript: true, count: '2 colores', rows: Array(7).fill('05 px #808080 808080'),
      off: [false, false, true, true, true, true, true],
      command: 'bandas-cli 5:808080 5:808080', enabled: [], marked: 0,
    });
  },

  // A browser without WebAssembly: the page says so, and "Crear" stays
  // disabled and looks it.
  async without_webassembly_crear_stays_disabled(t) {
    const page = await t.open('');
    const enabledLook = await page.evaluate(() => getComputedStyle(document.getElementById('create')).backgroundColor);
    t.note(await page.withoutWebAssembly());
    const until = Date.now() + 10000;
    let seen;
    do {
      await new Promise((done) => setTimeout(done, 100));
      seen = await page.evaluate(() => {
        const create = document.getElementById('create');
        return { note: document.getElementById('note').textContent, disabled: create && create.disabled,
                 look: create && getComputedStyle(create).backgroundColor };
      }).catch(() => ({ note: '' }));
    } while (!seen.note && Date.now() < until);
    assert.match(seen.note, /WebAssembly/);
    assert.equal(seen.disabled, true);
    assert.notEqual(seen.look, enabledLook, 'a disabled "Crear" does not look like the enabled one');
  },

  async disabled_crear_looks_disabled(t) {
    const page = await t.open('');
    const looks = await page.evaluate(() => {
      const create = document.getElementById('create');
      const look = () => {
        const style = getComputedStyle(create);
        return [style.backgroundColor, style.color, style.borderStyle].join(' ');
      };
      const enabled = look();
      create.disabled = true;
      const disabled = look();
      create.disabled = false;
      return { enabled, disabled };
    });
    assert.notEqual(looks.disabled, looks.enabled);
    assert.ok(contrast(looks.disabled.match(/rgba?\([^)]*\)/g)[0], looks.enabled.match(/rgba?\([^)]*\)/g)[0]) > 1.5,
              `a disabled "Crear" (${looks.disabled}) is not the enabled one (${looks.enabled})`);
  },

  async focus_ring_stands_out(t) {
    for (const scheme of ['light', 'dark']) {
      const page = await t.open('');
      if (scheme === 'dark') {
        t.note(await page.emulateMedia({ colorScheme: 'dark' }));
        const back = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
        assert.ok(contrast(back, 'rgb(0, 0, 0)') < 2, `the page follows the system's dark scheme (${back})`);
        await noViolations(page, 'in the dark scheme');
      }
      for (let i = 0; i < 8; i++) {
        await page.press('Tab');
        const ring = await focusRing(page);
        if (ring.id === 'zoom' || ring.id === 'band1-hex' || ring.id === 'band-count') {
          assert.equal(ring.style, 'solid', `${scheme}: ${ring.id} has a focus ring`);
          assert.ok(ring.width >= 2, `${scheme}: ${ring.id}'s ring is ${ring.width} px`);
          const ratio = contrast(ring.color, ring.background);
          assert.ok(ratio >= 3, `${scheme}: ${ring.id}'s ring ${ring.color} on ${ring.background} is ${ratio.toFixed(2)}:1`);
        }
      }
      await page.close();
    }
  },

  async print_shows_the_picture_and_the_bands_in_words(t) {
    const page = await t.open('#10:C82850,2:FFFFFF,5:2060A0');
    await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
    t.note(await page.emulateMedia({ media: 'print' }));
    const printed = await page.evaluate(() => {
      const shown = (selector) => document.querySelector(selector).getBoundingClientRect().height > 0;
      return {
        controls: ['.dialog', '.command', '#zoom', '#preview-fit'].filter(shown),
        picture: shown('#preview'),
        bands: Array.from(document.querySelectorAll('#print-bands li'),
          (item) => `${getComputedStyle(item.querySelector('.swatch')).backgroundColor} ${item.textContent}`),
        // What makes the paper again: the command and the link, shown.
        again: ['print-command', 'print-link'].map((id) => shown(`#${id}`) && document.getElementById(id).textContent),
      };
    });
    assert.deepEqual(printed, {
      controls: [], picture: true,
      bands: ['rgb(200, 40, 80) 10 px, color C82850', 'rgb(255, 255, 255) 2 px, color FFFFFF',
              'rgb(32, 96, 160) 5 px, color 2060A0'],
      again: ['Orden: bandas-cli 10:C82850 2:FFFFFF 5:2060A0', `Enlace: ${await page.evaluate(() => location.href)}`],
    });
    assert.match(printed.again[1], /#10:C82850,2:FFFFFF,5:2060A0$/);
    assert.equal(await previewDiffers(page, t.cli(['10:C82850', '2:FFFFFF', '5:2060A0'])), '', 'the printed picture is exact');
  },

  async font_size_is_the_users(t) {
    const page = await t.open('');
    await frames(page);
    const sizes = await page.evaluate(() => [document.documentElement, document.querySelector('h1')]
      .map((element) => getComputedStyle(element).fontSize));
    assert.deepEqual(sizes, ['24px', '36px']);
  },

  // Head, policy and the page's one file: the policy allows exactly the
  // page's own script and style, by hash.
  async the_policy_allows_only_the_page_itself(t) {
    const page = await t.open('');
    const head = await page.evaluate(() => ({
      policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
      description: document.querySelector('meta[name="description"]').content,
      scripts: Array.from(document.querySelectorAll('script:not([type])'), (s) => s.textContent),
      styles: Array.from(document.querySelectorAll('style'), (s) => s.textContent),
    }));
    const directives = Object.fromEntries(head.policy.split(';').map((d) => d.trim().split(/\s+/)).map(([n, ...v]) => [n, v]));
    assert.deepEqual(directives['default-src'], ["'none'"]);
    assert.deepEqual(directives['script-src'], [...head.scripts.map(cspHash), "'wasm-unsafe-eval'"]);
    assert.deepEqual(directives['style-src'], head.styles.map(cspHash));
    assert.ok(!head.policy.includes('unsafe-inline'));
    assert.match(head.description, /1200 × 900/);
  },

  // At 320 px the picture stays on top while the last row is chosen, and
  // the command wraps instead of being cut.
  async narrow_screen_keeps_the_preview_in_view(t) {
    const page = await t.open('#5:111111,6:222222,7:333333,8:444444,9:555555,10:666666,11:777777', { width: 320, height: 640 });
    await page.focus('#band7-hex');
    await frames(page);
    const seen = await page.evaluate(() => {
      const rect = (id) => document.getElementById(id).getBoundingClientRect();
      const fit = rect('preview-fit');
      const field = rect('band7-hex');
      const picture = document.querySelector('.picture').getBoundingClientRect();
      const command = document.getElementById('command');
      return {
        scrolled: scrollY > 0,
        fitInView: fit.top >= 0 && fit.bottom <= innerHeight,
        // Below the picture, and seen at least in part (WebKit's focus
        // scrolls the field to just past the bottom edge).
        fieldInView: field.top >= picture.bottom && field.top + field.height / 2 <= innerHeight,
        commandFits: command.scrollWidth <= command.clientWidth && command.scrollHeight <= command.clientHeight + 2 &&
                     command.getBoundingClientRect().right <= document.documentElement.clientWidth,
      };
    });
    assert.deepEqual(seen, { scrolled: true, fitInView: true, fieldInView: true, commandFits: true });
  },
};

// The browser-wide settings a case needs (run_cases.js applies them per
// page where the engine can, else in a session of their own).
module.exports.font_size_is_the_users.needs = { defaultFontSize: 24 };
