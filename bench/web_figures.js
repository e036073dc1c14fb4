// The browser build's figures, measured side by side in one run in Debian's Chromium (headless),
// each at full speed and with the CPU throttled 6 times as a slow phone (Chromium's CPU
// throttling), taken in turns:
//   bytes sent for a whole first visit, the server gzipping, the files kept for offline included;
//   time from the start of navigation to the first frame drawn on the game's canvas (median),
//   cold (a fresh browser, nothing cached) and warm (reloads of a page visited before), beside
//   the same time of an empty page that draws once on its canvas as soon as it is parsed: what
//   the browser takes to start a page at all, which no page can avoid;
//   main-thread busy time of the idle page over 10 s (puppeteer's page.metrics() TaskDuration),
//   beside an empty page holding a canvas of the game's size, and beside that page woken by a
//   timer as often as the game's own (10 times a second), doing nothing else: what any page that
//   ticks like the game pays at least.
// Prints rows for the benchmark table.
//
// usage: NODE_PATH=build-web/web-test/node_modules node bench/web_figures.js --site build-web
// (tools/dev.sh web --no-serve builds the page; tools/dev.sh test installs puppeteer-core there.)
// LOADS, IDLE_ROUNDS and IDLE_SECONDS change how many loads are timed, how many idle spans are
// taken of each page and how long each lasts.
'use strict';

const path = require('path');
const puppeteer = require('puppeteer-core');
const kit = require('../tests/web/browser_kit');

const args = kit.parseArgs(process.argv.slice(2), ['site']);
const LOADS = Number(process.env.LOADS || 7);
const IDLE_SECONDS = Number(process.env.IDLE_SECONDS || 10);
const ROUNDS = Number(process.env.IDLE_ROUNDS || 2);
const TICK_MS = 100;
const VIEWPORT = { width: 1000, height: 700 };
const SLOW = 6;
const RATES = [1, SLOW];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Runs in the empty page: draws one white frame on its canvas, as the game's canvas.
function drawOnceWhenParsed() {
  document.addEventListener('DOMContentLoaded', () => {
    const canvas = document.querySelector('canvas');
    canvas.id = 'canvas';
    const context = canvas.getContext('2d');
    const image = context.createImageData(canvas.width, canvas.height);
    image.data.fill(255);
    context.putImageData(image, 0, 0);
  });
}

async function pageAt(browser, rate, { drawing = false } = {}) {
  const page = await browser.newPage();
  await page.emulateCPUThrottling(rate === 1 ? null : rate);
  await page.evaluateOnNewDocument(kit.recordFrames);
  if (drawing) await page.evaluateOnNewDocument(drawOnceWhenParsed);
  return page;
}

// Milliseconds from the start of the page's navigation to its first drawn frame.
async function firstFrame(page) {
  await page.waitForFunction(() => window.__kelmoranFirstDrawn >= 0, { polling: 5, timeout: 30000 });
  return page.evaluate(() => window.__kelmoranFrames[window.__kelmoranFirstDrawn]);
}

// A fresh browser's first visit: its first frame, and every byte sent until the page's files
// are kept for offline.
async function coldLoad(server, rate) {
  const browser = await kit.launchChromium(puppeteer, VIEWPORT);
  try {
    const page = await pageAt(browser, rate);
    server.resetSent();
    await page.goto(`${server.origin}/`, { waitUntil: 'load' });
    const time = await firstFrame(page);
    await page.evaluate(async () => {
      const ready = await navigator.serviceWorker.ready;
      if (ready.active.state !== 'activated') {
        await new Promise((done) => ready.active.addEventListener('statechange', done));
      }
    });
    return { time, sent: server.sent() };
  } finally {
    await browser.close();
  }
}

// The empty page's first frame in a fresh browser.
async function coldFloor(server, rate) {
  const browser = await kit.launchChromium(puppeteer, VIEWPORT);
  try {
    const page = await pageAt(browser, rate, { drawing: true });
    await page.goto(`${server.origin}/empty.html`, { waitUntil: 'load' });
    return await firstFrame(page);
  } finally {
    await browser.close();
  }
}

// A page visited once and reloaded: the first frame of each reload. It is throttled only while
// it reloads: a throttled page left open in the background keeps a core busy in Chromium's
// throttler, loading every other figure of the run.
async function warmLoads(browser, server, rate, { empty = false } = {}) {
  const page = await pageAt(browser, 1, { drawing: empty });
  await page.goto(`${server.origin}/${empty ? 'empty.html' : ''}`, { waitUntil: 'load' });
  await firstFrame(page);
  if (!empty) await page.evaluate(() => navigator.serviceWorker.ready);
  return {
    async next() {
      await page.emulateCPUThrottling(rate === 1 ? null : rate);
      await page.reload({ waitUntil: 'load' });
      const time = await firstFrame(page);
      await page.emulateCPUThrottling(null);
      return time;
    },
  };
}

// Wakes the page as often as the game's timer, doing nothing else.
function tickLikeTheGame(milliseconds) {
  const tick = () => setTimeout(tick, milliseconds);
  tick();
}

// Main-thread busy seconds of an idle, focused page over the span.
async function idleBusy(browser, url, rate, ticking = false) {
  const page = await pageAt(browser, rate);
  await page.goto(url, { waitUntil: 'load' });
  if (ticking) await page.evaluate(tickLikeTheGame, TICK_MS);
  await page.bringToFront();
  // Let start-up work end before the span begins.
  await new Promise((done) => setTimeout(done, 1500 * rate));
  const before = await page.metrics();
  await new Promise((done) => setTimeout(done, IDLE_SECONDS * 1000));
  const after = await page.metrics();
  await page.close();
  return after.TaskDuration - before.TaskDuration;
}

