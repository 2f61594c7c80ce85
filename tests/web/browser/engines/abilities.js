'use strict';
// What a case may ask of an engine, and the four answers an adapter's table
// gives for each: the engine does it by its own means (own), the harness
// plays an equivalent in the page or on a copy of it (equivalent), the
// engine takes it only as a setting it is started with, so a session of its
// own is started with it (atStart), or not at all, and why (not). Every
// adapter answers for every ability; run_cases.js and the cases ask nothing
// else about an engine.

// Each ability: a setting of the whole browser (a case asks for it with a
// value), the adapter's primitive on a tab that does it by the engine's own
// means, and whether the harness has an equivalent of its own.
const ABILITIES = {
  // Settings of the whole browser.
  devicePixelRatio: { setting: true },
  defaultFontSize: { setting: true, primitive: 'setFontSize' },
  // What a case does with a tab or an open page.
  newRatio: { primitive: 'setRatio' }, // its pixel ratio changed, its CSS size kept
  devtools: { primitive: 'cdp' }, // the DevTools protocol
  offline: { primitive: 'setOffline' }, // the tab's network taken away
  beforeLoad: { primitive: 'beforeLoad' }, // a script run before the page's own
  reload: { primitive: 'reload' },
  console: { primitive: 'messages' }, // every console message, of any level
  withoutScript: { primitive: 'reloadWithoutScript', equivalent: true },
  withoutWebAssembly: { primitive: 'reloadWithFirst', equivalent: true },
  media: { primitive: 'emulateMedia', equivalent: true }, // the page on paper
  colorScheme: { primitive: 'emulateMedia', equivalent: true },
  pointer: { primitive: 'emulateMedia', equivalent: true }, // a kind of pointer
  partScreenshot: { primitive: 'screenshotPngOf', equivalent: true }, // a part of the screen alone
};

// The answers, as an adapter's table writes them. `how` says the means;
// atStart's `only` lists the values it is played at (any when absent) and
// `why` says why not the others.
const own = (how) => ({ by: 'own', how });
const equivalent = () => ({ by: 'equivalent' });
const atStart = (how, { only, why } = {}) => ({ by: 'atStart', how, only, why });
const not = (why) => ({ by: 'not', why });

// What is wrong with an adapter's table, one line each: an ability it does
// not answer or that does not exist, an answer that the ability cannot have.
function tableFaults(table) {
  const faults = [];
  for (const name of Object.keys(table)) if (!ABILITIES[name]) faults.push(`${name} is no ability`);
  for (const [name, ability] of Object.entries(ABILITIES)) {
    const answer = table[name];
    if (!answer) faults.push(`${name} is not answered`);
    else if (answer.by === 'own' && !ability.primitive) faults.push(`${name} has no primitive to be the engine's own`);
    else if (answer.by === 'equivalent' && !ability.equivalent) faults.push(`${name} has no equivalent`);
    else if (answer.by === 'atStart' && !ability.setting) faults.push(`${name} is no setting to start with`);
    else if (answer.by === 'not' && !answer.why) faults.push(`${name} is not done, but says not why`);
    else if (!['own', 'equivalent', 'atStart', 'not'].includes(answer.by)) faults.push(`${name} is answered ${answer.by}`);
  }
  return faults;
}

// Why the engine cannot play `ability` at `value` (true for no value), or
// '' when it can.
function cannot(table, ability, value) {
  const answer = table[ability];
  if (answer.by === 'not') return answer.why;
  if (answer.by === 'atStart' && answer.only && !answer.only.includes(value)) return answer.why;
  return '';
}

module.exports = { ABILITIES, own, equivalent, atStart, not, tableFaults, cannot };
