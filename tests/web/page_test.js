// The browser build end to end: the built page served locally, opened in one browser engine
// (Debian's Chromium or Firefox ESR, or WebKitGTK's MiniBrowser), and every frame it shows
// compared with the frames kelmoran-replay draws for the same input. The checks are the same in
// every engine; one its driver cannot make is reported as skipped, with the reason.
//
// usage: node page_test.js --engine chromium|firefox|webkit --site build-web
//          --replay build/kelmoran-replay --artifacts DIR
'use strict';

const fs = require('fs');
const path = require('path');
const kit = require('./browser_kit');
const { engineNamed } = require('./engines');

const args = kit.parseArgs(process.argv.slice(2), ['engine', 'site', 'replay', 'artifacts']);
const engine = engineNamed(args.engine);
const SURFACE = { width: 475, height: 264 };
// Room for the game twice over: the page should enlarge it by two.
const VIEWPORT = { width: 1000, height: 700 };
const TICK_MS = 100;
const RIGHT = 39;
// A cell's centre in surface pixels.
const cellCentre = (column, row) => [column * 32 + 16, row * 32 + 16];

// --- the page --------------------------------------------------------------------------------

class GamePage {
  // `screen`, when given, is emulated before the page loads (one of SCREENS).
  static async open(session, origin, journal, screen = null) {
    const page = await session.newPage(journal, screen);
    const game = new GamePage(page, origin, journal);
    try {
      // The game ticks only while its page has the focus.
      await page.bringToFront();
      await page.open(`${origin}/`);
      await page.waitForFunction(() => window.__kelmoranFirstDrawn >= 0, { polling: 10, timeout: 20000 });
    } catch (error) {
      await page.close().catch(() => {});
      throw error;
    }
    return game;
  }

  constructor(page, origin, journal) {
    this.page = page;
    this.origin = origin;
    this.journal = journal;
  }

  frameCount() {
    return this.page.evaluate(() => window.__kelmoranFrames.length);
  }

  async waitForFrames(count) {
    await this.page.waitForFunction((n) => window.__kelmoranFrames.length >= n,
      { polling: 10, timeout: 20000 }, count);
  }

  // Gives the input `act` sends, and waits until `more` frames have come since. The frames are
  // counted before the input: the page shows only frames that differ from the last, so a count
  // taken after it may already hold the input's own frame, and no other would follow.
  async inputThenFrames(act, more) {
    const before = await this.frameCount();
    await act();
    await this.waitForFrames(before + more);
  }

  // The frames shown so far: when each came, its hash, and which was the first drawn.
  async frames() {
    return this.page.evaluate(async () => {
      const hex = (buffer) => Array.from(new Uint8Array(buffer),
        (byte) => byte.toString(16).padStart(2, '0')).join('');
      const hashes = [];
      for (const data of window.__kelmoranKept) {
        hashes.push(hex(await crypto.subtle.digest('SHA-256', data)));
      }
      return { times: window.__kelmoranFrames.slice(), hashes, firstDrawn: window.__kelmoranFirstDrawn };
    });
  }

  async frameData(index) {
    const base64 = await this.page.evaluate((i) => {
      let text = '';
      const data = window.__kelmoranKept[i];
      for (let at = 0; at < data.length; at += 0x8000) {
        text += String.fromCharCode.apply(null, data.subarray(at, at + 0x8000));
      }
      return btoa(text);
    }, index);
    return Buffer.from(base64, 'base64');
  }

  // A point of the game's surface in the page's coordinates, wherever the canvas stands and
  // however it is enlarged.
  async pagePoint([x, y]) {
    const box = await this.page.$eval('#canvas', (canvas) => {
      const rect = canvas.getBoundingClientRect();
      return { left: rect.left, top: rect.top, scale: rect.width / canvas.width };
    });
    return [box.left + (x + 0.5) * box.scale, box.top + (y + 0.5) * box.scale];
  }

  async movePointer(surfacePoint) {
    const [x, y] = await this.pagePoint(surfacePoint);
    await this.page.mouse.move(x, y);
  }

  // A control's centre in the page's coordinates.
  async centreOf(selector) {
    return this.page.$eval(selector, (element) => {
      const rect = element.getBoundingClientRect();
      return [rect.left + rect.width / 2, rect.top + rect.height / 2];
    });
  }

  // Milliseconds from now until the canvas holds the frame with `hash`, or -1 when it does not
  // within `limit` ms.
  async timeUntilCanvasShows(hash, limit) {
    return this.page.evaluate(async (expected, wait) => {
      const canvas = document.getElementById('canvas');
      // Read through a copy, which the browser keeps for reading.
      const copy = document.createElement('canvas');
      copy.width = canvas.width;
      copy.height = canvas.height;
      const context = copy.getContext('2d', { willReadFrequently: true });
      const hex = (buffer) => Array.from(new Uint8Array(buffer),
        (byte) => byte.toString(16).padStart(2, '0')).join('');
      const start = performance.now();
      do {
        context.clearRect(0, 0, copy.width, copy.height);
        context.drawImage(canvas, 0, 0);
        const data = context.getImageData(0, 0, copy.width, copy.height).data;
        if (hex(await crypto.subtle.digest('SHA-256', data)) === expected) {
          return performance.now() - start;
        }
        await new Promise((done) => setTimeout(done, 5));
      } while (performance.now() - start <= wait);
      return -1;
    }, hash, limit);
  }

  // Waits until no frame has come for `quiet` ms.
  async waitForStillness(quiet = 5 * TICK_MS, limit = 20000) {
    const start = Date.now();
    let count = await this.frameCount();
    for (;;) {
      await new Promise((done) => setTimeout(done, quiet));
      const now = await this.frameCount();
      if (now === count) return;
      expect(Date.now() - start < limit, `frames still coming ${limit} ms later`);
      count = now;
    }
  }

  async close() {
    await this.page.close();
  }
}

// Screens the page must fit, with the device pixels per game pixel expected on each.
const SCREENS = [
  { name: 'desktop at 100 %', width: 1000, height: 700, ratio: 1, touch: false, devicePixels: 2 },
  { name: 'laptop at 125 %', width: 1280, height: 720, ratio: 1.25, touch: false, devicePixels: 3 },
  { name: 'desktop at 175 %', width: 1000, height: 700, ratio: 1.75, touch: false, devicePixels: 3 },
  { name: 'upright phone', width: 360, height: 640, ratio: 3, touch: true, devicePixels: 2 },
  { name: 'sideways phone', width: 640, height: 360, ratio: 3, touch: true, devicePixels: 3 },
];
const screenNamed = (name) => SCREENS.find((screen) => screen.name === name);

// --- kelmoran-replay ------------------------------------------------------------------------

// Runs kelmoran-replay on the script lines: the state after each tick, and the saved frames.
function replay(lines) {
  return kit.replay(args.replay, lines.join('\n') + '\n');
}