function row(figure, measured, floor, ratio, target, pass) {
  const cells = [figure, measured, floor, ratio, target, pass === null ? 'info' : pass ? 'pass' : 'FAIL'];
  const widths = [41, 9, 8, 5, 15, 6];
  return `| ${cells.map((cell, i) => String(cell).padEnd(widths[i])).join(' | ')} |`;
}

// A difference over the floor with its sign, the one a rounding to zero keeps too.
const signed = (difference, digits) => {
  const text = difference.toFixed(digits);
  return text.startsWith('-') ? text : `+${text}`;
};
const label = (rate, figure) => `browser${rate === 1 ? '' : `, CPU / ${rate}`}: ${figure}`;

async function main() {
  const server = await kit.serve(path.resolve(args.site), { gzip: true });
  const browser = await kit.launchChromium(puppeteer, VIEWPORT);
  const cold = { 1: [], [SLOW]: [] };
  const warm = { 1: [], [SLOW]: [] };
  const floor = { cold: { 1: [], [SLOW]: [] }, warm: { 1: [], [SLOW]: [] } };
  const game = { 1: [], [SLOW]: [] };
  const empty = { 1: [], [SLOW]: [] };
  const ticking = { 1: [], [SLOW]: [] };
  let sent = null;
  try {
    const reloads = {};
    const emptyReloads = {};
    for (const rate of RATES) {
      reloads[rate] = await warmLoads(browser, server, rate);
      emptyReloads[rate] = await warmLoads(browser, server, rate, { empty: true });
    }
    for (let i = 0; i < LOADS; ++i) {
      for (const rate of RATES) {
        const visit = await coldLoad(server, rate);
        cold[rate].push(visit.time);
        sent = sent || visit.sent;
        warm[rate].push(await reloads[rate].next());
        floor.cold[rate].push(await coldFloor(server, rate));
        floor.warm[rate].push(await emptyReloads[rate].next());
      }
    }
    for (let i = 0; i < ROUNDS; ++i) {
      for (const rate of RATES) {
        game[rate].push(await idleBusy(browser, `${server.origin}/`, rate));
        empty[rate].push(await idleBusy(browser, `${server.origin}/empty.html`, rate));
        ticking[rate].push(await idleBusy(browser, `${server.origin}/empty.html`, rate, true));
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }

  const bytes = Object.values(sent).reduce((sum, n) => sum + n, 0);
  const share = (seconds) => (100 * median(seconds)) / IDLE_SECONDS;
  const times = (values) => values.map((t) => t.toFixed(0)).join(', ');
  console.error(`bytes sent, gzipped: ${Object.entries(sent).map(([f, n]) => `${f} ${n}`).join(', ')}`);
  for (const rate of RATES) {
    console.error(`CPU / ${rate}: first frame cold (ms) ${times(cold[rate])}; warm ${times(warm[rate])}`);
    console.error(`CPU / ${rate}: empty page's first frame cold (ms) ${times(floor.cold[rate])}; ` +
                  `warm ${times(floor.warm[rate])}`);
    console.error(`CPU / ${rate}: idle busy (s over ${IDLE_SECONDS} s): game ` +
                  `${game[rate].map((s) => s.toFixed(3)).join(', ')}; empty page ` +
                  `${empty[rate].map((s) => s.toFixed(3)).join(', ')}; empty page woken ` +
                  `${1000 / TICK_MS} times a second ${ticking[rate].map((s) => s.toFixed(3)).join(', ')}`);
  }
  console.log(row('browser: bytes sent, gzipped', `${(bytes / 1000).toFixed(1)} KB`, '-', '-',
    '<= 200 KB', bytes <= 200 * 1000));
  const goals = { 1: { cold: 1000, warm: 500 }, [SLOW]: { cold: 3000, warm: null } };
  for (const rate of RATES) {
    for (const kind of ['cold', 'warm']) {
      const measured = median(kind === 'cold' ? cold[rate] : warm[rate]);
      const least = median(floor[kind][rate]);
      const goal = goals[rate][kind];
      console.log(row(label(rate, `first frame, ${kind}`), `${measured.toFixed(0)} ms`,
        `${least.toFixed(0)} ms`, signed(measured - least, 0),
        goal === null ? '-' : `<= ${goal / 1000} s`, goal === null ? null : measured <= goal));
    }
  }
  for (const rate of RATES) {
    const gameShare = share(game[rate]);
    const emptyShare = share(empty[rate]);
    console.log(row(label(rate, `idle ${IDLE_SECONDS} s main thread`), `${gameShare.toFixed(2)} %`,
      `${emptyShare.toFixed(2)} %`, signed(gameShare - emptyShare, 2), '<= floor + 1 %',
      gameShare - emptyShare <= 1));
  }
  for (const rate of RATES) {
    const tickingShare = share(ticking[rate]);
    const emptyShare = share(empty[rate]);
    console.log(row(label(rate, `idle, a page woken ${1000 / TICK_MS}/s`), `${tickingShare.toFixed(2)} %`,
      `${emptyShare.toFixed(2)} %`, signed(tickingShare - emptyShare, 2), '-', null));
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
