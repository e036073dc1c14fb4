// The browser build's figures, measured side by side in one run in Debian's Chromium (headless):
//   bytes sent for the whole page, gzipped by the server;
//   time from the start of navigation to the first frame drawn on the game's canvas (median);
//   main-thread busy time of the idle page over 10 s (puppeteer's page.metrics() TaskDuration),
//   beside an empty page holding a canvas of the game's size, taken in turns.
// Prints rows for the benchmark table.
//
// usage: NODE_PATH=build-web/web-test/node_modules node bench/web_figures.js --site build-web
// (tools/dev.sh web --no-serve builds the page; tools/dev.sh test installs puppeteer-core there.)
// LOADS and IDLE_SECONDS change how many loads are timed and how long each idle span lasts.
'use strict';

const path = require('path');
const puppeteer = require('puppeteer-core');
const kit = require('../tests/web/browser_kit');

const args = kit.parseArgs(process.argv.slice(2), ['site']);
const LOADS = Number(process.env.LOADS || 7);
const IDLE_SECONDS = Number(process.env.IDLE_SECONDS || 10);
const ROUNDS = 2;
const VIEWPORT = { width: 1000, height: 700 };

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// One load with nothing cached: every byte the page needs, as the server sent it gzipped, and
// the time of the first frame on the game's canvas since navigation started.
async function load(browser, server) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await page.evaluateOnNewDocument(kit.recordFrames);
  server.resetSent();
  await page.goto(`${server.origin}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.__kelmoranFirstDrawn >= 0, { polling: 5, timeout: 20000 });
  const firstFrame = await page.evaluate(() => window.__kelmoranFrames[window.__kelmoranFirstDrawn]);
  const sent = server.sent();
  await page.close();
  return { firstFrame, sent };
}

// Main-thread busy seconds of an idle, focused page over the span.
async function idleBusy(browser, url) {
  const page = await browser.newPage();
  await page.goto(url, { waitUntil: 'load' });
  await page.bringToFront();
  // Let start-up work end before the span begins.
  await new Promise((done) => setTimeout(done, 1500));
  const before = await page.metrics();
  await new Promise((done) => setTimeout(done, IDLE_SECONDS * 1000));
  const after = await page.metrics();
  await page.close();
  return after.TaskDuration - before.TaskDuration;
}

function row(figure, measured, floor, ratio, target, pass) {
  const cells = [figure, measured, floor, ratio, target, pass === null ? 'info' : pass ? 'pass' : 'FAIL'];
  const widths = [35, 9, 8, 5, 15, 6];
  return `| ${cells.map((cell, i) => String(cell).padEnd(widths[i])).join(' | ')} |`;
}

async function main() {
  const server = await kit.serve(path.resolve(args.site), { gzip: true });
  const browser = await kit.launchChromium(puppeteer, VIEWPORT);
  try {
    const loads = [];
    for (let i = 0; i < LOADS; ++i) loads.push(await load(browser, server));
    const game = [];
    const empty = [];
    for (let i = 0; i < ROUNDS; ++i) {
      game.push(await idleBusy(browser, `${server.origin}/`));
      empty.push(await idleBusy(browser, `${server.origin}/empty.html`));
    }

    // The browser asks for the icon on the first load only and keeps it: each file as sent once.
    const sent = {};
    for (const l of loads) {
      for (const [file, n] of Object.entries(l.sent)) sent[file] = Math.max(sent[file] || 0, n);
    }
    const bytes = Object.values(sent).reduce((sum, n) => sum + n, 0);
    const firstFrame = median(loads.map((l) => l.firstFrame));
    const share = (seconds) => (100 * median(seconds)) / IDLE_SECONDS;
    const gameShare = share(game);
    const emptyShare = share(empty);

    console.error(`bytes sent, gzipped: ${Object.entries(sent).map(([f, n]) => `${f} ${n}`).join(', ')}`);
    console.error(`first frame (ms): ${loads.map((l) => l.firstFrame.toFixed(0)).join(', ')}`);
    console.error(`idle busy (s over ${IDLE_SECONDS} s): game ${game.map((s) => s.toFixed(3)).join(', ')};` +
                  ` empty page ${empty.map((s) => s.toFixed(3)).join(', ')}`);
    console.log(row('browser: bytes sent, gzipped', `${(bytes / 1000).toFixed(1)} KB`, '-', '-',
      '<= 200 KB', bytes <= 200 * 1000));
    console.log(row(`browser: navigation to first frame`, `${firstFrame.toFixed(0)} ms`, '-', '-',
      '<= 1 s', firstFrame <= 1000));
    console.log(row(`browser: idle ${IDLE_SECONDS} s main thread`, `${gameShare.toFixed(2)} %`,
      `${emptyShare.toFixed(2)} %`, `+${(gameShare - emptyShare).toFixed(2)}`, '<= floor + 1 %',
      gameShare - emptyShare <= 1));
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