// Script lines that tick `count` times, saving each frame as PREFIX1, PREFIX2...
function ticksSaved(prefix, count) {
  const lines = [];
  for (let i = 1; i <= count; ++i) lines.push('tick', `save ${prefix}${i}.bmp`);
  return lines;
}

// --- checks ----------------------------------------------------------------------------------

class Failure extends Error {}

function expect(condition, message) {
  if (!condition) throw new Failure(message);
}

// The frames that differ from the one before: the page shows a tick's frame only when it does.
function changes(frames) {
  return frames.filter((frame, i) => i === 0 || frame.hash !== frames[i - 1].hash);
}

// The browser showed the changes among `expected`, one frame per tick, in order from `from` on:
// no tick skipped, none run twice. On a difference, saves both pictures and says where they
// differ.
async function expectFrames(game, shown, from, expectedTicks, what) {
  const expected = changes(expectedTicks);
  expect(shown.hashes.length >= from + expected.length,
    `${what}: ${shown.hashes.length - from} frames shown, ${expected.length} expected`);
  for (let i = 0; i < expected.length; ++i) {
    if (shown.hashes[from + i] === expected[i].hash) continue;
    const browser = await game.frameData(from + i);
    let differing = 0;
    for (let p = 0; p < browser.length; p += 4) {
      if (browser.compare(expected[i].rgba, p, p + 3, p, p + 3) !== 0) ++differing;
    }
    const stem = path.join(args.artifacts, `${what.replace(/\W+/g, '-')}-${i + 1}`);
    fs.writeFileSync(`${stem}-browser.rgba`, browser);
    fs.writeFileSync(`${stem}-replay.rgba`, expected[i].rgba);
    throw new Failure(`${what}: frame ${i + 1} after the input differs from kelmoran-replay's ` +
                      `in ${differing} pixels (raw RGBA ${SURFACE.width}x${SURFACE.height} in ${stem}-*)`);
  }
}

// The index of the first frame that shows something after the start: the first drawn frame
// and its repetitions come before, until input takes effect.
function afterStart(shown, hash) {
  let index = shown.firstDrawn;
  expect(shown.hashes[index] === hash, 'the first drawn frame differs from kelmoran-replay\'s');
  while (index < shown.hashes.length && shown.hashes[index] === hash) ++index;
  return index;
}

// At most ten ticks a second. The timer spaces the starts of ticks; a frame reaches the canvas
// when its tick has drawn it, which takes from under a millisecond to tens of milliseconds on a
// busy machine. So n frames may span a little less than n - 1 intervals, never much less: a
// tick run twice in one turn, or a catch-up burst, comes within a few milliseconds. The first
// tick also runs much of the program's code for the first time and may end later still. How
// long a tick may take to draw depends on the engine (engines.js).
const DRAW_TIME_SLACK_MS = engine.drawSlackMs;
function expectTickSpacing(shown, what) {
  const times = shown.times.slice(shown.firstDrawn + 1);
  for (let i = 0; i < times.length; ++i) {
    for (let j = i + 1; j < times.length; ++j) {
      const span = times[j] - times[i];
      expect(span >= (j - i) * TICK_MS - DRAW_TIME_SLACK_MS,
        `${what}: ${j - i + 1} frames within ${span.toFixed(1)} ms (frames at ` +
        `${times.map((t) => t.toFixed(0)).join(' ')} ms)`);
    }
  }
}

function frameList(run, prefix, count) {
  const frames = [];
  for (let i = 1; i <= count; ++i) frames.push(run.frames.get(`${prefix}${i}`));
  return frames;
}

// Runs `body` for each of `parts` (each named by `nameOf`); a part the driver cannot make is
// skipped on its own, and the whole check only when every part is.
async function eachPart(parts, nameOf, skipPart, body) {
  const reasons = new Set();
  let skipped = 0;
  for (const part of parts) {
    try {
      await body(part);
    } catch (error) {
      if (!(error instanceof kit.Unsupported)) throw error;
      skipPart(nameOf(part), error.message);
      reasons.add(error.message);
      ++skipped;
    }
  }
  if (skipped === parts.length) throw new kit.Unsupported([...reasons].join('; '));
}

const checks = [];
function check(name, body) {
  checks.push({ name, body });
}

check('page_loads', async ({ session, origin, journal, start }) => {
  const game = await GamePage.open(session, origin, journal);
  try {
    const page = await game.page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const style = getComputedStyle(canvas);
      return {
        title: document.title,
        tabTitle: document.querySelector('title').textContent,
        caption: document.getElementById('caption').textContent,
        width: canvas.width,
        height: canvas.height,
        shownWidth: canvas.getBoundingClientRect().width,
        shownHeight: canvas.getBoundingClientRect().height,
        rendering: style.imageRendering,
        focused: document.activeElement === canvas,
        help: document.getElementById('help').innerText,
      };
    });
    expect(page.title === 'Kelmoran' && page.tabTitle === 'Kelmoran', `title "${page.title}"`);
    expect(page.caption === 'MainForm', `caption "${page.caption}"`);
    expect(page.width === SURFACE.width && page.height === SURFACE.height,
      `canvas ${page.width} x ${page.height}`);
    expect(page.shownWidth === 2 * SURFACE.width && page.shownHeight === 2 * SURFACE.height,
      `shown ${page.shownWidth} x ${page.shownHeight} in a ${VIEWPORT.width} x ${VIEWPORT.height} window`);
    expect(page.rendering === 'pixelated', `image-rendering ${page.rendering}`);
    expect(page.focused, 'the canvas does not have the keyboard focus');
    expect(page.help.split('\n').filter((line) => line.trim()).length === 2,
      `help text in ${page.help.split('\n').length} lines`);
    await game.page.report();
    expect(journal.requests.some((url) => url.endsWith('/favicon.png')), 'no favicon requested');

    const shown = await game.frames();
    await expectFrames(game, shown, shown.firstDrawn, [start], 'first drawn frame');

    // A window too small for twice the size shows the game at its own size.
    await game.page.setViewport({ width: 600, height: 420 });
    await game.page.waitForFunction((w) => document.getElementById('canvas')
      .getBoundingClientRect().width === w, { polling: 10, timeout: 5000 }, SURFACE.width);
    const size = await game.page.$eval('#canvas', (c) => [c.width, c.height]);
    expect(size[0] === SURFACE.width && size[1] === SURFACE.height, `surface became ${size}`);
    // Clicking the canvas gives it the focus back.
    await game.page.evaluate(() => document.activeElement.blur());
    const [x, y] = await game.pagePoint([1, 1]);
    await game.page.mouse.click(x, y);
    expect(await game.page.evaluate(() => document.activeElement.id === 'canvas'),
      'a click does not give the canvas the focus');
  } finally {
    await game.close();
  }
});

