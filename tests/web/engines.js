// The browser engines the page test runs in, each behind the same page interface: what each
// one's driver cannot do, said as the reason its checks are skipped, and how late a frame may
// reach the canvas after its tick began.
'use strict';

const kit = require('./browser_kit');
const { startChromium, startFirefox } = require('./puppeteer_driver');
const { startWebKit } = require('./webkit_driver');

const ENGINES = {
  chromium: {
    executable: '/usr/bin/chromium',
    start: startChromium,
    drawSlackMs: 60,
    cannot: {},
  },
  firefox: {
    executable: '/usr/bin/firefox-esr',
    start: startFirefox,
    drawSlackMs: 60,
    cannot: {
      networkEmulation: 'WebDriver BiDi has no network emulation in Firefox ESR (it needs a CDP session)',
    },
  },
  webkit: {
    executable: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
    driver: '/usr/bin/WebKitWebDriver',
    start: startWebKit,
    // MiniBrowser draws in software into its X server, and on a busy machine a tick's frame has
    // been seen to reach the canvas 90 ms after the tick began; two ticks of one turn still
    // come within a few milliseconds.
    drawSlackMs: 95,
    cannot: {
      touch: 'WebKitWebDriver has no touch screen: touch actions arrive as mouse events and the page ' +
        'sees a fine pointer with hover',
      deviceRatio: 'WebKitWebDriver cannot set the device pixel ratio',
      networkEmulation: 'classic WebDriver has no network emulation',
      requestBlocking: 'classic WebDriver cannot intercept requests',
      beforeLoadScripts: 'classic WebDriver runs no script before the page\'s own',
    },
  },
};

// The engine called `name`, with `can` telling what its driver does and `need(what)` throwing
// the skip when it does not.
function engineNamed(name) {
  const engine = ENGINES[name];
  if (!engine) throw new Error(`no engine "${name}"; one of ${Object.keys(ENGINES).join(', ')}`);
  const can = new Proxy({}, { get: (_, what) => !(what in engine.cannot) });
  return {
    name,
    ...engine,
    can,
    need(what) {
      if (!can[what]) throw new kit.Unsupported(engine.cannot[what]);
    },
    start(viewport) {
      return engine.start({ ...engine, name, can, cannot: engine.cannot }, viewport);
    },
  };
}

module.exports = { engineNamed, ENGINE_NAMES: Object.keys(ENGINES) };
