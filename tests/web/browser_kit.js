// What the page check and the browser figures share: a static server for the built page, Debian's
// Chromium under puppeteer-core, a record of the frames the page shows, and kelmoran-replay's
// frames to compare them with.
'use strict';

const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const CHROMIUM = '/usr/bin/chromium';
const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

function parseArgs(argv, names) {
  const args = {};
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    if (!names.includes(name) || i + 1 >= argv.length) {
      throw new Error(`usage: --${names.join(' DIR --')} DIR`);
    }
    args[name] = argv[i + 1];
  }
  for (const name of names) {
    if (!(name in args)) throw new Error(`missing --${name}`);
  }
  return args;
}

// Serves the files of one folder on 127.0.0.1 at a free port. /empty.html is an empty page
// with a canvas of the game's size, to measure the browser's own cost beside the game's. With
// `gzip`, bodies go out compressed where the browser accepts it, and `sent()` tells the bytes of
// body sent per file since `resetSent()`. Each file is compressed once, as a static server keeps
// its files compressed ahead, so that compressing is not timed with the page. `delays` holds
// them back: milliseconds by file name, as a slow network would.
function serve(root, { gzip = false, delays = {} } = {}) {
  let sent = {};
  const compressed = new Map();
  const gzipped = (file, body) => {
    const { mtimeMs, size } = fs.statSync(file);
    const kept = compressed.get(file);
    if (kept && kept.mtimeMs === mtimeMs && kept.size === size) return kept.body;
    const fresh = { mtimeMs, size, body: zlib.gzipSync(body, { level: 9 }) };
    compressed.set(file, fresh);
    return fresh.body;
  };
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    if (url.pathname === '/empty.html') {
      response.writeHead(200, { 'Content-Type': CONTENT_TYPES['.html'] });
      response.end('<!DOCTYPE html><html><head><title>empty</title><link rel="icon" href="data:,">' +
                   '</head><body><canvas width="475" height="264"></canvas></body></html>');
      return;
    }
    const name = url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname.slice(1));
    const file = path.join(root, name);
    if (!file.startsWith(path.resolve(root) + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    const headers = {
      'Content-Type': CONTENT_TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    };
    let body = fs.readFileSync(file);
    if (gzip && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = gzipped(file, body);
      headers['Content-Encoding'] = 'gzip';
    }
    sent[name] = (sent[name] || 0) + body.length;
    setTimeout(() => {
      response.writeHead(200, headers);
      response.end(body);
    }, delays[name] || 0);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({
        origin,
        sent: () => ({ ...sent }),
        resetSent: () => { sent = {}; },
        close: () => new Promise((done) => {
          server.close(done);
          server.closeAllConnections();
        }),
      });
    });
  });
}

async function launchChromium(puppeteer, viewport) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelmoran-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [...CHROMIUM_FLAGS, `--user-data-dir=${userDataDir}`],
    defaultViewport: viewport,
  });
  browser.process().once('exit', () => fs.rmSync(userDataDir, { recursive: true, force: true }));
  return browser;
}

// Runs in the page before its own scripts: notes when each frame reaches the game's canvas,
// which is the first one drawn (the game shows a black surface before its first tick), and,
// while `__kelmoranKeep` is set, keeps a copy of each. Where a driver can run it only once the
// page has loaded, what the canvas holds by then counts as the first frame it shows.
function recordFrames() {
  window.__kelmoranFrames = [];
  window.__kelmoranFirstDrawn = -1;
  window.__kelmoranKept = [];
  if (!('__kelmoranKeep' in window)) window.__kelmoranKeep = false;
  const note = (data) => {
    const frames = window.__kelmoranFrames;
    frames.push(performance.now());
    if (window.__kelmoranFirstDrawn < 0) {
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] | data[i + 1] | data[i + 2]) {
          window.__kelmoranFirstDrawn = frames.length - 1;
          break;
        }
      }
    }
    if (window.__kelmoranKeep) window.__kelmoranKept.push(data.slice());
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    const result = put.call(this, image, ...rest);
    if (this.canvas.id === 'canvas') note(image.data);
    return result;
  };
  const canvas = document.getElementById('canvas');
  if (canvas) {
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d', { willReadFrequently: true });
    context.drawImage(canvas, 0, 0);
    const data = context.getImageData(0, 0, copy.width, copy.height).data;
    // A canvas the game has not drawn on yet is transparent; the game's frames are opaque.
    if (data.some((byte, i) => i % 4 === 3 && byte !== 0)) note(data);
  }
}