check('hero_walks_right', async ({ session, origin, journal, start }) => {
  const steps = 30;
  const run = replay(['tick', 'keydown 39', ...ticksSaved('walk', steps)]);
  const game = await GamePage.open(session, origin, journal);
  try {
    await game.page.evaluate(() => {
      window.__kelmoranArrowsKept = 0;
      window.addEventListener('keydown', (event) => {
        if (event.key.startsWith('Arrow') && !event.defaultPrevented) ++window.__kelmoranArrowsKept;
      });
    });
    const before = await game.frameCount();
    await game.page.keyboard.down('ArrowRight');
    await game.waitForFrames(before + 8);
    await game.page.keyboard.up('ArrowRight');
    const shown = await game.frames();
    const from = afterStart(shown, start.hash);
    const walked = shown.hashes.length - from;
    await expectFrames(game, shown, from, frameList(run, 'walk', Math.min(walked, steps)), 'walk right');
    // Every tick of the walk shows a new frame: the frames count the ticks.
    const state = run.states[walked];  // states[0] is the first tick's
    expect(state.hero.tileX > 1 || state.hero.offsetX > 0, 'the hero did not move right');
    expect(state.status[1] !== run.states[0].status[1],
      `the overlay still reads "${state.status[1]}"`);
    const page = await game.page.evaluate(() => ({
      scrolled: window.scrollX + window.scrollY, kept: window.__kelmoranArrowsKept }));
    expect(page.kept === 0 && page.scrolled === 0, 'the arrow key reached the page');
    expectTickSpacing(shown, 'walk right');
  } finally {
    await game.close();
  }
});

check('pointer_changes_bloco', async ({ session, origin, journal, start }) => {
  // Cell (6, 5) is free, cell (7, 5) is under the tree's trunk.
  const free = cellCentre(6, 5);
  const blocked = cellCentre(7, 5);
  const run = replay(['tick', `mousemove ${free[0]} ${free[1]}`, 'tick', 'save free.bmp',
                      `mousemove ${blocked[0]} ${blocked[1]}`, 'tick', 'save blocked.bmp']);
  expect(run.states[1].status[0] !== run.states[0].status[0], 'replay: Bloco unchanged');
  expect(run.states[2].status.includes('Bloqueado'), 'replay: no "Bloqueado" over the trunk');
  const game = await GamePage.open(session, origin, journal);
  try {
    await game.inputThenFrames(() => game.movePointer(free), 1);
    await game.inputThenFrames(() => game.movePointer(blocked), 1);
    const shown = await game.frames();
    const from = afterStart(shown, start.hash);
    // Each pointer position is shown for as many ticks as it was held.
    const distinct = shown.hashes.slice(from).filter((hash, i, all) => i === 0 || hash !== all[i - 1]);
    expect(distinct.length === 2, `${distinct.length} different frames after the pointer moved`);
    expect(distinct[0] === run.frames.get('free').hash,
      'the frame with the pointer over a free cell differs from kelmoran-replay\'s');
    expect(distinct[1] === run.frames.get('blocked').hash,
      'the frame with the pointer over the trunk differs from kelmoran-replay\'s');
    expectTickSpacing(shown, 'pointer');
  } finally {
    await game.close();
  }
});

// kelmoran-replay pointing at `target`, then releasing the button there, then `steps` ticks.
function orderReplay(target, steps) {
  return replay(['tick', `mousemove ${target[0]} ${target[1]}`, 'tick', 'save pointed.bmp',
                 'mouseup left', ...ticksSaved('order', steps)]);
}

// After the pointer reached the target and the button was released there, the browser showed
// the pointer's frame, then "teste" walking, as kelmoran-replay does.
async function expectTesteSentWalking(game, start, run, steps, what) {
  const shown = await game.frames();
  let from = afterStart(shown, start.hash);
  const pointed = run.frames.get('pointed').hash;
  expect(shown.hashes[from] === pointed, `${what}: the frame after the pointer moved differs from kelmoran-replay's`);
  // The tick that takes the order draws the rabbit before it walks: that frame looks like
  // the ones before the release, in the browser as in the replay.
  while (shown.hashes[from] === pointed) ++from;
  const expected = frameList(run, 'order', steps);
  while (expected.length && expected[0].hash === pointed) expected.shift();
  expect(expected.length >= steps - 2, 'replay: "teste" did not set off');
  await expectFrames(game, shown, from, expected, what);
  const teste = (state) => state.npcs.find((npc) => npc.name === 'teste');
  expect(teste(run.states[steps + 1]).x !== teste(run.states[1]).x, 'replay: "teste" did not walk');
  expectTickSpacing(shown, what);
}

check('click_sends_teste', async ({ session, origin, journal, start }) => {
  const target = cellCentre(9, 3);
  const steps = 12;
  const run = orderReplay(target, steps);
  const game = await GamePage.open(session, origin, journal);
  try {
    // The click comes after the move has been drawn, so that no tick falls between the two.
    await game.inputThenFrames(() => game.movePointer(target), 1);
    // One more: a tick may fall between the press and the release.
    await game.inputThenFrames(async () => {
      await game.page.mouse.down();
      await game.page.mouse.up();
    }, steps + 1);
    await expectTesteSentWalking(game, start, run, steps, 'click');
  } finally {
    await game.close();
  }
});

// Takes the focus from the page as the system does when the user switches elsewhere, and gives
// it back.
async function switchAway(session, journal) {
  const other = await session.newPage(journal);
  await other.bringToFront();
  return other;
}

