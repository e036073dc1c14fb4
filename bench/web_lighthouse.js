// The page as Lighthouse judges it: its mobile profile (a phone's screen, slow 4G, the CPU slowed
// 4 times, simulated), several runs, each in a fresh Chromium, against the browser build's zip
// unpacked and served as a static host serves it: gzipped, with an ETag, kept 10 minutes.
// Prints, for the performance score, the largest contentful paint, the total blocking time and
// the cumulative layout shift, the median of the runs and their range beside the figures of the
// page before it was reworked for them, as rows for the benchmark table; SEO and accessibility
// are printed too.
//
// usage: node bench/web_lighthouse.js --zip build-web/kelmoran-1.0.0-web.zip --lighthouse DIR
// DIR holds node_modules with lighthouse, pinned by bench/web/package-lock.json (tools/dev.sh
// bench installs it into build-web/web-bench). RUNS changes how many runs are taken (3);
// --reports DIR keeps each run's whole report there.
'use strict';

const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const RUNS = Number(process.env.RUNS || 3);
const CHROMIUM = process.env.CHROME_PATH || '/usr/bin/chromium';

const args = {};
for (let i = 2; i < process.argv.length; i += 2) {
  args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
}
if (!args.zip || !args.lighthouse) {
  console.error('usage: node bench/web_lighthouse.js --zip ZIP --lighthouse DIR');
  process.exit(2);
}

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.json': 'application/json',
};
// Static hosts compress text and WebAssembly, never what is compressed already.
const COMPRESSED = new Set(['.png']);

// Each file once, as a host keeps it: its body, gzipped body and entity tag.
function unpack(zip) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelmoran-lighthouse-'));
  childProcess.execFileSync('python3', ['-m', 'zipfile', '-e', zip, dir]);
  const files = new Map();
  for (const name of fs.readdirSync(dir)) {
    const body = fs.readFileSync(path.join(dir, name));
    const extension = path.extname(name);
    files.set(name, {
      body,
      gzipped: COMPRESSED.has(extension) ? null : zlib.gzipSync(body, { level: 9 }),
      type: CONTENT_TYPES[extension] || 'application/octet-stream',
      tag: `"${crypto.createHash('sha256').update(body).digest('hex').slice(0, 20)}"`,
    });
  }
  fs.rmSync(dir, { recursive: true, force: true });
  return files;
}

function serve(files) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const file = files.get(url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname.slice(1)));
    if (!file) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('Not found');
      return;
    }
    const headers = { 'Content-Type': file.type, 'Cache-Control': 'max-age=600', ETag: file.tag,
                      Vary: 'Accept-Encoding' };
    if (request.headers['if-none-match'] === file.tag) {
      response.writeHead(304, headers);
      response.end();
      return;
    }
    let body = file.body;
    if (file.gzipped && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = file.gzipped;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// One run of Lighthouse's mobile profile in a fresh browser profile.
function lighthouse(url) {
  const out = path.join(os.tmpdir(), `kelmoran-lighthouse-${process.pid}-${Date.now()}.json`);
  const cli = path.join(path.resolve(args.lighthouse), 'node_modules', 'lighthouse', 'cli', 'index.js');
  return new Promise((resolve, reject) => {
    const run = childProcess.spawn(process.execPath, [cli, url, '--quiet', '--output=json',
      `--output-path=${out}`, '--only-categories=performance,accessibility,seo',
      '--chrome-flags=--headless=new --no-sandbox'],
    { env: { ...process.env, CHROME_PATH: CHROMIUM }, stdio: ['ignore', 'ignore', 'inherit'] });
    run.on('error', reject);
    run.on('exit', (status) => {
      if (status !== 0) {
        reject(new Error(`lighthouse ended with status ${status}`));
        return;
      }
      const report = JSON.parse(fs.readFileSync(out, 'utf8'));
      if (args.reports) {
        fs.mkdirSync(args.reports, { recursive: true });
        fs.copyFileSync(out, path.join(args.reports, `lighthouse-${Date.now()}.json`));
      }
      fs.rmSync(out, { force: true });
      if (report.runtimeError) reject(new Error(report.runtimeError.message));
      else resolve(report);
    });
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

function row(figure, measured, before, target, pass) {
  const cells = [figure, measured, '-', before, target, pass === null ? 'info' : pass ? 'pass' : 'FAIL'];
  const widths = [41, 9, 8, 5, 15, 6];
  return `| ${cells.map((cell, i) => String(cell).padEnd(widths[i])).join(' | ')} |`;
}

// What the page measured before this benchmark's goals were set (mobile, median of 3).
const FIGURES = [
  { name: 'performance', of: (r) => r.categories.performance.score * 100, shown: (v) => v.toFixed(0),
    before: 'was 82', target: '>= 95', pass: (v) => v >= 95 },
  { name: 'largest contentful paint', of: (r) => r.audits['largest-contentful-paint'].numericValue,
    shown: (v) => `${(v / 1000).toFixed(2)} s`, before: 'was 2.0 s', target: '-', pass: null },
  { name: 'total blocking time', of: (r) => r.audits['total-blocking-time'].numericValue,
    shown: (v) => `${v.toFixed(0)} ms`, before: 'was 225-303 ms', target: '< 200 ms', pass: (v) => v < 200 },
  { name: 'cumulative layout shift', of: (r) => r.audits['cumulative-layout-shift'].numericValue,
    shown: (v) => v.toFixed(3), before: 'was 0.256', target: '< 0.01', pass: (v) => v < 0.01 },
  { name: 'SEO', of: (r) => r.categories.seo.score * 100, shown: (v) => v.toFixed(0),
    before: 'was 90', target: '100', pass: (v) => v === 100 },
  { name: 'accessibility', of: (r) => r.categories.accessibility.score * 100, shown: (v) => v.toFixed(0),
    before: 'was 100', target: '100', pass: (v) => v === 100 },
];

async function main() {
  const server = await serve(unpack(path.resolve(args.zip)));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const reports = [];
  try {
    for (let i = 0; i < RUNS; ++i) {
      console.error(`Lighthouse, mobile, run ${i + 1} of ${RUNS}...`);
      reports.push(await lighthouse(url));
    }
  } finally {
    server.close();
    server.closeAllConnections();
  }
  for (const figure of FIGURES) {
    const values = reports.map(figure.of);
    const middle = median(values);
    console.error(`${figure.name}: ${values.map(figure.shown).join(', ')}`);
    const range = values.length > 1
      ? ` (${figure.shown(Math.min(...values))}-${figure.shown(Math.max(...values))})` : '';
    console.log(row(`Lighthouse mobile: ${figure.name}`, `${figure.shown(middle)}${range}`,
      figure.before, figure.target, figure.pass ? figure.pass(middle) : null));
  }
  for (const report of reports) {
    const longTasks = report.audits['long-tasks'];
    if (longTasks && longTasks.details) {
      console.error(`long tasks: ${longTasks.details.items
        .map((task) => `${path.basename(task.url)} ${task.duration.toFixed(0)} ms at ${task.startTime.toFixed(0)}`)
        .join('; ')}`);
    }
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
