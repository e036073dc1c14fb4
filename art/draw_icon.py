#!/usr/bin/python3
"""Draws Kelmoran's icon from the hero's front standing frame in Heroi.bmp.

The 32 x 48 frame is enlarged by the largest whole factor that fits the
square, without smoothing, and centred; the sheet's pure black becomes
transparent.  Writes packaging/icons/hicolor/{64x64,128x128}/apps/kelmoran.png
for the desktop and packaging/icons/kelmoran.bmp (the 64 px icon, 32-bit with
an alpha mask) for the window.  Byte-identical on every run.
Usage: /usr/bin/python3 art/draw_icon.py [OUTPUT_DIR]
"""
import os
import struct
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
FRAME = (0, 0, 32, 48)
SIZES = (64, 128)
WINDOW_ICON_SIZE = 64


def hero_frame():
    frame = Image.open(os.path.join(HERE, "Heroi.bmp")).convert("RGB").crop(FRAME)
    rgba = Image.new("RGBA", frame.size)
    # Only pure black is the sheet's background; near-black shading stays opaque.
    rgba.putdata([(r, g, b, 0 if (r, g, b) == (0, 0, 0) else 255) for r, g, b in frame.getdata()])
    return rgba


def icon(frame, size):
    scale = min(size // frame.width, size // frame.height)
    big = frame.resize((frame.width * scale, frame.height * scale), Image.NEAREST)
    square = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    square.paste(big, ((size - big.width) // 2, (size - big.height) // 2))
    return square


def write_bmp_with_alpha(path, image):
    """A BITMAPV4HEADER with explicit channel masks, so SDL reads the alpha."""
    width, height = image.size
    body = bytearray()
    for y in reversed(range(height)):  # BMP rows run bottom-up
        for x in range(width):
            r, g, b, a = image.getpixel((x, y))
            body += bytes((b, g, r, a))
    bi_bitfields = 3
    info = struct.pack("<IiiHHIIiiII", 108, width, height, 1, 32, bi_bitfields, len(body),
                       2835, 2835, 0, 0)
    info += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    info += b"BGRs" + bytes(36 + 12)  # sRGB: the endpoints and gammas are unused
    offset = 14 + len(info)
    head = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + body)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "packaging", "icons")
    frame = hero_frame()
    for size in SIZES:
        folder = os.path.join(out, "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        icon(frame, size).save(os.path.join(folder, "kelmoran.png"), optimize=False)
    write_bmp_with_alpha(os.path.join(out, "kelmoran.bmp"), icon(frame, WINDOW_ICON_SIZE))


if __name__ == "__main__":
    main()
