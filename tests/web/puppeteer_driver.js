// The page test's browser interface over puppeteer-core: Debian's Chromium through the DevTools
// protocol, Firefox ESR through WebDriver BiDi.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const kit = require('./browser_kit');

class PuppeteerPage {
  constructor(page, engine, journal) {
    this.page = page;
    this.engine = engine;
    this.keyboard = page.keyboard;
    this.mouse = page.mouse;
    this.touchscreen = page.touchscreen;
    page.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warn') {
        journal.problems.push(`console ${message.type()}: ${message.text()}`);
      }
    });
    page.on('pageerror', (error) => journal.problems.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) => {
      // The page reads the game's files as streams and checks their digests before it starts
      // the game; a browser at times reports such a request as aborted once it has been read.
      const streamed = /\/kelmoran\.(wasm|js)$/.test(request.url());
      const error = request.failure() ? request.failure().errorText : 'no reason given';
      if (streamed && /ABORTED/.test(error)) return;
      if (this.blocked && request.url().endsWith(this.blocked)) return;
      journal.problems.push(`request failed: ${request.url()} (${error})`);
    });
    page.on('request', (request) => journal.requests.push(request.url()));
    page.on('response', (response) => {
      if (response.status() >= 400) journal.problems.push(`${response.status()}: ${response.url()}`);
    });
  }

  async prepare(screen) {
    if (screen) {
      await this.page.emulate({
        viewport: {
          width: screen.width, height: screen.height, deviceScaleFactor: screen.ratio,
          isMobile: screen.touch, hasTouch: screen.touch, isLandscape: screen.width > screen.height,
        },
        userAgent: await this.page.browser().userAgent(),
      });
    }
    await this.page.evaluateOnNewDocument(kit.recordFrames);
    await this.page.evaluateOnNewDocument(() => { window.__kelmoranKeep = true; });
  }

  async open(url) {
    await this.page.goto(url, { waitUntil: 'load' });
  }

  async reload() {
    await this.page.reload({ waitUntil: 'load' });
  }

  evaluate(body, ...values) {
    return this.page.evaluate(body, ...values);
  }

  $eval(selector, body, ...values) {
    return this.page.$eval(selector, body, ...values);
  }

  beforeEachLoad(body) {
    return this.page.evaluateOnNewDocument(body);
  }

  async waitForFunction(body, options, ...values) {
    await this.page.waitForFunction(body, options, ...values);
  }

  setViewport(size) {
    return this.page.setViewport(size);
  }

  screenshot() {
    return this.page.screenshot({ type: 'png' });
  }

  bringToFront() {
    return this.page.bringToFront();
  }

  // The journal hears of problems and requests as they come.
  async report() {}

  close() {
    return this.page.close();
  }

  // Makes the browser's window, not only the page, smaller by the given CSS pixels.
  async shrinkWindow(across, down) {
    if (!this.engine.can.windowBounds) throw new kit.Unsupported(this.engine.cannot.windowBounds);
    await this.page.setViewport(null);
    const windowId = await this.page.windowId();
    const browser = this.page.browser();
    const bounds = await browser.getWindowBounds(windowId);
    await browser.setWindowBounds(windowId,
      { width: bounds.width - across, height: bounds.height - down });
  }

  // Every request for a file whose address ends in `suffix` fails, as when a blocker stops it.
  async blockRequests(suffix) {
    this.blocked = suffix;
    await this.page.setRequestInterception(true);
    this.page.on('request', (request) => {
      if (request.url().endsWith(suffix)) request.abort('blockedbyclient');
      else request.continue();
    });
  }

  async slowNetwork({ latency, bytesPerSecond }) {
    if (!this.engine.can.networkEmulation) throw new kit.Unsupported(this.engine.cannot.networkEmulation);
    await this.page.emulateNetworkConditions(
      { download: bytesPerSecond, upload: bytesPerSecond, latency });
  }
}

class PuppeteerSession {
  constructor(browser, engine, profile) {
    this.browser = browser;
    this.engine = engine;
    this.profile = profile;
  }

  async newPage(journal, screen = null) {
    const page = new PuppeteerPage(await this.browser.newPage(), this.engine, journal);
    await page.prepare(screen);
    return page;
  }

  async close() {
    await this.browser.close();
    if (this.profile) fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// Starts Debian's Chromium, in a profile of its own, at `viewport`.
async function startChromium(engine, viewport) {
  const puppeteer = require('puppeteer-core');
  return new PuppeteerSession(await kit.launchChromium(puppeteer, viewport), engine, null);
}

async function launchFirefox(engine, viewport, touch) {
  const puppeteer = require('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kelmoran-firefox-'));
  const touchScreen = touch ? {
    'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1, 'dom.w3c_touch_events.enabled': 1,
  } : {};
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: engine.executable,
    headless: true,
    userDataDir: profile,
    defaultViewport: viewport,
    extraPrefsFirefox: {
      'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false,
      'datareporting.policy.dataSubmissionEnabled': false, 'toolkit.telemetry.enabled': false,
      ...touchScreen,
    },
  });
  return new PuppeteerSession(browser, engine, profile);
}

// Firefox ESR at `viewport`. Headless, it is a screen with a mouse; pages of a touch screen
// open in a second Firefox whose preferences make it a touch screen without hover, as a phone
// is, started when first asked for.
async function startFirefox(engine, viewport) {
  const mouse = await launchFirefox(engine, viewport, false);
  let touch = null;
  return {
    async newPage(journal, screen = null) {
      if (!screen || !screen.touch) return mouse.newPage(journal, screen);
      if (!touch) touch = await launchFirefox(engine, viewport, true);
      return touch.newPage(journal, screen);
    },
    async close() {
      await mouse.close();
      if (touch) await touch.close();
    },
  };
}

module.exports = { startChromium, startFirefox };
