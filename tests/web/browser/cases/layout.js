'use strict';
// The page's layout on the screens people use: a phone, a tablet held
// upright, a laptop; with a refused code, in the dark, under a finger.
const assert = require('node:assert/strict');

const SEVEN = '#5:111111,6:C82850,7:333333,8:2060A0,9:555555,10:666666,11:777777';

// Where each element is on the page (not on the screen: scrolling aside).
const places = (page, selector) => page.evaluate((selector) => Array.from(document.querySelectorAll(selector), (element) => {
  const box = element.getBoundingClientRect();
  return `${element.id || element.className} ${Math.round(box.left)},${Math.round(box.top + scrollY)} ${Math.round(box.width)}x${Math.round(box.height)}`;
}), selector);

// How far apart two colours "rgb(r, g, b)" are: the sum over the channels.
const apart = (a, b) => a.match(/[\d.]+/g).slice(0, 3).reduce((sum, v, i) => sum + Math.abs(v - b.match(/[\d.]+/g)[i]), 0);

module.exports = {
  // "Crear" is on the screen and takes a tap, with all seven rows on, before
  // any scrolling; the picture is above, whole.
  async phone_crear_in_reach(t) {
    const page = await t.open(SEVEN, { width: 390, height: 844 });
    const seen = await page.evaluate(() => {
      const create = document.getElementById('create').getBoundingClientRect();
      const fit = document.getElementById('preview-fit').getBoundingClientRect();
      const x = create.left + create.width / 2;
      const y = create.top + create.height / 2;
      return {
        scrolled: scrollY,
        createOnScreen: create.top >= 0 && create.bottom <= innerHeight,
        tapped: document.elementFromPoint(x, y) === document.getElementById('create'),
        pictureWhole: fit.top >= 0 && fit.bottom <= innerHeight && fit.width > 300,
      };
    });
    assert.deepEqual(seen, { scrolled: 0, createOnScreen: true, tapped: true, pictureWhole: true });
  },

  // A tablet held upright: the picture across the width it has, all of it
  // on the screen.
  async tablet_preview_takes_the_width(t) {
    const page = await t.open('', { width: 768, height: 1024 });
    const seen = await page.evaluate(() => {
      const fit = document.getElementById('preview-fit').getBoundingClientRect();
      const layout = document.querySelector('.layout').getBoundingClientRect();
      return { width: Math.round(fit.width), room: Math.round(layout.width), onScreen: fit.bottom <= innerHeight };
    });
    assert.deepEqual(seen, { width: seen.room, room: seen.room, onScreen: true });
    assert.ok(seen.room >= 700, `the page's width at 768 px is ${seen.room}`);
  },

  // A code's refusal says so beside the field and moves nothing on the page.
  async refused_code_moves_nothing(t) {
    for (const [width, height] of [[1280, 800], [390, 844]]) {
      const page = await t.open(SEVEN, { width, height });
      const selector = '.row, #create, #command, #zoom, .fit-box';
      const before = await places(page, selector);
      await page.type('#band2-hex', 'rojo');
      await page.press('Enter');
      const message = await page.evaluate(() => {
        const error = document.getElementById('band2-hex-error');
        const box = error.getBoundingClientRect();
        return { text: error.textContent, shown: box.height > 0 && getComputedStyle(error).display !== 'none' };
      });
      assert.ok(message.shown && /seis cifras/.test(message.text), `${width} px: the refusal is said (${message.text})`);
      assert.deepEqual(await places(page, selector), before, `${width} px: nothing moved`);
      await page.close();
    }
  },

  // A disabled code field or list does not look like an enabled one, in
  // either scheme: its text muted and its border dashed, as a disabled
  // button's.
  async disabled_fields_look_disabled_in_both_schemes(t) {
    for (const scheme of ['light', 'dark']) {
      const page = await t.open('');
      t.note(await page.emulateMedia({ colorScheme: scheme }));
      const looks = await page.evaluate(() => ['band1-hex', 'band3-hex', 'band1-width', 'band3-width'].map((id) => {
        const style = getComputedStyle(document.getElementById(id));
        return { ink: style.color, border: style.borderTopStyle };
      }));
      for (const [enabled, disabled, what] of [[looks[0], looks[1], 'code field'], [looks[2], looks[3], 'width list']]) {
        assert.ok(apart(enabled.ink, disabled.ink) >= 24 && disabled.border === 'dashed' && enabled.border !== 'dashed',
                  `${scheme}: a disabled ${what} (${JSON.stringify(disabled)}) against an enabled one (${JSON.stringify(enabled)})`);
      }
      await page.close();
    }
  },

  // Under a finger every control is at least 44 px tall.
  async coarse_pointer_targets_are_44_px(t) {
    const page = await t.open('', { width: 390, height: 844 });
    t.note(await page.emulateMedia({ pointer: 'coarse' }));
    const small = await page.evaluate(() => Array.from(document.querySelectorAll('select, input, button, textarea'))
      .filter((control) => control.getClientRects().length > 0)
      .map((control) => [control.id, control.getBoundingClientRect().height])
      .filter(([, height]) => height < 44));
    assert.deepEqual(small, []);
  },
};