check('focus_loss_pauses_and_releases_keys', async ({ session, origin, journal, start }) => {
  const game = await GamePage.open(session, origin, journal);
  const pointed = cellCentre(6, 5);
  const standing = 6;
  try {
    const before = await game.frameCount();
    await game.page.keyboard.down('ArrowRight');
    await game.waitForFrames(before + 3);
    // The game hears of the loss from the window's blur event, which an engine may send a
    // little after the document has lost the focus.
    await game.page.evaluate(() => {
      window.__kelmoranBlurred = false;
      window.addEventListener('blur', () => { window.__kelmoranBlurred = true; }, { once: true });
    });
    const other = await switchAway(session, journal);
    await game.page.waitForFunction(() => !document.hasFocus() && window.__kelmoranBlurred,
      { polling: 10, timeout: 5000 });
    const away = await game.frameCount();
    // No condition to wait for: the check is that nothing happens for several tick intervals.
    await new Promise((done) => setTimeout(done, 6 * TICK_MS));
    expect(await game.frameCount() === away, 'frames were drawn while the page lacked the focus');

    // Every tick of the walk shows a new frame, so the frames before the switch count them.
    const from = afterStart(await game.frames(), start.hash);
    const held = away - from;
    const lines = ['tick', 'keydown 39', ...ticksSaved('held', held)];
    const released = replay([...lines, 'focusout', ...ticksSaved('after', standing),
                             `mousemove ${pointed[0]} ${pointed[1]}`, 'tick', 'save pointed.bmp']);
    const kept = replay([...lines, ...ticksSaved('after', standing)]);
    expect(released.frames.get(`after${standing}`).hash !== kept.frames.get(`after${standing}`).hash,
      'replay: releasing the key changes nothing here');
    const expected = changes([...frameList(released, 'held', held),
      ...frameList(released, 'after', standing), released.frames.get('pointed')]);

    await game.page.bringToFront();
    await other.close();
    await game.page.waitForFunction(() => document.hasFocus(), { polling: 10, timeout: 5000 });
    // Again no condition: with the key released while away, the hero stands through these ticks.
    await new Promise((done) => setTimeout(done, standing * TICK_MS));
    await game.movePointer(pointed);
    await game.waitForFrames(from + expected.length);
    await game.page.keyboard.up('ArrowRight');

    const shown = await game.frames();
    await expectFrames(game, shown, from, expected, 'focus');
    expect(shown.hashes.length === from + expected.length,
      `${shown.hashes.length - from - expected.length} frames more than kelmoran-replay's`);
    const gap = shown.times[from + held] - shown.times[from + held - 1];
    expect(gap >= 6 * TICK_MS, `the frames around the switch came ${gap.toFixed(0)} ms apart`);
    expectTickSpacing(shown, 'focus');
  } finally {
    await game.close();
  }
});

check('screenshot', async ({ session, origin, journal }) => {
  const target = cellCentre(9, 3);
  const game = await GamePage.open(session, origin, journal);
  try {
    await game.inputThenFrames(() => game.movePointer(cellCentre(7, 5)), 1);
    const [x, y] = await game.pagePoint(target);
    await game.inputThenFrames(async () => {
      await game.page.mouse.click(x, y);
      await game.page.keyboard.down('ArrowRight');
      await game.page.keyboard.down('ArrowDown');
    }, 14);
    await game.page.keyboard.up('ArrowDown');
    await game.page.keyboard.up('ArrowRight');
    await game.waitForStillness();
    await game.inputThenFrames(() => game.movePointer(cellCentre(7, 5)), 1);
    const file = path.join(args.artifacts, 'screenshot-web.png');
    fs.writeFileSync(file, await game.page.screenshot());
    expect(fs.statSync(file).size > 0, 'empty screenshot');
  } finally {
    await game.close();
  }
});

// Where a finger hits the fullscreen control, found point by point around it: the extent across
// and down, and the area, in CSS pixels.
async function fullscreenTouchArea(page) {
  return page.evaluate(() => {
    const control = document.querySelector('[aria-label="Fullscreen"]');
    const rect = control.getBoundingClientRect();
    const [x0, y0] = [rect.left + rect.width / 2, rect.top + rect.height / 2];
    let hits = 0;
    let [left, right, top, bottom] = [Infinity, -Infinity, Infinity, -Infinity];
    for (let y = Math.floor(y0 - 60); y <= y0 + 60; ++y) {
      for (let x = Math.floor(x0 - 60); x <= x0 + 60; ++x) {
        const hit = document.elementFromPoint(x, y);
        if (!hit || !control.contains(hit)) continue;
        ++hits;
        [left, right, top, bottom] = [Math.min(left, x), Math.max(right, x), Math.min(top, y), Math.max(bottom, y)];
      }
    }
    return hits ? { width: right - left + 1, height: bottom - top + 1, area: hits } : { width: 0, height: 0, area: 0 };
  });
}

check('fits_every_screen_in_whole_device_pixels', async ({ session, origin, journal, start, skipPart }) => {
  await eachPart(SCREENS, (screen) => screen.name, skipPart, async (screen) => {
    const game = await GamePage.open(session, origin, journal, screen);
    try {
      const what = screen.name;
      const page = await game.page.evaluate(() => {
        const box = (id) => {
          const rect = document.getElementById(id).getBoundingClientRect();
          return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom,
                   width: rect.width, height: rect.height };
        };
        const caption = document.getElementById('caption');
        const pad = document.getElementById('pad');
        return {
          canvas: box('canvas'), titlebar: box('titlebar'), pad: box('pad'),
          padShown: getComputedStyle(pad).display !== 'none',
          padLabels: [...pad.querySelectorAll('button')].map((b) => b.getAttribute('aria-label')),
          caption: caption.textContent, captionFits: caption.scrollWidth <= caption.clientWidth,
          across: window.innerWidth, down: window.innerHeight, ratio: window.devicePixelRatio,
          surface: [document.getElementById('canvas').width, document.getElementById('canvas').height],
        };
      });
      const k = screen.devicePixels;
      const near = (a, b) => Math.abs(a - b) < 0.05;
      expect(page.ratio === screen.ratio && page.across === screen.width, `${what}: emulation failed`);
      expect(page.surface[0] === SURFACE.width && page.surface[1] === SURFACE.height,
        `${what}: surface ${page.surface}`);
      expect(near(page.canvas.width * page.ratio, SURFACE.width * k) &&
             near(page.canvas.height * page.ratio, SURFACE.height * k),
        `${what}: shown ${page.canvas.width} x ${page.canvas.height} CSS px, ` +
        `${k} device px a game pixel expected`);
      expect(near(page.canvas.left * page.ratio, Math.round(page.canvas.left * page.ratio)) &&
             near(page.canvas.top * page.ratio, Math.round(page.canvas.top * page.ratio)),
        `${what}: the canvas starts between device pixels (${page.canvas.left}, ${page.canvas.top})`);
      expect(page.titlebar.top >= 0 && page.titlebar.left >= 0 && page.canvas.right <= page.across &&
             page.canvas.bottom <= page.down, `${what}: the game is not all on screen`);
      expect(page.caption === 'MainForm' && page.captionFits, `${what}: caption "${page.caption}" cut`);
      expect(page.padShown === screen.touch, `${what}: pad ${page.padShown ? 'shown' : 'not shown'}`);
      if (screen.touch) {
        expect(page.pad.left >= 0 && page.pad.top >= 0 && page.pad.right <= page.across &&
               page.pad.bottom <= page.down, `${what}: the pad is not all on screen`);
        expect(page.pad.left >= page.canvas.right || page.pad.top >= page.canvas.bottom,
          `${what}: the pad covers the game`);
        expect(page.pad.width >= 3 * 44, `${what}: pad buttons smaller than a finger`);
        expect(JSON.stringify(page.padLabels) === JSON.stringify(['Up left', 'Up', 'Up right', 'Left',
          'Right', 'Down left', 'Down', 'Down right']), `${what}: pad labels ${page.padLabels}`);
        const target = await fullscreenTouchArea(game.page);
        expect(target.width >= 44 && target.height >= 44 && target.area >= 44 * 44,
          `${what}: a finger hits the fullscreen control in ${target.width} x ${target.height} CSS px ` +
          `(${target.area} px²), not 44 x 44`);
      }

      // What the screen shows: each game pixel a k x k square of the first frame's colour.
      const shot = kit.readPng(await game.page.screenshot());
      expect(shot.width === Math.round(screen.width * screen.ratio), `${what}: screenshot ${shot.width} wide`);
      const left = Math.round(page.canvas.left * page.ratio);
      const top = Math.round(page.canvas.top * page.ratio);
      let wrong = 0;
      let firstWrong = '';
      for (let y = 0; y < SURFACE.height * k; ++y) {
        for (let x = 0; x < SURFACE.width * k; ++x) {
          const from = (Math.floor(y / k) * SURFACE.width + Math.floor(x / k)) * 4;
          const at = ((top + y) * shot.width + left + x) * 4;
          if (shot.rgba.compare(start.rgba, from, from + 3, at, at + 3) !== 0) {
            if (!wrong++) firstWrong = `(${x}, ${y})`;
          }
        }
      }
      expect(wrong === 0, `${what}: ${wrong} device pixels differ from the enlarged frame, first at ${firstWrong}`);
    } finally {
      await game.close();
    }
  });
});

