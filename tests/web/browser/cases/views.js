'use strict';
// The two views of the picture on real screens, read back from screenshots
// device row by device row: the fitted view against the picture box-filtered
// to its height, the 100 % view against the picture's own rows. Each pixel
// ratio is played by a browser started at it (a driver's emulation of a ratio
// is not what the engine reports in device pixels), over many window widths
// from 320 to 1600 px, by resizing it.
const assert = require('node:assert/strict');
const { FINE, fittedOnScreen, fullOnScreen } = require('../pictures');

const HEIGHT = 760;
const frames = (page) => page.evaluate(() => new Promise((done) =>
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done)))));

// The ratios the views are played at; each engine's table says which of
// them it is started at.
const RATIOS = [1, 1.25, 1.5, 1.75, 2, 2.5, 3];

// Widths users meet, none a multiple of 4 but 320 and 1600, and a
// spread from 320 to 1600 of the same widths every run, other ones at each
// ratio (a linear congruential sequence seeded by the ratio).
const MET = [320, 390, 1001, 1002, 1003, 1366, 1600];
const SPREAD = { chromium: 12, firefox: 5, webkit: 4 };

function widthsAt(engine, ratio) {
  let seed = Math.round(ratio * 1000);
  const spread = [];
  for (let i = 0; i < SPREAD[engine]; i++) {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    const width = 320 + ((seed >>> 8) % 1281);
    // Firefox and WebKit, with fewer widths, take none that is a multiple of 4.
    spread.push(engine !== 'chromium' && width % 4 === 0 ? width + 1 : width);
  }
  const met = engine === 'chromium' ? MET : MET.filter((width) => width % 4 !== 0).slice(0, 3);
  return [...new Set([...met, ...spread])].sort((a, b) => a - b);
}

const exact = (seen) => seen.worst <= 24 && seen.mean <= 1;
const said = (seen) => `${seen.at}: worst device row ${seen.row} off by ${seen.worst.toFixed(1)}/255, ` +
  `mean ${seen.mean.toFixed(2)}, shifted ${seen.shift}`;

// Every width at the session's ratio, the 100 % view at two places of its
// scrolling, and a change redrawn.
async function viewsAtEveryWidth(t) {
  const ratio = t.needs.devicePixelRatio || 1;
  const page = await t.open(`#${FINE.join(',')}`, { width: 1280, height: HEIGHT });
  assert.equal(await page.evaluate(() => devicePixelRatio), ratio, 'the browser runs at the ratio it was started at');
  let worst = { worst: -1 };
  const widths = [];
  for (const width of widthsAt(t.engine, ratio)) {
    await page.resize(width, HEIGHT);
    await frames(page);
    const seen = await fittedOnScreen(t, page, FINE);
    widths.push(await page.evaluate(() => innerWidth));
    assert.ok(exact(seen), said(seen));
    if (seen.worst > worst.worst) worst = seen;
  }
  t.note(`fitted, ${widths.length} widths (${widths.join(', ')}): worst ${said(worst)}`);

  await page.resize(1003, HEIGHT);
  await page.click('#zoom');
  await frames(page);
  for (const scrolled of [0, 333]) {
    await page.evaluate((top) => { document.getElementById('full-view').scrollTop = top; }, scrolled);
    await frames(page);
    const seen = await fullOnScreen(t, page, FINE);
    assert.ok(seen.worst <= 1, `100 %, scrolled by ${scrolled} CSS px: ${said(seen)}`);
    t.note(`100 %, scrolled by ${scrolled}: ${seen.rows} device rows, each the picture's own, worst ${seen.worst}`);
  }
  await page.click('#zoom');
  await page.select('#band4-width', '50');
  await frames(page);
  const changed = await fittedOnScreen(t, page, [...FINE.slice(0, 3), '50:2060A0', FINE[4]]);
  assert.ok(exact(changed), `after a change: ${said(changed)}`);
}

const cases = {};
for (const ratio of RATIOS) {
  const name = `views_exact_at_ratio_${String(ratio).replace('.', '_')}`;
  const run = (t) => viewsAtEveryWidth(t);
  if (ratio !== 1) run.needs = { devicePixelRatio: ratio };
  cases[name] = run;
}

// A new ratio on an open page, its CSS size kept, as when the window moves
// to a denser screen: both views are redrawn at the new device pixels.
// (Played through the driver's emulated ratio, which reaches the page as a
// new resolution while what the engine reports in device pixels stays at
// the real ratio: so only with the CSS size kept, where that report does
// not change.)
cases.views_follow_a_new_pixel_ratio = async (t) => {
  const page = await t.open(`#${FINE.join(',')}`, { width: 1002, height: HEIGHT });
  for (const ratio of [2, 1.25]) {
    await page.setRatio(1002, HEIGHT, ratio);
    await frames(page);
    assert.equal(await page.evaluate(() => devicePixelRatio), ratio);
    const seen = await fittedOnScreen(t, page, FINE);
    assert.ok(exact(seen), said(seen));
    await page.click('#zoom');
    await frames(page);
    const full = await fullOnScreen(t, page, FINE);
    assert.ok(full.worst <= 1, `100 %: ${said(full)}`);
    await page.click('#zoom');
    t.note(`to ${ratio}: fitted ${seen.at}, worst ${seen.worst.toFixed(1)}; 100 % worst ${full.worst}`);
  }
};
cases.views_follow_a_new_pixel_ratio.needs = { newRatio: true };

module.exports = cases;
