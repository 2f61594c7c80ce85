'use strict';
// Chromium (over CDP) and Firefox (over WebDriver BiDi) through
// puppeteer-core, which brings no browser: the system's is driven. Each
// engine's file gives only how its browser starts.
const { CannotStart, allowedRequest, requireNpm, casePage, copyOfPage } = require('./common');

// Puppeteer's launch error carries the browser's whole log: the first lines
// say how it ended.
function firstLines(error) {
  return String(error.message).split('\n').map((line) => line.trim()).filter(Boolean).slice(0, 6).join('\n  ');
}

async function launch({ name, options, afterLaunch, features, downloadDir, copyDir }) {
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

  async function newTab({ width = 1280, height = 800, deviceScaleFactor = 1, origin } = {}) {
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
    let viewport = { width, height, deviceScaleFactor };
    await page.setViewport(viewport);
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
      async resize(newWidth, newHeight) {
        viewport = { ...viewport, width: newWidth, height: newHeight };
        await page.setViewport(viewport);
      },
      close: async () => { if (!page.isClosed()) await page.close(); },
      // Loaded anew rather than reloaded: Firefox gives a reloaded page's
      // controls the state they had before (an enabled "Crear").
      async reloadWithFirst(script) {
        await page.evaluateOnNewDocument(script);
        await page.goto(page.url(), { waitUntil: 'load' });
        return `a script before the page's own (${features.includes('cdp') ? 'CDP' : 'a BiDi preload script'})`;
      },
      async gotoCopy(copyName, edit) {
        await page.goto(copyOfPage(page.url(), copyDir, copyName, edit), { waitUntil: 'load' });
      },
    };
    if (features.includes('offline')) raw.setOffline = (offline) => page.setOfflineMode(offline);
    // The open page's viewport and pixel ratio at once, as a page zoom
    // changes them.
    if (features.includes('devicePixelRatio')) {
      raw.setRatio = async (newWidth, newHeight, ratio) => {
        viewport = { width: newWidth, height: newHeight, deviceScaleFactor: ratio };
        await page.setViewport(viewport);
      };
    }
    if (features.includes('cdp')) {
      const session = await page.createCDPSession();
      raw.cdp = (method, params) => session.send(method, params);
      raw.reloadWithoutScript = async () => {
        await page.setJavaScriptEnabled(false);
        await page.reload({ waitUntil: 'load' });
        return 'script off over CDP';
      };
      raw.emulateMedia = async ({ media, colorScheme }) => {
        if (media) await page.emulateMediaType(media);
        if (colorScheme) await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: colorScheme }]);
        return 'media emulated over CDP';
      };
      raw.setFontSize = (size) => session.send('Page.setFontSizes', { fontSizes: { standard: size } });
    }
    return { raw, page: casePage(raw, downloadDir) };
  }

  return {
    version: await browser.version(),
    features,
    problems,
    newTab,
    close: () => browser.close(),
  };
}

module.exports = { launch };