// Records in the page the arrow keys held down, as the keyboard events tell them, and every
// mouse event and scroll that reached the page.
async function watchInput(page) {
  await page.evaluate(() => {
    window.__kelmoranHeld = new Set();
    window.__kelmoranMice = [];
    window.addEventListener('keydown', (event) => window.__kelmoranHeld.add(event.keyCode));
    window.addEventListener('keyup', (event) => window.__kelmoranHeld.delete(event.keyCode));
    for (const type of ['mousedown', 'mouseup', 'click', 'dblclick']) {
      window.addEventListener(type, () => window.__kelmoranMice.push(type), true);
    }
  });
}

async function inputSeen(page) {
  return page.evaluate(() => ({
    held: [...window.__kelmoranHeld].sort(),
    mice: window.__kelmoranMice.slice(),
    scrolled: window.scrollX + window.scrollY,
    zoom: window.visualViewport.scale,
  }));
}

check('pad_right_walks_the_hero_and_lifting_stops_it', async ({ session, origin, journal, start }) => {
  const game = await GamePage.open(session, origin, journal, screenNamed('upright phone'));
  try {
    await watchInput(game.page);
    const before = await game.frameCount();
    const finger = await game.page.touchscreen.touchStart(...await game.centreOf('[aria-label="Right"]'));
    await game.waitForFrames(before + 6);
    await finger.end();
    await game.waitForStillness();
    const seen = await inputSeen(game.page);
    expect(seen.held.length === 0 && seen.mice.length === 0 && seen.scrolled === 0 && seen.zoom === 1,
      `after the pad: held ${seen.held}, mouse events ${seen.mice}, scrolled ${seen.scrolled}, zoom ${seen.zoom}`);
    const shown = await game.frames();
    const from = afterStart(shown, start.hash);
    const walked = shown.hashes.slice(from);
    // The release reached the game after some tick of the walk: the frames shown must be
    // kelmoran-replay's for the key held that many ticks, then let go, and nothing after.
    let matched = -1;
    for (let held = Math.max(1, walked.length - 3); held <= walked.length && matched < 0; ++held) {
      const run = replay(['tick', 'keydown 39', ...ticksSaved('held', held), 'keyup 39',
                          ...ticksSaved('after', 8)]);
      const expected = changes([...frameList(run, 'held', held), ...frameList(run, 'after', 8)]);
      if (expected.length === walked.length && expected.every((frame, i) => frame.hash === walked[i])) {
        matched = held;
      }
    }
    expect(walked.length >= 5, `only ${walked.length} frames while the pad was held`);
    expect(matched > 0, `the ${walked.length} frames shown are not kelmoran-replay's for the right ` +
                        'arrow held and let go');
    expectTickSpacing(shown, 'pad');
  } finally {
    await game.close();
  }
});

check('pad_fingers_press_and_release_arrows', async ({ session, origin, journal }) => {
  const game = await GamePage.open(session, origin, journal, screenNamed('upright phone'));
  try {
    await watchInput(game.page);
    const at = async (label) => game.centreOf(`[aria-label="${label}"]`);
    const offPad = await game.page.$eval('#pad', (pad) => {
      const rect = pad.getBoundingClientRect();
      return [rect.right + 20, rect.top + rect.height / 2];
    });
    const fingers = [];
    // Each row: a step, and the arrows held after it.
    const rows = [
      ['a finger on Right', async () => fingers.push(await game.page.touchscreen.touchStart(...await at('Right'))), [39]],
      ['it slides onto Up', async () => fingers[0].move(...await at('Up')), [38]],
      ['it slides off the pad', async () => fingers[0].move(...offPad), []],
      ['it slides back onto Down right', async () => fingers[0].move(...await at('Down right')), [39, 40]],
      ['a second finger on Left', async () => fingers.push(await game.page.touchscreen.touchStart(...await at('Left'))), [37, 39, 40]],
      ['the first lifts', async () => fingers[0].end(), [37]],
      ['the second lifts', async () => fingers[1].end(), []],
      ['a finger on Up left', async () => fingers.push(await game.page.touchscreen.touchStart(...await at('Up left'))), [37, 38]],
      ['it lifts', async () => fingers[2].end(), []],
    ];
    for (const [step, act, held] of rows) {
      await act();
      const seen = await inputSeen(game.page);
      expect(JSON.stringify(seen.held) === JSON.stringify(held),
        `${step}: arrows held ${JSON.stringify(seen.held)}, expected ${JSON.stringify(held)}`);
      expect(seen.mice.length === 0, `${step}: mouse events reached the page: ${seen.mice}`);
      expect(seen.scrolled === 0 && seen.zoom === 1, `${step}: the page scrolled or zoomed`);
    }
    const style = await game.page.$eval('#pad', (pad) => {
      const computed = getComputedStyle(pad);
      return `${computed.touchAction} ${computed.userSelect}`;
    });
    expect(style === 'none none', `pad touch-action and user-select: ${style}`);
  } finally {
    await game.close();
  }
});

check('tap_sends_teste', async ({ session, origin, journal, start }) => {
  const target = cellCentre(9, 3);
  const steps = 12;
  const run = orderReplay(target, steps);
  const game = await GamePage.open(session, origin, journal, screenNamed('upright phone'));
  try {
    const point = await game.pagePoint(target);
    // One more: a tick may fall between the finger's arrival and its lifting.
    await game.inputThenFrames(() => game.page.touchscreen.tap(...point), steps + 1);
    await expectTesteSentWalking(game, start, run, steps, 'tap');
  } finally {
    await game.close();
  }
});

