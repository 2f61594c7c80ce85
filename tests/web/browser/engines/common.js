'use strict';
// What the three engines' adapters share: how a start-up fails, which
// requests a page from disk may make, how a download is picked up from the
// browser's folder, and the page calls that are the same script everywhere.
const fs = require('node:fs');
const path = require('node:path');
const { fileURLToPath, pathToFileURL } = require('node:url');
const { cspHash } = require('../../../../web/page/csp-hash');
const { decodePng } = require('../png');
const { ABILITIES } = require('./abilities');

// The engine cannot run on this machine (exit 77), as against a set-up
// failure of ours (exit 1).
class CannotStart extends Error {}
class SetUpFailed extends Error {}

const isLocal = (url) => /^(file|data|blob|about):/.test(url);

// A request the page may make: from disk nothing but local URLs; a page
// opened from a server also its own origin.
function allowedRequest(url, origin) {
  return isLocal(url) || (origin !== undefined && new URL(url).origin === origin);
}

function requireNpm(name) {
  try {
    return require(name);
  } catch (error) {
    throw new SetUpFailed(`${name} is not installed in tests/web (npm ci --ignore-scripts there; ` +
                          `the test fixture web.npm does it): ${error.message.split('\n')[0]}`);
  }
}

// A folder of the run's own, made now.
function folder(work, name) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir);
  return dir;
}

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Names a browser gives a file while it is still writing it.
const PARTIAL = /\.(part|crdownload|download|wkdownload)$/;
// A browser's own files in the folder (WebKit's HOME) start with a dot.
const files = (dir) => fs.readdirSync(dir).filter((name) => !name.startsWith('.'));

// The one file that `activate` makes the browser save into `dir`, once no
// partial file is left and its size has held still.
async function downloadInto(dir, activate, timeoutMs = 30000) {
  for (const name of files(dir)) fs.rmSync(path.join(dir, name), { recursive: true, force: true });
  await activate();
  const until = Date.now() + timeoutMs;
  let last = '';
  while (Date.now() < until) {
    await delay(100);
    const names = files(dir);
    const done = names.filter((name) => !PARTIAL.test(name));
    if (done.length === 1 && done.length === names.length) {
      const size = fs.statSync(path.join(dir, done[0])).size;
      const seen = `${done[0]} ${size}`;
      if (size > 0 && seen === last) return { name: done[0], bytes: fs.readFileSync(path.join(dir, done[0])) };
      last = seen;
    } else {
      last = '';
    }
  }
  throw new Error(`no download finished in ${timeoutMs / 1000} s; ${dir} holds: ${files(dir).join(', ') || 'nothing'}`);
}

const FIRST_PREVIEW_MS = 20000;

// Resolves once the page that `raw` shows has its first preview on screen
// and every choice in its lists (added just after the first frame).
async function firstPreview(raw, what) {
  const until = Date.now() + FIRST_PREVIEW_MS;
  while (!(await raw.evaluate(() => performance.getEntriesByName('bandas-first-preview').length > 0 &&
                                    performance.getEntriesByName('bandas-ready').length > 0))) {
    if (Date.now() > until) throw new Error(`${what}: no first preview in ${FIRST_PREVIEW_MS / 1000} s`);
    await delay(25);
  }
}

// What a tab may be asked to do before it loads its page: the ability, and
// how the adapter's primitive does it.
const BEFORE_LOAD = {
  offline: (raw) => raw.setOffline(true),
  beforeLoad: (raw, script) => raw.beforeLoad(script),
};

// A new tab of `engine` at `url` (a page from a server may also ask its own
// origin), once the page has its first preview on screen: { raw, page }.
// options.offline: the tab has no network from the start; options.beforeLoad:
// a function run in every document of the tab before the page's own script;
// options.settings: the browser-wide settings the engine gives one page
// (its table's own), given to this one once it shows.
async function openTab(engine, url, options = {}) {
  const origin = /^https?:/.test(url) ? new URL(url).origin : undefined;
  const tab = await engine.newTab({ ...options, origin });
  try {
    for (const [ability, apply] of Object.entries(BEFORE_LOAD)) {
      if (!options[ability]) continue;
      const answer = engine.abilities[ability];
      if (answer.by !== 'own') throw new SetUpFailed(`${engine.version}: a tab cannot be opened with ${ability}: ${answer.why}`);
      await apply(tab.raw, options[ability]);
    }
    await tab.raw.goto(url);
    await firstPreview(tab.raw, url);
    for (const [setting, value] of Object.entries(options.settings || {})) {
      await tab.raw[ABILITIES[setting].primitive](value);
    }
  } catch (error) {
    await tab.raw.close().catch(() => {});
    throw error;
  }
  return tab;
}

