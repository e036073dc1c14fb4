#!/usr/bin/env python3
"""Writes the Windows icon of the game: the 64 x 64 window icon (a 32-bit BMP with alpha) and
its halvings to 32 and 16 as bitmap entries, and the 128 x 128 picture as a PNG entry.

usage: make_icon.py ICON_64.bmp ICON_128.png OUT.ico
"""
import struct
import sys


def read_bgra_bmp(path):
    """Rows top first of (b, g, r, a) pixels from a 32-bit BMP with 8-bit BGRA masks."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if data[:2] != b"BM" or bits != 32 or compression not in (0, 3):
        raise SystemExit(f"{path}: not an uncompressed 32-bit BMP")
    if compression == 3 and struct.unpack_from("<IIII", data, 54) != (0xFF0000, 0xFF00, 0xFF, 0xFF000000):
        raise SystemExit(f"{path}: channel masks other than BGRA")
    rows = []
    for y in range(abs(height)):
        source = abs(height) - 1 - y if height > 0 else y
        start = offset + source * width * 4
        rows.append([tuple(data[start + 4 * x:start + 4 * x + 4]) for x in range(width)])
    return rows


def halve(rows):
    """Each 2 x 2 block to one pixel, colours weighted by their alpha so that transparent
    pixels lend no colour to the edge."""
    out = []
    for y in range(0, len(rows), 2):
        line = []
        for x in range(0, len(rows[0]), 2):
            block = [rows[y][x], rows[y][x + 1], rows[y + 1][x], rows[y + 1][x + 1]]
            alpha = sum(p[3] for p in block)
            if alpha == 0:
                line.append((0, 0, 0, 0))
                continue
            colour = [round(sum(p[c] * p[3] for p in block) / alpha) for c in range(3)]
            line.append((*colour, round(alpha / 4)))
        out.append(line)
    return out


def bitmap_entry(rows):
    """An icon image as Windows stores it: a header of double height, the pixels bottom row
    first, then the 1-bit mask (set where fully transparent), rows padded to 32 bits."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(channel for p in row for channel in p) for row in reversed(rows))
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + pixels + bytes(mask)


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    rows64 = read_bgra_bmp(argv[1])
    rows32 = halve(rows64)
    rows16 = halve(rows32)
    with open(argv[2], "rb") as f:
        png128 = f.read()
    if png128[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{argv[2]}: not a PNG file")
    images = [(16, bitmap_entry(rows16)), (32, bitmap_entry(rows32)),
              (64, bitmap_entry(rows64)), (128, png128)]
    directory = struct.pack("<HHH", 0, 1, len(images))
    body = b""
    offset = 6 + 16 * len(images)
    for size, image in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image),
                                 offset + len(body))
        body += image
    with open(argv[3], "wb") as f:
        f.write(directory + body)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