// Whatever wipes the canvas, the next tick shows the game's picture again.
check('the_picture_comes_back_within_a_tick', async ({ session, origin, journal, start, skipPart }) => {
  const changesOfCanvas = [
    ['the page resized', (page) => page.setViewport({ width: 900, height: 650 })],
    ['the page resized with the enlargement kept', (page) => page.setViewport({ width: 1010, height: 710 })],
    ['the canvas reset to its own size', (page) => page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      canvas.width = canvas.width;
    })],
    ['the browser window resized', async (page) => {
      const across = await page.evaluate(() => window.innerWidth);
      await page.shrinkWindow(60, 40);
      await page.waitForFunction((was) => window.innerWidth !== was, { polling: 10, timeout: 5000 }, across);
    }],
  ];
  const faults = [];
  await eachPart(changesOfCanvas, ([what]) => what, skipPart, async ([what, change]) => {
    const game = await GamePage.open(session, origin, journal);
    try {
      await game.waitForStillness();
      const took = await game.timeUntilCanvasShows(start.hash, 0);
      expect(took >= 0, `${what}: the game does not show its first frame before the change`);
      await change(game.page);
      const back = await game.timeUntilCanvasShows(start.hash, 2000);
      if (back < 0) faults.push(`${what}: the canvas lost the picture and still lacks it 2 s later`);
      else if (back > TICK_MS) faults.push(`${what}: the picture came back after ${back.toFixed(0)} ms`);
    } finally {
      await game.close();
    }
  });
  expect(faults.length === 0, faults.join('; '));
});

check('fullscreen_control', async ({ session, origin, journal, start }) => {
  const game = await GamePage.open(session, origin, journal);
  try {
    const control = '[aria-label="Fullscreen"]';
    const shown = await game.page.evaluate((selector) => {
      const element = document.querySelector(selector);
      const rect = element && element.getBoundingClientRect();
      return Boolean(rect && rect.width > 0 && rect.height > 0 &&
                     getComputedStyle(element).visibility !== 'hidden');
    }, control);
    expect(shown, 'no visible "Fullscreen" control');
    await game.page.mouse.click(...await game.centreOf(control));
    await game.page.waitForFunction(() => document.fullscreenElement !== null, { polling: 10, timeout: 5000 });
    expect(await game.page.evaluate(() => document.activeElement.id === 'canvas'),
      'the game lost the keyboard focus to the control');
    const took = await game.timeUntilCanvasShows(start.hash, 2000);
    expect(took >= 0 && took <= TICK_MS, `in fullscreen the picture came after ${took.toFixed(0)} ms`);
    await game.page.mouse.click(...await game.centreOf(control));
    await game.page.waitForFunction(() => document.fullscreenElement === null, { polling: 10, timeout: 5000 });
    expect(await game.page.evaluate(() => document.activeElement.id === 'canvas'),
      'leaving fullscreen took the keyboard focus');
  } finally {
    await game.close();
  }
});

// A browser profile of its own, so that what is kept for offline and what is blocked stay there.
async function withOwnProfile(body) {
  const session = await engine.start(VIEWPORT);
  const server = await kit.serve(path.resolve(args.site));
  try {
    await body(session, server);
  } finally {
    await session.close();
    await server.close();
  }
}

check('plays_offline_after_one_visit', async ({ start }) => {
  await withOwnProfile(async (session, server) => {
    const journal = { problems: [], requests: [] };
    const first = await GamePage.open(session, server.origin, journal);
    // Every file the service worker lists is kept once the visit is over.
    const worker = fs.readFileSync(path.join(args.site, 'service-worker.js'), 'utf8');
    const listed = Object.keys(JSON.parse(/const BUILD = (.*);/.exec(worker)[1]).files);
    expect(listed.includes('kelmoran.wasm') && listed.includes('index.html'), `worker lists ${listed}`);
    await first.page.evaluate(async (names) => {
      await navigator.serviceWorker.ready;
      const version = JSON.parse(document.getElementById('build').textContent).version;
      const cache = await caches.open(`kelmoran-${version}`);
      for (;;) {
        const kept = (await cache.keys()).map((request) => request.url);
        if (names.every((name) => kept.includes(new URL(name, location.href).href))) return;
        await new Promise((done) => setTimeout(done, 20));
      }
    }, listed);
    const sent = server.sent();
    const wasmSize = fs.statSync(path.join(args.site, 'kelmoran.wasm')).size;
    expect(sent['kelmoran.wasm'] === wasmSize, `kelmoran.wasm sent ${sent['kelmoran.wasm']} bytes for ${wasmSize}`);
    await first.close();
    await server.close();

    const offline = await GamePage.open(session, server.origin, journal);
    try {
      const shown = await offline.frames();
      expect(shown.hashes[shown.firstDrawn] === start.hash, 'offline, the first frame differs');
      const run = replay(['tick', 'keydown 39', ...ticksSaved('walk', 3)]);
      const before = await offline.frameCount();
      await offline.page.keyboard.down('ArrowRight');
      await offline.waitForFrames(before + 3);
      await offline.page.keyboard.up('ArrowRight');
      const after = await offline.frames();
      await expectFrames(offline, after, afterStart(after, start.hash), frameList(run, 'walk', 3), 'offline walk');
    } finally {
      await offline.close();
    }
    const problems = journal.problems.filter((problem) => !problem.startsWith('request failed'));
    expect(problems.length === 0, problems.join('; '));
  });
});

// The built site copied aside, to be rebuilt in place: `rebuild` changes page.js and stamps the
// page again, as a new build does.
function siteCopy() {
  const dir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'kelmoran-site-'));
  for (const name of fs.readdirSync(args.site)) {
    const from = path.join(args.site, name);
    if (fs.statSync(from).isFile()) fs.copyFileSync(from, path.join(dir, name));
  }
  const sources = path.join(__dirname, '..', '..', 'web');
  const worker = fs.readFileSync(path.join(dir, 'service-worker.js'), 'utf8');
  const names = Object.keys(JSON.parse(/const BUILD = (.*);/.exec(worker)[1]).files)
    .filter((name) => name !== 'index.html');
  return {
    dir,
    fileCount: names.length + 1,
    rebuild() {
      fs.appendFileSync(path.join(dir, 'page.js'), 'window.__kelmoranRebuilt = true;\n');
      const stamped = require('child_process').spawnSync(process.execPath, [
        path.join(sources, 'stamp_build.js'), dir, path.join(sources, 'index.html'),
        path.join(sources, 'service-worker.js'), ...names]);
      if (stamped.status !== 0) throw new Error(`stamp_build.js: ${stamped.stderr}`);
      const index = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
      return JSON.parse(/<script id="build" type="application\/json">(.*)<\/script>/.exec(index)[1]).version;
    },
    remove: () => fs.rmSync(dir, { recursive: true, force: true }),
  };
}

