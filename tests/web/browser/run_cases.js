'use strict';
// run_cases.js ENGINE PAGE CLI [--cases=FILE] [--NAME=VALUE...] [CASE...]:
// the page's cases (every file of cases/, in sorted order, or only FILE; all
// of them when none is named) in one browser, started once: ENGINE is
// chromium, firefox or webkit (engines/). The page is opened from disk; any
// request it may not make, console error or warning, or page error fails the
// case. The expected pictures come from bandas-cli of the same tree. Each
// --NAME=VALUE reaches the cases as t.args.NAME (e.g. a file they need).
// A case says what it needs of an engine beyond what every engine does in
// run.needs (e.g. { defaultFontSize: 24 } or { newRatio: true }), and asks
// the rest as it plays (t.can): both are answered by the adapter's table of
// abilities (engines/abilities.js). What the engine does by its own means
// or the harness by an equivalent runs with the others (a setting given to
// each page the case opens); a setting the engine takes only at its start
// runs in a session of its own, one per distinct set of settings; what it
// cannot do at all skips the case, with why.
// Prints one line per case; exit 0 all passed or skipped, 1 a case failed
// (or SET-UP FAILED), 77 the engine cannot start on this machine.
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { SetUpFailed, openTab, exitForStart, folder } = require('./engines/common');
const { ABILITIES, tableFaults, cannot } = require('./engines/abilities');

const ENGINES = ['chromium', 'firefox', 'webkit'];
const USAGE = `usage: run_cases.js ${ENGINES.join('|')} PAGE CLI [--cases=FILE] [--NAME=VALUE...] [CASE...]`;
const CASE_MS = 180000;

const [engineName, pageFile, cli, ...rest] = process.argv.slice(2);
const wanted = rest.filter((arg) => !arg.startsWith('--'));
// The --NAME=VALUE arguments but --cases, read by main().
const args = {};

function readArgs() {
  for (const arg of rest.filter((a) => a.startsWith('--'))) {
    const named = /^--([\w-]+)=(.*)$/s.exec(arg);
    if (!named) throw new SetUpFailed(`${arg} is no --NAME=VALUE; ${USAGE}`);
    args[named[1]] = named[2];
  }
}

class Skipped extends Error {}

function loadCases() {
  const dir = path.join(__dirname, 'cases');
  const files = args.cases ? [path.resolve(args.cases)]
    : fs.readdirSync(dir).filter((name) => name.endsWith('.js')).sort().map((name) => path.join(dir, name));
  delete args.cases;
  const cases = new Map();
  for (const file of files) {
    if (!fs.existsSync(file)) throw new SetUpFailed(`no case file ${file}`);
    for (const [name, run] of Object.entries(require(file))) {
      if (cases.has(name)) throw new SetUpFailed(`the case ${name} is in two files`);
      cases.set(name, run);
    }
  }
  const unknown = wanted.filter((name) => !cases.has(name));
  if (unknown.length) throw new SetUpFailed(`no case ${unknown.join(', ')}; the cases: ${[...cases.keys()].join(', ')}`);
  return wanted.length ? wanted.map((name) => [name, cases.get(name)]) : [...cases];
}

// `ability`, once it is one the tables answer.
function known(ability) {
  if (!ABILITIES[ability]) throw new SetUpFailed(`no ability ${ability}; the abilities: ${Object.keys(ABILITIES).join(', ')}`);
  return ability;
}

// The sessions to start: the first with no setting (always, as it tells
// whether the engine starts at all), one for each distinct set of settings
// that the engine takes only at its start; and the cases it cannot play,
// with why.
function plan(table, cases) {
  const sessions = new Map([['', { settings: {}, list: [] }]]);
  const skipped = [];
  for (const [name, run] of cases) {
    const needs = Object.entries(run.needs || {});
    const whyNot = needs.map(([ability, value]) => cannot(table, known(ability), value)).filter(Boolean);
    if (whyNot.length) {
      skipped.push([name, whyNot.map((why) => `${engineName}: ${why}`).join('; ')]);
      continue;
    }
    const settings = Object.fromEntries(needs.filter(([ability]) => table[ability].by === 'atStart'));
    const key = Object.entries(settings).sort().map(([setting, value]) => `${setting} ${value}`).join(', ');
    if (!sessions.has(key)) sessions.set(key, { settings, list: [] });
    sessions.get(key).list.push([name, run]);
  }
  return { sessions, skipped };
}

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`${what} took over ${ms / 1000} s`)), ms); }),
  ]).finally(() => clearTimeout(timer));
}

