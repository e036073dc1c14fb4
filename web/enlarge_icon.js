// Writes the game's icon (a 32-bit BMP) as a PNG enlarged by a whole number, each pixel a
// square of pixels, for the sizes a home screen asks for.
//
// usage: node enlarge_icon.js ICON.bmp FACTOR OUT.png
'use strict';

const fs = require('fs');
const zlib = require('zlib');

// Rows from the top, RGBA; the BMP holds BGRA rows from the bottom.
function readBmp(bytes) {
  const offset = bytes.readUInt32LE(10);
  const width = bytes.readInt32LE(18);
  const height = Math.abs(bytes.readInt32LE(22));
  const bottomUp = bytes.readInt32LE(22) > 0;
  if (bytes.readUInt16LE(28) !== 32) throw new Error('the icon is not a 32-bit BMP');
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = offset + width * 4 * (bottomUp ? height - 1 - y : y);
    for (let x = 0; x < width; ++x) {
      const from = row + x * 4;
      const to = (y * width + x) * 4;
      rgba[to] = bytes[from + 2];
      rgba[to + 1] = bytes[from + 1];
      rgba[to + 2] = bytes[from];
      rgba[to + 3] = bytes[from + 3];
    }
  }
  return { width, height, rgba };
}

function enlarge({ width, height, rgba }, factor) {
  const big = { width: width * factor, height: height * factor };
  big.rgba = Buffer.alloc(big.width * big.height * 4);
  for (let y = 0; y < big.height; ++y) {
    for (let x = 0; x < big.width; ++x) {
      const from = (Math.floor(y / factor) * width + Math.floor(x / factor)) * 4;
      rgba.copy(big.rgba, (y * big.width + x) * 4, from, from + 4);
    }
  }
  return big;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function png({ width, height, rgba }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);  // 8 bits a channel, RGBA
  const rows = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; ++y) {
    rgba.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const [icon, factor, out] = process.argv.slice(2);
fs.writeFileSync(out, png(enlarge(readBmp(fs.readFileSync(icon)), Number(factor))));