// Waits until the browser keeps exactly one build's files, all `count` of them: that of `version`.
async function waitForCacheOf(page, version, count) {
  await page.waitForFunction(async (wanted, files) => {
    const names = await caches.keys();
    return names.length === 1 && names[0] === `kelmoran-${wanted}` &&
           (await (await caches.open(names[0])).keys()).length === files;
  }, { polling: 50, timeout: 20000 }, version, count);
}

check('a_new_build_replaces_the_old_one_whole', async ({ start }) => {
  const site = siteCopy();
  const session = await engine.start(VIEWPORT);
  const server = await kit.serve(site.dir);
  // The visit that is taken over by the new build may start again; only the next one counts.
  const takenOver = { problems: [], requests: [] };
  const journal = { problems: [], requests: [] };
  try {
    const first = await GamePage.open(session, server.origin, takenOver);
    const old = await first.page.evaluate(() => JSON.parse(document.getElementById('build').textContent).version);
    await waitForCacheOf(first.page, old, site.fileCount);
    const version = site.rebuild();
    expect(version !== old, 'a new build kept the old version');
    // The next visit still runs the old build, kept whole; meanwhile the new worker takes the
    // new one and drops the old.
    await first.page.reload();
    await first.page.waitForFunction(() => window.__kelmoranFirstDrawn >= 0, { polling: 10, timeout: 20000 });
    await waitForCacheOf(first.page, version, site.fileCount);
    await first.close();

    const next = await GamePage.open(session, server.origin, journal);
    try {
      const page = await next.page.evaluate(() => ({
        version: JSON.parse(document.getElementById('build').textContent).version,
        rebuilt: window.__kelmoranRebuilt === true,
      }));
      expect(page.version === version && page.rebuilt, `the visit after the new build runs ${page.version}` +
             `${page.rebuilt ? '' : ' with the old page.js'}`);
      const shown = await next.frames();
      expect(shown.hashes[shown.firstDrawn] === start.hash, 'the new build\'s first frame differs');
    } finally {
      await next.close();
    }
    expect(journal.problems.length === 0, journal.problems.join('; '));
  } finally {
    await session.close();
    await server.close();
    site.remove();
  }
});

check('a_blocked_wasm_shows_the_error_on_the_page', async () => {
  engine.need('requestBlocking');
  await withOwnProfile(async (session, server) => {
    const page = await session.newPage({ problems: [], requests: [] });
    await page.blockRequests('/kelmoran.wasm');
    await page.open(`${server.origin}/`);
    await page.waitForFunction(() => !document.getElementById('failure').hidden, { polling: 20, timeout: 10000 });
    const shown = await page.evaluate(() => ({
      failure: document.getElementById('failure').innerText,
      loading: getComputedStyle(document.getElementById('loading')).display,
    }));
    expect(/kelmoran\.wasm/.test(shown.failure) && /[Rr]eload/.test(shown.failure),
      `the error reads "${shown.failure}"`);
    expect(shown.loading === 'none', 'the loading state stays beside the error');
  });
});

check('loading_shows_progress', async () => {
  engine.need('networkEmulation');
  engine.need('beforeLoadScripts');
  await withOwnProfile(async (session, server) => {
    const page = await session.newPage({ problems: [], requests: [] });
    await page.slowNetwork({ latency: 20, bytesPerSecond: 200 * 1024 });
    await page.beforeEachLoad(() => {
      window.__kelmoranProgress = [];
      const note = () => {
        const progress = document.getElementById('loading-progress');
        if (progress) window.__kelmoranProgress.push([progress.value, document.getElementById('loading-text').textContent]);
      };
      setInterval(note, 50);
    });
    await page.open(`${server.origin}/`);
    await page.waitForFunction(() => document.getElementById('loading').hidden, { polling: 20, timeout: 30000 });
    const seen = await page.evaluate(() => window.__kelmoranProgress);
    const between = seen.filter(([value]) => value > 0.1 && value < 0.9);
    expect(between.length > 0, `no progress between 10 and 90 % among ${seen.length} samples`);
    expect(/\d+ of \d+ KB/.test(between[0][1]), `the loading state reads "${between[0][1]}"`);
    const values = seen.map(([value]) => value);
    expect(values.every((value, i) => i === 0 || value >= values[i - 1]), 'progress went back');
  });
});

// Presses Tab (with Shift: backwards) until the element `selector` finds has the focus; fails
// when the focus never comes there.
async function tabTo(page, selector, what, { backwards = false } = {}) {
  const visited = [];
  for (let presses = 0; presses < 6; ++presses) {
    if (backwards) await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    if (backwards) await page.keyboard.up('Shift');
    const at = await page.evaluate((wanted) => {
      const active = document.activeElement;
      const name = !active || active === document.body ? 'the page'
        : `${active.tagName.toLowerCase()}${active.id ? '#' + active.id : ''}`;
      return { name, there: Boolean(active && active.matches(wanted)) };
    }, selector);
    visited.push(at.name);
    if (at.there) return;
  }
  throw new Failure(`${backwards ? 'Shift+Tab' : 'Tab'} never reaches ${what}: the focus went to ` +
                    visited.join(', '));
}

// The fullscreen control comes before the game in the page's order: Shift+Tab goes from the
// game to it, Tab from it back to the game.
check('the_keyboard_leaves_the_game_works_the_fullscreen_control_and_comes_back',
  async ({ session, origin, journal, start }) => {
    const control = '[aria-label="Fullscreen"]';
    const onGame = () => game.page.evaluate(() => document.activeElement.id === 'canvas');
    const game = await GamePage.open(session, origin, journal);
    try {
      expect(await onGame(), 'the canvas does not have the keyboard focus at start');
      await tabTo(game.page, control, 'the fullscreen control', { backwards: true });
      await game.page.keyboard.press('Enter');
      await game.page.waitForFunction(() => document.fullscreenElement !== null, { polling: 10, timeout: 5000 })
        .catch(() => { throw new Failure('Enter on the fullscreen control does not enter fullscreen'); });
      const focused = await game.page.evaluate((wanted) => document.activeElement.matches(wanted), control);
      if (!focused) await tabTo(game.page, control, 'the fullscreen control in fullscreen', { backwards: true });
      await game.page.keyboard.press(' ');
      await game.page.waitForFunction(() => document.fullscreenElement === null, { polling: 10, timeout: 5000 })
        .catch(() => { throw new Failure('Space on the fullscreen control does not leave fullscreen'); });
      if (!await onGame()) await tabTo(game.page, '#canvas', 'the game');

      // With the focus back, the arrows walk the hero as before it left. WebKit resizes the
      // canvas late after fullscreen, and the picture it wiped is shown again: that comes first.
      await game.waitForStillness();
      const steps = 5;
      const run = replay(['tick', 'keydown 39', ...ticksSaved('walk', steps)]);
      const before = await game.frameCount();
      await game.page.keyboard.down('ArrowRight');
      await game.waitForFrames(before + steps);
      await game.page.keyboard.up('ArrowRight');
      const shown = await game.frames();
      await expectFrames(game, shown, afterStart(shown, start.hash), frameList(run, 'walk', steps),
        'walk after the focus came back');

      // Either way, the focus leaves the game.
      await game.page.keyboard.down('Shift');
      await game.page.keyboard.press('Tab');
      await game.page.keyboard.up('Shift');
      expect(!await onGame(), 'Shift+Tab leaves the focus on the game');
      await tabTo(game.page, '#canvas', 'the game');
      await game.page.keyboard.press('Tab');
      expect(!await onGame(), 'Tab leaves the focus on the game');
    } finally {
      await game.close();
    }
  });