// The object each case gets; the pages it opened, to close after it. `work`
// is a folder of the case's own, removed with the run's.
function caseContext(engine, pages, work, notes, needs) {
  // The settings the engine gives one page, given to each the case opens.
  const settings = Object.fromEntries(Object.entries(needs)
    .filter(([ability]) => ABILITIES[ability].setting && engine.abilities[ability].by === 'own'));
  async function openUrl(url, options = {}) {
    const tab = await openTab(engine, url, { ...options, settings });
    pages.push(tab);
    return tab.page;
  }
  return {
    engine: engineName,
    // Whether the engine can do `ability` at all, by whatever means.
    can: (ability) => engine.abilities[known(ability)].by !== 'not',
    skip(why) { throw new Skipped(why); },
    // How a part of the case was played, said on its line.
    note(how) { if (!notes.includes(how)) notes.push(how); },
    cli: (bands) => execFileSync(cli, ['-o', '-', ...bands], { maxBuffer: 8 << 20 }),
    pageFile,
    open: (fragment = '', options = {}) => openUrl(pathToFileURL(pageFile).href + fragment, options),
    openUrl,
    args,
    work,
    // What the case said it needs.
    needs,
  };
}

async function runCase(engine, name, run, work) {
  engine.problems.length = 0;
  const pages = [];
  const notes = [];
  const started = Date.now();
  let outcome;
  try {
    await withTimeout(run(caseContext(engine, pages, work, notes, run.needs || {})), CASE_MS, name);
    for (const tab of pages) await tab.raw.close();
    if (engine.problems.length) {
      throw new Error(`no network request, console error or warning, or page error; there were:\n  ${engine.problems.join('\n  ')}`);
    }
    outcome = 'passed';
  } catch (error) {
    if (error instanceof Skipped) outcome = `skipped: ${error.message}`;
    else if (error instanceof SetUpFailed) outcome = `FAILED: SET-UP FAILED: ${error.message}`;
    else outcome = `FAILED: ${error.stack || error}`;
  }
  for (const tab of pages) await tab.raw.close().catch(() => {});
  console.log(`${name}: ${outcome} (${((Date.now() - started) / 1000).toFixed(1)} s)${notes.map((how) => `\n  ${how}`).join('')}`);
  return outcome.split(':')[0];
}

async function main() {
  if (!ENGINES.includes(engineName)) throw new SetUpFailed(USAGE);
  if (!pageFile || !fs.existsSync(pageFile)) throw new SetUpFailed(`no page at ${pageFile}`);
  if (!cli || !fs.existsSync(cli)) throw new SetUpFailed(`no bandas-cli at ${cli}`);
  readArgs();
  const cases = loadCases();
  const work = fs.mkdtempSync(path.join(os.tmpdir(), `bandas-${engineName}-`));
  const counts = { passed: 0, FAILED: 0, skipped: 0 };
  try {
    // Stopped from outside (CTest's timeout), the browser goes too.
    let engine = null;
    for (const signal of ['SIGINT', 'SIGTERM']) {
      process.once(signal, () => {
        console.log(`${engineName}: stopped by ${signal}`);
        (engine ? engine.close() : Promise.resolve()).finally(() => {
          fs.rmSync(work, { recursive: true, force: true });
          process.exit(1);
        });
      });
    }
    const adapter = require(`./engines/${engineName}`);
    const faults = tableFaults(adapter.abilities);
    if (faults.length) throw new SetUpFailed(`the table of ${engineName}'s abilities: ${faults.join('; ')}`);
    const { sessions, skipped } = plan(adapter.abilities, cases);
    for (const [name, why] of skipped) {
      console.log(`${name}: skipped: ${why}`);
      counts.skipped++;
    }
    let n = 0;
    let started = 0;
    for (const [key, { settings, list }] of sessions) {
      if (key) console.log(`${engineName}: another session, started with ${key}, which it cannot set for one page`);
      try {
        engine = await adapter.start(folder(work, `session-${++started}`), settings);
      } catch (error) {
        // The engine started once already: that it cannot with a setting
        // fails the cases that need it.
        if (!key) throw error;
        for (const [name] of list) console.log(`${name}: FAILED: the session with ${key} did not start: ${error.message}`);
        counts.FAILED += list.length;
        continue;
      }
      try {
        if (!key) console.log(`${engineName}: ${engine.version}`);
        for (const [name, run] of list) counts[await runCase(engine, name, run, folder(work, `case-${++n}`))]++;
      } finally {
        await engine.close();
        engine = null;
      }
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`${engineName}: ${counts.passed} passed, ${counts.FAILED} failed, ${counts.skipped} skipped`);
  return counts.FAILED ? 1 : 0;
}

main().then((code) => process.exit(code), (error) => exitForStart(error, 'FAILED'));
