// The page test's browser interface over classic WebDriver: WebKitGTK's MiniBrowser driven by
// Debian's WebKitWebDriver through selenium-webdriver, in an X server of its own (MiniBrowser
// has no headless mode). Each page is a window of its own: a hidden tab never draws, so its
// screenshot would never come.
'use strict';

const childProcess = require('child_process');
const net = require('net');
const kit = require('./browser_kit');

const KEYS = {
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Escape: '\uE00C', ' ': ' ',
};
const keyOf = (name) => {
  if (!(name in KEYS)) throw new Error(`no WebDriver key for ${name}`);
  return KEYS[name];
};

// Runs `source`, a function's text, in the page with `values`, and answers what it returns or
// what its promise settles to.
function pageScript(source) {
  return `const done = arguments[arguments.length - 1];
    const values = Array.prototype.slice.call(arguments, 0, -1);
    Promise.resolve().then(() => (${source}).apply(null, values))
      .then((value) => done({ value }), (error) => done({ error: String((error && error.stack) || error) }));`;
}

class WebKitPage {
  constructor(session, handle, journal) {
    this.session = session;
    this.driver = session.driver;
    this.handle = handle;
    this.journal = journal;
    this.opened = false;
    const actions = () => this.driver.actions({ async: true });
    const act = async (build) => {
      await this.focus();
      await build(actions()).perform();
    };
    const at = (x, y) => ({ x: Math.round(x), y: Math.round(y), origin: 'viewport' });
    // The driver forgets a modifier between two actions: one held goes with each key pressed.
    const modifiers = new Set();
    const isModifier = (key) => key === 'Shift';
    this.keyboard = {
      down: (key) => (isModifier(key) ? modifiers.add(key) && Promise.resolve()
        : act((a) => a.keyDown(keyOf(key)))),
      up: (key) => (isModifier(key) ? modifiers.delete(key) && Promise.resolve()
        : act((a) => a.keyUp(keyOf(key)))),
      press: (key) => act((a) => {
        for (const held of modifiers) a.keyDown(keyOf(held));
        a.keyDown(keyOf(key)).keyUp(keyOf(key));
        for (const held of modifiers) a.keyUp(keyOf(held));
        return a;
      }),
    };
    this.mouse = {
      move: (x, y) => act((a) => a.move(at(x, y))),
      down: () => act((a) => a.press()),
      up: () => act((a) => a.release()),
      click: (x, y) => act((a) => a.move(at(x, y)).press().release()),
    };
    const noTouch = () => { throw new kit.Unsupported(session.engine.cannot.touch); };
    this.touchscreen = { touchStart: noTouch, tap: noTouch };
  }

  async focus() {
    if (this.session.current !== this.handle) {
      await this.driver.switchTo().window(this.handle);
      this.session.current = this.handle;
    }
  }

  async prepare(screen) {
    if (screen && screen.touch) throw new kit.Unsupported(this.session.engine.cannot.touch);
    if (screen && screen.ratio !== 1) throw new kit.Unsupported(this.session.engine.cannot.deviceRatio);
    await this.setViewport(screen || this.session.viewport);
  }

  // The recorders the other drivers put in before the page's scripts go in once it has loaded.
  async afterLoad() {
    await this.evaluate(() => { window.__kelmoranKeep = true; });
    await this.evaluate(kit.recordFrames);
    await this.evaluate(kit.recordProblems);
  }

  async open(url) {
    await this.focus();
    await this.driver.get(url);
    this.opened = true;
    this.collected = { problems: 0, requests: 0 };
    await this.afterLoad();
  }

  async reload() {
    await this.collect();
    await this.focus();
    await this.driver.navigate().refresh();
    this.collected = { problems: 0, requests: 0 };
    await this.afterLoad();
  }

  async evaluate(body, ...values) {
    await this.focus();
    const answer = await this.driver.executeAsyncScript(pageScript(body.toString()), ...values);
    if (answer && 'error' in answer) throw new Error(`in the page: ${answer.error}`);
    return answer ? answer.value : undefined;
  }

  $eval(selector, body, ...values) {
    return this.evaluate(`(selector, body, ...values) => {
      const element = document.querySelector(selector);
      if (!element) throw new Error('no element ' + selector);
      return eval('(' + body + ')')(element, ...values);
    }`, selector, body.toString(), ...values);
  }

  beforeEachLoad() {
    throw new kit.Unsupported(this.session.engine.cannot.beforeLoadScripts);
  }

  async waitForFunction(body, { polling = 10, timeout = 30000 } = {}, ...values) {
    const met = await this.evaluate(`async (test, polling, timeout, ...values) => {
      test = eval('(' + test + ')');
      const start = performance.now();
      for (;;) {
        if (await test(...values)) return true;
        if (performance.now() - start > timeout) return false;
        await new Promise((done) => setTimeout(done, polling));
      }
    }`, body.toString(), polling, timeout, ...values);
    if (!met) throw new Error(`waiting failed: ${timeout} ms exceeded`);
  }