// Lighthouse's phone and a desktop window.
const LOADING_SCREENS = [
  { name: 'phone', width: 412, height: 823, ratio: 1.75, touch: true },
  { name: 'desktop', width: 1000, height: 700, ratio: 1, touch: false },
];

// The page's script comes late, as on a slow network, so that the browser paints before it runs.
check('nothing_moves_while_the_game_loads', async ({ session, skipPart }) => {
  const server = await kit.serve(path.resolve(args.site), { delays: { 'page.js': 2000 } });
  // The pages come from a server of their own: their requests are not elsewhere.
  const journal = { problems: [], requests: [] };
  const faults = [];
  try {
    await eachPart(LOADING_SCREENS, (screen) => screen.name, skipPart, async (screen) => {
      const game = await GamePage.open(session, server.origin, journal, screen);
      try {
        const observed = await game.page.evaluate(() => PerformanceObserver.supportedEntryTypes.includes('layout-shift'));
        if (!observed) throw new kit.Unsupported('this engine does not report layout shifts');
        await game.page.waitForFunction(() => document.getElementById('loading').hidden, { polling: 20, timeout: 20000 });
        await game.waitForStillness();
        // The buffered entries go back to the page's first paint.
        const shifts = await game.page.evaluate(() => new Promise((resolve) => {
          const entries = [];
          const observer = new PerformanceObserver((list) => entries.push(...list.getEntries()));
          observer.observe({ type: 'layout-shift', buffered: true });
          setTimeout(() => {
            observer.disconnect();
            resolve(entries.filter((entry) => !entry.hadRecentInput).map((entry) => ({
              value: entry.value,
              moved: entry.sources.map((source) => source.node && source.node.id ? `#${source.node.id}`
                : source.node ? source.node.nodeName.toLowerCase() : '?'),
            })));
          }, 200);
        }));
        const total = shifts.reduce((sum, shift) => sum + shift.value, 0);
        if (total >= 0.01) {
          faults.push(`${screen.name}: layout shift ${total.toFixed(4)} while loading (` +
            shifts.map((shift) => `${shift.value.toFixed(4)} moving ${shift.moved.join(' ')}`).join('; ') + ')');
        }
      } finally {
        await game.close();
      }
    });
  } finally {
    await server.close();
  }
  expect(faults.length === 0, faults.join('; '));
  expect(journal.problems.length === 0, journal.problems.join('; '));
});

// The name assistive technology gives an element: from the elements that label it, its own
// label, the labels for it, or its title, in that order.
async function accessibleName(page, selector) {
  return page.evaluate((wanted) => {
    const element = document.querySelector(wanted);
    if (!element) return null;
    const text = (node) => (node ? node.textContent.replace(/\s+/g, ' ').trim() : '');
    const labelledBy = (element.getAttribute('aria-labelledby') || '').split(/\s+/).filter(Boolean);
    if (labelledBy.length) {
      const name = labelledBy.map((id) => text(document.getElementById(id))).join(' ').trim();
      if (name) return name;
    }
    const label = (element.getAttribute('aria-label') || '').trim();
    if (label) return label;
    const labels = element.labels ? [...element.labels].map(text).join(' ').trim() : '';
    if (labels) return labels;
    return (element.getAttribute('title') || '').trim();
  }, selector);
}

check('the_game_and_its_loading_have_names', async ({ session, origin, journal }) => {
  const game = await GamePage.open(session, origin, journal);
  try {
    const canvas = await accessibleName(game.page, '#canvas');
    const progress = await accessibleName(game.page, '#loading-progress');
    const faults = [];
    if (!canvas || !/Kelmoran/.test(canvas) || canvas.trim() === 'Kelmoran') {
      faults.push(`the canvas is named "${canvas}", not the game's name and what it shows`);
    }
    if (!progress) faults.push('the loading progress has no name');
    expect(faults.length === 0, faults.join('; '));
  } finally {
    await game.close();
  }
});

check('no_console_errors_and_nothing_from_elsewhere', async ({ journal, origin }) => {
  expect(journal.problems.length === 0, journal.problems.join('; '));
  const foreign = journal.requests.filter((url) => new URL(url).origin !== origin);
  expect(foreign.length === 0, `requests elsewhere: ${foreign.join(', ')}`);
});

async function main() {
  fs.mkdirSync(args.artifacts, { recursive: true });
  const first = replay(['tick', 'save start.bmp']);
  const start = first.frames.get('start');
  const server = await kit.serve(path.resolve(args.site));
  const session = await engine.start(VIEWPORT);
  const journal = { problems: [], requests: [] };
  let passed = 0;
  let failed = 0;
  let skipped = 0;
  let partsSkipped = 0;
  console.log(`in ${engine.name}`);
  try {
    const only = process.env.KELMORAN_WEB_CHECKS ? process.env.KELMORAN_WEB_CHECKS.split(',') : null;
    for (const { name, body } of checks.filter((c) => !only || only.includes(c.name))) {
      // Parts of a check its driver cannot make: the rest of the check still counts.
      const parts = [];
      const skipPart = (part, reason) => parts.push([part, reason]);
      try {
        await body({ session, origin: server.origin, journal, start, skipPart });
        console.log(`ok      ${name}`);
        ++passed;
        for (const [part, reason] of parts) console.log(`skipped ${name} (${part}): ${reason}`);
        partsSkipped += parts.length;
      } catch (error) {
        if (error instanceof kit.Unsupported) {
          console.log(`skipped ${name}: ${error.message}`);
          ++skipped;
        } else {
          console.log(`FAILED  ${name}: ${error instanceof Failure ? error.message : error.stack}`);
          ++failed;
        }
      }
    }
  } finally {
    await session.close();
    await server.close();
  }
  // A check skipped where the driver cannot make it passes the suite; one that fails fails it.
  console.log(`${passed} passed, ${failed} failed, ${skipped} skipped in ${engine.name}` +
              (partsSkipped ? ` (and ${partsSkipped} parts of passed checks skipped)` : ''));
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
