'use strict';
// Chromium (over CDP) and Firefox (over WebDriver BiDi) through
// puppeteer-core, which brings no browser: the system's is driven. Each
// engine's file gives how its browser starts and its table of abilities.
const { CannotStart, allowedRequest, requireNpm, casePage, copyOfPage } = require('./common');

// Puppeteer's launch error carries the browser's whole log: the first lines
// say how it ended.
function firstLines(error) {
  return String(error.message).split('\n').map((line) => line.trim()).filter(Boolean).slice(0, 6).join('\n  ');
}

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The window of a browser started at its pixel ratio resized until its page
// has a viewport of width x height CSS px (the window's frame and the
// ratio's rounding are found by trying); where a ratio rounds that width
// away, the nearest the window gives. Then painted at that size.
async function resizeWindow(page, session, width, height) {
  const painted = () => page.evaluate(() => new Promise((done) =>
    requestAnimationFrame(() => requestAnimationFrame(() => done([innerWidth, innerHeight])))));
  let seen = await painted();
  for (let attempt = 0; attempt < 4 && (seen[0] !== width || seen[1] !== height); attempt++) {
    const { windowId, bounds } = await session.send('Browser.getWindowForTarget');
    const wanted = { width: bounds.width + width - seen[0], height: bounds.height + height - seen[1] };
    if (attempt > 0 && wanted.width === bounds.width && wanted.height === bounds.height) break;
    await session.send('Browser.setWindowBounds', { windowId, bounds: wanted });
    seen = await painted();
  }
}

// A browser started at a pixel ratio (ratio) has it in every tab; one sized
// by its window (byWindow) is never emulated a viewport, which would bring
// an emulated ratio along. `abilities` is the adapter's table: the DevTools
// protocol's primitives are there where it says the engine has it.
async function launch({ name, options, afterLaunch, abilities, downloadDir, copyDir, ratio = 1, byWindow = false }) {
  const puppeteer = requireNpm('puppeteer-core');
  let browser;
  try {
    browser = await puppeteer.launch({ headless: true, defaultViewport: null, ...options });
  } catch (error) {
    throw new CannotStart(`${name} at ${options.executablePath} cannot start:\n  ${firstLines(error)}`);
  }
  const problems = [];
  try {
    if (afterLaunch) await afterLaunch(browser);
  } catch (error) {
    await browser.close();
    throw error;
  }

  async function newTab({ width = 1280, height = 800, deviceScaleFactor = ratio, origin } = {}) {
    if (deviceScaleFactor !== ratio) throw new Error(`${name} here has the pixel ratio of its session (${ratio}), not ${deviceScaleFactor}`);
    const page = await browser.newPage();
    const messages = [];
    page.on('console', (message) => {
      messages.push(`${message.type()}: ${message.text()}`);
      if (message.type() === 'error' || message.type() === 'warn') {
        problems.push(`console ${message.type()}: ${message.text()}`);
      }
    });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message || error}`));
    // Every request is seen and any the page may not make is refused.
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (request.isInterceptResolutionHandled()) return;
      if (allowedRequest(request.url(), origin)) return request.continue();
      problems.push(`network request refused: ${request.url()}`);
      return request.abort();
    });
    const session = abilities.devtools.by === 'own' ? await page.createCDPSession() : null;
    // No ratio is given with the size: the session's own stays.
    let viewport = { width, height };
    const setSize = byWindow ? (w, h) => resizeWindow(page, session, w, h)
      : (w, h) => { viewport = { ...viewport, width: w, height: h }; return page.setViewport(viewport); };
    await setSize(width, height);
    const raw = {
      goto: (url) => page.goto(url, { waitUntil: 'load' }),
      reload: () => page.reload({ waitUntil: 'load' }),
      beforeLoad: (script) => page.evaluateOnNewDocument(script),
      messages,
      evaluate: (fn, arg) => page.evaluate(fn, arg),
      evaluateSource: (source) => page.evaluate(`${source}\n;undefined`),
      focus: (selector) => page.focus(selector),
      click: (selector) => page.click(selector),
      typeText: (text) => page.keyboard.type(text),
      async press(key) {
        // The space bar is ' ' to both protocols.
        const keys = key.split('+').map((k) => (k === 'Space' ? ' ' : k));
        for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
        await page.keyboard.press(keys[keys.length - 1]);
        for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
      },
      screenshotPng: async () => Buffer.from(await page.screenshot({ type: 'png' })),
      resize: setSize,
      close: async () => { if (!page.isClosed()) await page.close(); },
      // Loaded anew rather than reloaded: Firefox gives a reloaded page's
      // controls the state they had before (an enabled "Crear").
      async reloadWithFirst(script) {
        await page.evaluateOnNewDocument(script);
        await page.goto(page.url(), { waitUntil: 'load' });
      },
      async gotoCopy(copyName, edit) {
        await page.goto(copyOfPage(page.url(), copyDir, copyName, edit), { waitUntil: 'load' });
      },
      setOffline: (offline) => page.setOfflineMode(offline),
      // The open page's viewport and pixel ratio at once, as a page zoom or
      // a move to another screen changes them.
      async setRatio(newWidth, newHeight, newRatio) {
        viewport = { width: newWidth, height: newHeight, deviceScaleFactor: newRatio };
        await page.setViewport(viewport);
      },
    };
    if (session) {
      raw.cdp = (method, params) => session.send(method, params);
      // A part of the screen, in device pixels: a small picture to make.
      raw.screenshotPngOf = async ({ x, y, width: w, height: h }) => {
        const r = await page.evaluate(() => devicePixelRatio);
        const { data } = await session.send('Page.captureScreenshot', {
          format: 'png', optimizeForSpeed: true, clip: { x: x / r, y: y / r, width: w / r, height: h / r, scale: 1 } });
        return Buffer.from(data, 'base64');
      };
      raw.reloadWithoutScript = async () => {
        await page.setJavaScriptEnabled(false);
        await page.reload({ waitUntil: 'load' });
      };
      raw.emulateMedia = async ({ media, colorScheme }) => {
        if (media) await page.emulateMediaType(media);
        if (colorScheme) await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: colorScheme }]);
      };
      raw.setFontSize = (size) => session.send('Page.setFontSizes', { fontSizes: { standard: size } });
    }
    return { raw, page: casePage(raw, downloadDir, abilities) };
  }

  return {
    version: await browser.version(),
    abilities,
    problems,
    newTab,
    close: () => browser.close(),
  };
}

module.exports = { launch };
