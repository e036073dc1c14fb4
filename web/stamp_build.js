// Stamps the built page with what it is made of: every file's size and digest, and a version
// that changes whenever any of them does. The page checks the game's files against it as they
// arrive, and the service worker keeps each build's files apart under that version.
//
// usage: node stamp_build.js SITE_DIR INDEX_TEMPLATE WORKER_TEMPLATE FILE...
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [site, indexTemplate, workerTemplate, ...names] = process.argv.slice(2);

function describe(bytes) {
  return {
    bytes: bytes.length,
    integrity: 'sha256-' + crypto.createHash('sha256').update(bytes).digest('base64'),
  };
}

// JSON that may stand inside a <script> element.
const embed = (value) => JSON.stringify(value).replace(/</g, '\\u003c');

const files = {};
for (const name of names) files[name] = describe(fs.readFileSync(path.join(site, name)));
const template = fs.readFileSync(indexTemplate, 'utf8');
const version = crypto.createHash('sha256').update(template).update(JSON.stringify(files))
  .digest('hex').slice(0, 16);

const game = {};
for (const name of ['kelmoran.wasm', 'kelmoran.js']) game[name] = files[name];
const index = template.replace('@KELMORAN_BUILD@', embed({ version, files: game }));
fs.writeFileSync(path.join(site, 'index.html'), index);

files['index.html'] = describe(Buffer.from(index));
const worker = fs.readFileSync(workerTemplate, 'utf8')
  .replace('@KELMORAN_BUILD@', embed({ version, files }));
fs.writeFileSync(path.join(site, 'service-worker.js'), worker);