  // The viewport at `width` x `height` CSS pixels: the window around it is larger by the
  // browser's own bars.
  async setViewport({ width, height }) {
    await this.focus();
    const window = this.driver.manage().window();
    const outer = await window.getRect();
    const inner = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
    await window.setRect({ width: width + outer.width - inner[0], height: height + outer.height - inner[1] });
    await this.waitForFunction((w, h) => window.innerWidth === w && window.innerHeight === h,
      { timeout: 5000 }, width, height);
  }

  async screenshot() {
    await this.focus();
    return Buffer.from(await this.driver.takeScreenshot(), 'base64');
  }

  async bringToFront() {
    this.session.front = this.handle;
    this.session.current = null;
    await this.focus();
  }

  async shrinkWindow(across, down) {
    await this.focus();
    const window = this.driver.manage().window();
    const rect = await window.getRect();
    await window.setRect({ width: rect.width - across, height: rect.height - down });
  }

  blockRequests() {
    throw new kit.Unsupported(this.session.engine.cannot.requestBlocking);
  }

  slowNetwork() {
    throw new kit.Unsupported(this.session.engine.cannot.networkEmulation);
  }

  // What the page recorded of its problems and requests since last asked, into the journal.
  async collect() {
    if (!this.opened) return;
    const seen = await this.evaluate((from) => ({
      problems: (window.__kelmoranProblems || []).slice(from.problems),
      requests: [location.href, ...performance.getEntriesByType('resource').map((entry) => entry.name)]
        .slice(from.requests),
    }), this.collected);
    this.collected.problems += seen.problems.length;
    this.collected.requests += seen.requests.length;
    this.journal.problems.push(...seen.problems);
    this.journal.requests.push(...seen.requests);
  }

  report() {
    return this.collect();
  }

  async close() {
    try {
      await this.collect();
    } finally {
      await this.focus();
      await this.driver.close();
      // The window brought to the front last has the keyboard again only once the driver
      // switches to it anew after this one has gone.
      if (this.session.front === this.handle) this.session.front = this.session.home;
      await this.driver.switchTo().window(this.session.home);
      await this.driver.switchTo().window(this.session.front);
      this.session.current = this.session.front;
    }
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// An X server of its own for MiniBrowser; resolves to the display's name once it accepts
// clients.
function startX() {
  const x = childProcess.spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1200x24', '-noreset',
    '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let number = '';
    let errors = '';
    x.stderr.on('data', (data) => { errors += data; });
    x.stdio[3].on('data', (data) => {
      number += data;
      if (number.includes('\n')) resolve({ display: `:${number.trim()}`, process: x });
    });
    x.once('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${errors}`)));
    x.once('error', reject);
  });
}

async function waitForPort(port, child, limit = 20000) {
  const start = Date.now();
  for (;;) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver ended (${child.exitCode})`);
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.once('error', () => resolve(false));
    });
    if (open) return;
    if (Date.now() - start > limit) throw new Error(`WebKitWebDriver not listening on ${port}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// With no window manager, the keyboard goes to the window under the X server's own pointer,
// which the driver's pointer actions do not move, and a window coming to the front takes the
// pointer there for a mouse over the page. The pointer waits in the corner of the page where
// every window opens, off the game, so that a window in front has the keyboard and the game sees
// no mouse it was not sent.
async function parkPointer(driver, display) {
  const rect = await driver.manage().window().getRect();
  const inner = await driver.executeScript('return [window.innerWidth, window.innerHeight];');
  const x = rect.x + (rect.width - inner[0]) + 1;
  const y = rect.y + (rect.height - inner[1]) + 1;
  const parked = childProcess.spawnSync('xdotool', ['mousemove', String(x), String(y)],
    { env: { ...process.env, DISPLAY: display } });
  if (parked.status !== 0) {
    throw new Error(`xdotool could not move the pointer: ${parked.stderr || parked.error}`);
  }
}

// MiniBrowser with a window of its own for each page, at `viewport`. Every session starts its
// own X server and driver, and MiniBrowser keeps nothing of one session for the next.
async function startWebKit(engine, viewport) {
  const { Builder } = require('selenium-webdriver');
  const x = await startX();
  const port = await freePort();
  const server = childProcess.spawn(engine.driver, [`--port=${port}`],
    { stdio: 'ignore', env: { ...process.env, DISPLAY: x.display } });
  const stop = () => {
    server.kill();
    x.process.kill();
  };
  let driver;
  try {
    await waitForPort(port, server);
    driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: engine.executable, args: ['--automation'] },
    }).build();
    await driver.manage().setTimeouts({ script: 120000, pageLoad: 60000 });
    await parkPointer(driver, x.display);
  } catch (error) {
    stop();
    throw error;
  }
  const session = {
    engine, driver, viewport, current: null, front: null, home: await driver.getWindowHandle(),
    async newPage(journal, screen = null) {
      await driver.switchTo().newWindow('window');
      const page = new WebKitPage(session, await driver.getWindowHandle(), journal);
      session.current = page.handle;
      try {
        await page.prepare(screen);
      } catch (error) {
        await page.close().catch(() => {});
        throw error;
      }
      return page;
    },
    async close() {
      try {
        await driver.quit();
      } finally {
        stop();
      }
    },
  };
  session.current = session.home;
  session.front = session.home;
  return session;
}

module.exports = { startWebKit };