// How a script that drives an engine ends when the engine would not start
// or was not set up.
function exitForStart(error, who) {
  if (error instanceof CannotStart) {
    console.log(`SKIPPED: ${error.message}`);
    process.exit(77);
  }
  console.error(error instanceof SetUpFailed ? `SET-UP FAILED: ${error.message}` : `${who}: ${error.stack || error}`);
  process.exit(1);
}

// A copy of the page at the file URL `url`, changed by `edit`, written into
// `dir` as `name`: its URL, with the same fragment. How an engine that cannot
// change what a page is allowed plays a page that is not allowed it.
function copyOfPage(url, dir, name, edit) {
  const [file, fragment] = url.split('#');
  if (!file.startsWith('file:')) throw new SetUpFailed(`${url} is no page on disk to copy`);
  const copy = path.join(dir, name);
  fs.writeFileSync(copy, edit(fs.readFileSync(fileURLToPath(file), 'utf8')));
  return pathToFileURL(copy).href + (fragment === undefined ? '' : `#${fragment}`);
}

function replaceIn(html, from, to, what) {
  if (!html.includes(from)) throw new SetUpFailed(`the page has no ${what} (${from})`);
  return html.split(from).join(to);
}

// The page with `script` run before everything else of it; the policy
// allows it by its hash, as it allows the page's own.
function withFirstScript(html, script) {
  const policy = /<meta http-equiv="Content-Security-Policy" content="[^"]*">/.exec(html);
  if (!policy) throw new SetUpFailed('the page has no policy to add a script to');
  const allowed = policy[0].replace('script-src ', `script-src ${cspHash(script)} `);
  return html.replace(policy[0], `${allowed}<script>${script}</script>`);
}

// The page as a browser without script builds it: its scripts, otherwise
// byte for byte the same, are of a type nothing runs.
function withoutScripts(html) {
  return replaceIn(html, '<script>', '<script type="text/plain">', 'script to turn off');
}

// The page's own @media rules for print, a colour scheme or a kind of
// pointer switched on and the others off, through the CSSOM (the policy
// allows that): a page shown as the engine would show it on paper, in the
// dark or under a finger when the engine itself cannot be told so. Run in
// the page.
function switchMediaRules({ media, colorScheme, pointer }) {
  const switched = [];
  const visit = (rules) => {
    for (const rule of Array.from(rules)) {
      if (rule instanceof CSSMediaRule) {
        const text = rule.media.mediaText;
        let on = null;
        if (media && /\b(print|screen)\b/.test(text)) on = new RegExp(`\\b${media}\\b`).test(text);
        const scheme = /prefers-color-scheme:\s*(\w+)/.exec(text);
        if (colorScheme && scheme) on = scheme[1] === colorScheme;
        const kind = /\(pointer:\s*(\w+)\)/.exec(text);
        if (pointer && kind) on = kind[1] === pointer;
        if (on !== null) {
          rule.media.mediaText = on ? 'all' : 'not all';
          switched.push(`${text} ${on ? 'on' : 'off'}`);
        }
      }
      if (rule.cssRules) visit(rule.cssRules);
    }
  };
  for (const sheet of Array.from(document.styleSheets)) visit(sheet.cssRules);
  // The browser's own colours (the canvas, controls) follow the scheme too.
  if (colorScheme) document.documentElement.style.colorScheme = colorScheme;
  return switched;
}

const AXE = path.join(__dirname, '..', '..', 'node_modules', 'axe-core', 'axe.min.js');

// The part `rect` of a decoded picture, as far as the picture reaches.
function cropImage(image, { x, y, width, height }) {
  const w = Math.max(0, Math.min(width, image.width - x));
  const h = Math.max(0, Math.min(height, image.height - y));
  const data = new Uint8Array(w * h * 4);
  for (let row = 0; row < h; row++) {
    const from = ((y + row) * image.width + x) * 4;
    data.set(image.data.subarray(from, from + w * 4), row * w * 4);
  }
  return { width: w, height: h, data };
}

