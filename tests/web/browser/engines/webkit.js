'use strict';
// WebKit: the system's WebKitWebDriver driving MiniBrowser under an Xvfb of
// the run's own, over W3C WebDriver (a few HTTP calls, no npm package).
// MiniBrowser saves downloads into $HOME, so it gets one of the run's own.
// Its console reaches no driver: listeners put into each page once it has
// loaded catch errors and console warnings there (a page that fails before
// that never shows its first preview, which fails the case anyway).
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const { CannotStart, allowedRequest, folder, delay, casePage, copyOfPage } = require('./common');
const { equivalent, atStart, not } = require('./abilities');

const driverPath = process.env.BANDAS_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const browserPath = process.env.BANDAS_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const xvfbPath = '/usr/bin/Xvfb';

const KEYS = {
  Tab: '\uE004', Enter: '\uE007', Space: ' ', ArrowDown: '\uE015', ArrowUp: '\uE013', Escape: '\uE00C', Shift: '\uE008',
};
// W3C WebDriver's name of an element reference.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// The last lines a helper program said, under the reason it gives.
function tail(text) {
  const lines = text.trim().split('\n').filter(Boolean).slice(-6);
  return lines.map((line) => `\n  ${line}`).join('');
}

// An X display of our own: Xvfb picks a free number and says which.
function startXvfb(ratio) {
  return new Promise((resolve, reject) => {
    const xvfb = spawn(xvfbPath, ['-displayfd', '3', '-screen', '0', `${1920 * ratio}x${1200 * ratio}x24`, '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let said = '';
    let errors = '';
    const timer = setTimeout(() => fail('no display in 10 s'), 10000);
    function fail(why) {
      clearTimeout(timer);
      xvfb.kill();
      reject(new CannotStart(`Xvfb cannot start: ${why}${tail(errors)}`));
    }
    xvfb.stderr.on('data', (data) => { errors += data; });
    xvfb.on('error', (error) => fail(error.message));
    xvfb.on('exit', (code) => fail(`it ended with ${code}`));
    xvfb.stdio[3].on('data', (data) => {
      said += data;
      if (!said.includes('\n')) return;
      clearTimeout(timer);
      xvfb.removeAllListeners('exit');
      resolve({ display: `:${said.trim()}`, process: xvfb });
    });
  });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A call that outlives the scripts' own time limit means the browser hangs.
const CALL_MS = 150000;

function client(base) {
  return async function call(method, path, body, timeoutMs = CALL_MS) {
    const response = await fetch(base + path, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
    const reply = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${reply.value.error}: ${reply.value.message}`);
    return reply.value;
  };
}

// Installed in each page after it loads: errors and console warnings the
// page meets from then on, and what it fetched (Resource Timing: the requests
// that were answered), read back as it closes.
function watchInPage() {
  if (window.bandasSeen) return;
  const seen = [];
  window.bandasSeen = seen;
  window.addEventListener('error', (event) => seen.push(`page error: ${event.message}`));
  window.addEventListener('unhandledrejection', (event) => seen.push(`page error: ${event.reason}`));
  for (const level of ['error', 'warn']) {
    const original = console[level];
    console[level] = (...args) => {
      seen.push(`console ${level}: ${args.join(' ')}`);
      original.apply(console, args);
    };
  }
}

function readInPage() {
  return {
    seen: window.bandasSeen || [],
    requests: performance.getEntriesByType('resource').map((entry) => entry.name),
  };
}

// WebKitWebDriver on a free port, once it answers: its client. Another
// program may take the port between our look and its start: then another.
async function startDriver(home, display, ratio, children, said) {
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    const driver = spawn(driverPath, [`--port=${port}`], {
      env: { ...process.env, DISPLAY: display, HOME: home, GDK_SCALE: String(ratio) },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    children.push(driver);
    driver.stdout.on('data', said);
    driver.stderr.on('data', said);
    const call = client(`http://127.0.0.1:${port}`);
    const until = Date.now() + 15000;
    for (;;) {
      const ready = await call('GET', '/status').then((status) => status.ready, () => false);
      if (ready) return call;
      if (driver.exitCode !== null) break;
      if (Date.now() > until) throw new Error('WebKitWebDriver did not answer in 15 s');
      await delay(100);
    }
    if (attempt === 3) throw new Error(`WebKitWebDriver ended with ${driver.exitCode}`);
  }
}

// What WebKit can do, and how.
const abilities = {
  devicePixelRatio: atStart("the display's scale, GDK_SCALE", {
    only: [1, 2], why: 'WebKit is played at 1 and 2 (GTK scales a display by whole steps)' }),
  defaultFontSize: not('MiniBrowser takes only its text and true/false settings on its command line, not the default font size, and its driver passes no other'),
  newRatio: not('its ratio is the display\'s (GDK_SCALE), fixed for a whole session'),
  devtools: not('it is driven over W3C WebDriver, which is no DevTools protocol'),
  offline: not('W3C WebDriver cannot take a tab\'s network away'),
  beforeLoad: not('W3C WebDriver runs no script before a page\'s own'),
  reload: not('the adapter puts its listeners into a page only as it opens one'),
  console: not('its console reaches no driver: the adapter sees only errors and warnings, from the listeners it puts into each page'),
  withoutScript: equivalent(),
  withoutWebAssembly: equivalent(),
  media: equivalent(),
  colorScheme: equivalent(),
  pointer: equivalent(),
  partScreenshot: equivalent(),
};

async function start(work, settings = {}) {
  const ratio = settings.devicePixelRatio || 1;
  for (const [what, file] of [['WebKitWebDriver', driverPath], ['MiniBrowser', browserPath], ['Xvfb', xvfbPath]]) {
    if (!fs.existsSync(file)) throw new CannotStart(`no ${what} at ${file}`);
  }
  const home = folder(work, 'home');
  const copyDir = folder(work, 'copies');
  // MiniBrowser's toolbar keeps its window at least 447 px wide; squeezed
  // by a style sheet of the user's, it lets the page have 320 px.
  fs.mkdirSync(`${home}/.config/gtk-3.0`, { recursive: true });
  fs.writeFileSync(`${home}/.config/gtk-3.0/gtk.css`,
                   '* { min-width: 0; min-height: 0; padding: 0; margin: 0; border-width: 0; font-size: 1px; }\n');
  const xvfb = await startXvfb(ratio);
  const children = [xvfb.process];
  const killAll = () => children.forEach((child) => child.kill());
  // However the run ends, nothing of it stays behind.
  process.on('exit', killAll);
  // Ended and waited for, so that none is left a zombie.
  const stopAll = () => Promise.all(children.map((child) => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    const timer = setTimeout(resolve, 5000);
    child.once('exit', () => { clearTimeout(timer); resolve(); });
    child.kill();
  })));
  let driverOutput = '';
  let call;
  let session;
  try {
    call = await startDriver(home, xvfb.display, ratio, children, (data) => { driverOutput += data; });
    session = await call('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': {
            binary: browserPath,
            args: ['--automation'],
          },
        },
      },
    }, 30000);
  } catch (error) {
    await stopAll();
    const why = error.name === 'TimeoutError' ? 'MiniBrowser did not come up in 30 s' : error.message;
    throw new CannotStart(`WebKit cannot start: ${why}${tail(driverOutput)}`);
  }
  const at = `/session/${session.sessionId}`;
  await call('POST', `${at}/timeouts`, { script: 120000, pageLoad: 60000 });
  const firstWindow = await call('GET', `${at}/window`);
  let current = firstWindow;
  const use = async (handle) => {
    if (current === handle) return;
    await call('POST', `${at}/window`, { handle });
    current = handle;
  };
  const problems = [];

  async function newTab({ width = 1280, height = 800, deviceScaleFactor = ratio, origin } = {}) {
    if (deviceScaleFactor !== ratio) throw new Error(`WebKit here has the pixel ratio of its session (${ratio}), not ${deviceScaleFactor}`);
    // A window of its own: MiniBrowser paints only the tab in front, and a
    // screenshot of another waits for a paint that never comes.
    const { handle } = await call('POST', `${at}/window/new`, { type: 'window' });
    let closed = false;
    const evaluate = async (fn, arg) => {
      await use(handle);
      const reply = await call('POST', `${at}/execute/async`, {
        script: `const done = arguments[arguments.length - 1];
                 const arg = arguments[0];
                 Promise.resolve().then(() => (${fn})(arg)).then(
                   (value) => done({ value: value === undefined ? null : value }),
                   (error) => done({ error: String((error && error.stack) || error) }));`,
        args: [arg === undefined ? null : arg],
      });
      if (reply.error) throw new Error(`in the page: ${reply.error}`);
      return reply.value;
    };
    const element = async (selector) => {
      await use(handle);
      const found = await call('POST', `${at}/element`, { using: 'css selector', value: selector });
      return found[ELEMENT];
    };
    const keys = async (actions) => {
      await use(handle);
      await call('POST', `${at}/actions`, { actions: [{ type: 'key', id: 'keyboard', actions }] });
    };
    // The window's size for a viewport of width x height.
    const resize = async (w, h) => {
      await use(handle);
      let rect = { width: w, height: h };
      for (let attempt = 0; attempt < 3; attempt++) {
        await call('POST', `${at}/window/rect`, rect);
        await delay(100);
        const inner = await evaluate(() => [innerWidth, innerHeight]);
        if (inner[0] === w && inner[1] === h) {
          // Painted at the new size before anything else is asked of it.
          await evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
          return;
        }
        rect = { width: rect.width + w - inner[0], height: rect.height + h - inner[1] };
      }
      throw new Error(`WebKit gives no viewport of ${w} x ${h}`);
    };
    let shown = null;
    const raw = {
      async goto(url) {
        await use(handle);
        await call('POST', `${at}/url`, { url });
        shown = url;
        await evaluate(watchInPage);
        await resize(width, height);
      },
      evaluate,
      async evaluateSource(source) {
        await use(handle);
        await call('POST', `${at}/execute/sync`, { script: `${source}\n;return null;`, args: [] });
      },
      focus: (selector) => evaluate((s) => document.querySelector(s).focus(), selector),
      async click(selector) {
        const id = await element(selector);
        await call('POST', `${at}/element/${id}/click`, {});
      },
      typeText: (text) => keys([...text].flatMap((c) => [{ type: 'keyDown', value: c }, { type: 'keyUp', value: c }])),
      async press(key) {
        const parts = key.split('+').map((k) => KEYS[k] || k);
        await keys([...parts.map((k) => ({ type: 'keyDown', value: k })),
                    ...parts.reverse().map((k) => ({ type: 'keyUp', value: k }))]);
      },
      async screenshotPng() {
        await use(handle);
        return Buffer.from(await call('GET', `${at}/screenshot`), 'base64');
      },
      resize,
      gotoCopy: (name, edit) => raw.goto(copyOfPage(shown, copyDir, name, edit)),
      // What the page met is read as it closes.
      async close() {
        if (closed) return;
        closed = true;
        const { seen, requests } = await evaluate(readInPage);
        problems.push(...seen, ...requests.filter((url) => !allowedRequest(url, origin)).map((url) => `network request: ${url}`));
        await call('DELETE', `${at}/window`);
        current = null;
        await use(firstWindow);
      },
    };
    return { raw, page: casePage(raw, home, abilities) };
  }

  return {
    version: `WebKitGTK ${session.capabilities.browserVersion || ''}`.trim(),
    abilities,
    problems,
    newTab,
    async close() {
      await call('DELETE', at, undefined, 10000).catch(() => {});
      await stopAll();
    },
  };
}

module.exports = { start, abilities };