// Runs in the page once it has loaded, where the driver tells nothing of the page's console:
// keeps the page's uncaught errors and its console errors and warnings for `pageProblems`.
function recordProblems() {
  window.__kelmoranProblems = [];
  const keep = (text) => window.__kelmoranProblems.push(text);
  window.addEventListener('error', (event) => keep(`page error: ${event.message}`));
  window.addEventListener('unhandledrejection', (event) => keep(`page error: ${event.reason}`));
  for (const type of ['error', 'warn']) {
    const original = console[type];
    console[type] = (...parts) => {
      keep(`console ${type}: ${parts.join(' ')}`);
      return original.apply(console, parts);
    };
  }
}

// The hash of a frame as the canvas holds it: RGBA, every pixel opaque.
function frameHash(rgba) {
  return crypto.createHash('sha256').update(rgba).digest('hex');
}

// An uncompressed 24- or 32-bit BMP as RGBA rows from the top.
function readBmp(bytes) {
  if (bytes.toString('latin1', 0, 2) !== 'BM') throw new Error('not a BMP');
  const offset = bytes.readUInt32LE(10);
  const width = bytes.readInt32LE(18);
  const rawHeight = bytes.readInt32LE(22);
  const bits = bytes.readUInt16LE(28);
  if (bits !== 24 && bits !== 32) throw new Error(`BMP of ${bits} bits`);
  const height = Math.abs(rawHeight);
  const stride = Math.ceil((width * bits) / 32) * 4;
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = offset + stride * (rawHeight > 0 ? height - 1 - y : y);
    for (let x = 0; x < width; ++x) {
      const from = row + (x * bits) / 8;
      const to = (y * width + x) * 4;
      rgba[to] = bytes[from + 2];
      rgba[to + 1] = bytes[from + 1];
      rgba[to + 2] = bytes[from];
      rgba[to + 3] = 255;
    }
  }
  return { width, height, rgba };
}

// An 8-bit RGB or RGBA PNG, as a screenshot is, as RGBA rows from the top.
function readPng(bytes) {
  let at = 8;
  let header = null;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8],
                 colour: body[9], interlace: body[12] };
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[header.colour];
  if (header.depth !== 8 || !channels || header.interlace) throw new Error('unexpected PNG');
  const { width, height } = header;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? rows[out + i - channels] : 0;
      const up = y > 0 ? rows[out - stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? rows[out - stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      rows[out + i] = (line[i] + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 255);
  for (let p = 0; p < width * height; ++p) rows.copy(rgba, p * 4, p * channels, p * channels + 3);
  return { width, height, rgba };
}

// Runs kelmoran-replay on a script whose `save` lines name frames; returns its state lines and
// each saved frame's hash by name.
function replay(program, script) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelmoran-replay-'));
  try {
    const done = childProcess.spawnSync(path.resolve(program), [],
      { input: script, cwd: dir, timeout: 120000 });
    if (done.status !== 0) {
      throw new Error(`kelmoran-replay failed (${done.error || done.status}): ${done.stderr}`);
    }
    const states = done.stdout.toString().trim().split('\n').map((line) => JSON.parse(line));
    const frames = new Map();
    for (const name of fs.readdirSync(dir)) {
      const picture = readBmp(fs.readFileSync(path.join(dir, name)));
      frames.set(path.basename(name, '.bmp'), { ...picture, hash: frameHash(picture.rgba) });
    }
    return { states, frames };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// What a browser's driver cannot do: the checks that need it are skipped there, with this reason.
class Unsupported extends Error {}

module.exports = {
  parseArgs, serve, launchChromium, recordFrames, recordProblems, frameHash, readBmp, readPng, replay,
  Unsupported,
};