// The page object of the cases over an adapter's few primitives, each
// ability played as the adapter's table says: by the engine's own
// primitive, or by the harness's equivalent.
function casePage(raw, downloadDir, abilities) {
  for (const [name, answer] of Object.entries(abilities)) {
    const { primitive } = ABILITIES[name];
    if (answer.by === 'own' && !(primitive in raw)) {
      throw new SetUpFailed(`the table says the engine can ${name} by its own means, but its adapter has no ${primitive}`);
    }
  }
  const isOwn = (name) => {
    const answer = abilities[name];
    if (answer.by === 'not') throw new SetUpFailed(`the engine cannot ${name} (${answer.why}): a case that needs it asks t.can or says so in its needs`);
    return answer.by === 'own';
  };
  const page = {
    evaluate: (fn, arg) => raw.evaluate(fn, arg),
    // A user's pick: the option's value, then input and change, as the
    // browser sends them.
    select: (selector, value) => raw.evaluate(({ selector, value }) => {
      const list = document.querySelector(selector);
      if (!list) throw new Error(`no ${selector}`);
      if (!Array.from(list.options).some((option) => option.value === value)) {
        throw new Error(`${selector} has no option ${value}`);
      }
      list.value = value;
      list.dispatchEvent(new Event('input', { bubbles: true }));
      list.dispatchEvent(new Event('change', { bubbles: true }));
    }, { selector, value }),
    // The colour chooser is the system's own window: what it does on a
    // choice is set the value and send input and change.
    setColor: (selector, colour) => raw.evaluate(({ selector, colour }) => {
      const input = document.querySelector(selector);
      if (!input) throw new Error(`no ${selector}`);
      input.value = colour;
      input.dispatchEvent(new Event('input', { bubbles: true }));
      input.dispatchEvent(new Event('change', { bubbles: true }));
    }, { selector, colour }),
    async type(selector, text) {
      await raw.focus(selector);
      await raw.evaluate((selector) => {
        const field = document.querySelector(selector);
        if (typeof field.select === 'function') field.select();
      }, selector);
      await raw.typeText(text);
    },
    press: (key) => raw.press(key),
    focus: (selector) => raw.focus(selector),
    click: (selector) => raw.click(selector),
    download: (activate) => downloadInto(downloadDir, activate),
    async screenshot() {
      return decodePng(await raw.screenshotPng());
    },
    // Parts of the screen in device pixels, cut from one whole screenshot
    // where the engine cannot make just those parts.
    async screenshotOf(rects) {
      if (isOwn('partScreenshot')) {
        const parts = [];
        for (const rect of rects) parts.push(decodePng(await raw.screenshotPngOf(rect)));
        return parts;
      }
      const whole = decodePng(await raw.screenshotPng());
      return rects.map((rect) => cropImage(whole, rect));
    },
    resize: (width, height) => raw.resize(width, height),
    async axe(options = {}) {
      if (!fs.existsSync(AXE)) throw new SetUpFailed(`no axe-core at ${AXE} (npm ci in tests/web)`);
      await raw.evaluateSource(fs.readFileSync(AXE, 'utf8'));
      return raw.evaluate(async (options) => (await window.axe.run(document, options)).violations, options);
    },
    close: () => raw.close(),
    // The open page again as a browser with script off shows it; says how.
    async withoutScript() {
      if (isOwn('withoutScript')) {
        await raw.reloadWithoutScript();
        return abilities.withoutScript.how;
      }
      await raw.gotoCopy('no-script.html', withoutScripts);
      return 'a copy of the page whose scripts are of a type nothing runs';
    },
    // The open page again in a browser without WebAssembly; says how.
    async withoutWebAssembly() {
      const script = 'delete globalThis.WebAssembly;';
      if (isOwn('withoutWebAssembly')) {
        await raw.reloadWithFirst(script);
        return abilities.withoutWebAssembly.how;
      }
      await raw.gotoCopy('no-webassembly.html', (html) => withFirstScript(html, script));
      return 'a copy of the page with a first script, allowed by its hash, deleting WebAssembly';
    },
    // The open page on paper (media 'print'), in a colour scheme or under a
    // kind of pointer (the page's own rules, in every engine); says how.
    async emulateMedia(options) {
      const asked = Object.keys(options);
      if (asked.every(isOwn)) {
        await raw.emulateMedia(options);
        return [...new Set(asked.map((name) => abilities[name].how))].join('; ');
      }
      const switched = await raw.evaluate(switchMediaRules, options);
      return `the page's own @media rules switched through the CSSOM (${switched.join('; ')})`;
    },
  };
  // What only some engines can do, where their table says they do.
  const ONLY_SOME = {
    newRatio: ['setRatio', (width, height, ratio) => raw.setRatio(width, height, ratio)],
    devtools: ['cdp', (method, params) => raw.cdp(method, params)],
    offline: ['setOffline', (offline) => raw.setOffline(offline)],
    reload: ['reload', async () => {
      await raw.reload();
      await firstPreview(raw, 'the reloaded page');
    }],
    // Every console message of the tab so far, of any level.
    console: ['consoleMessages', () => [...raw.messages]],
  };
  for (const [name, [method, play]] of Object.entries(ONLY_SOME)) {
    if (abilities[name].by === 'own') page[method] = play;
  }
  return page;
}

module.exports = {
  CannotStart, SetUpFailed, openTab, exitForStart, isLocal, allowedRequest, requireNpm, folder, delay, downloadInto, casePage, copyOfPage,
};
