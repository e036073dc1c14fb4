#!/usr/bin/python3
"""Writes a PNG of the five sheets enlarged 4x, gridded on pattern bounds.

Usage: /usr/bin/python3 art/contact_sheet.py [OUT.png]
(default art/contact_sheet.png)
"""
import os
import sys

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SCALE = 4
SHEETS = [  # file, pattern width, pattern height
    ("grama.bmp", 32, 32), ("deserto.bmp", 32, 32),
    ("Heroi.bmp", 32, 48), ("Npc.bmp", 32, 32), ("121.bmp", 119, 163),
]
GRID = (255, 0, 255)
BACKDROP = (40, 40, 48)
GAP, LABEL = 16, 14


def enlarged(name, pw, ph):
    sheet = Image.open(os.path.join(HERE, name)).convert("RGB")
    big = sheet.resize((sheet.width * SCALE, sheet.height * SCALE),
                       Image.NEAREST)
    draw = ImageDraw.Draw(big)
    for x in range(0, sheet.width + 1, pw):
        draw.line([(x * SCALE, 0), (x * SCALE, big.height)], fill=GRID)
    for y in range(0, sheet.height + 1, ph):
        draw.line([(0, y * SCALE), (big.width, y * SCALE)], fill=GRID)
    return big, f"{name}  {sheet.width}x{sheet.height}, {pw}x{ph} patterns"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "contact_sheet.png")
    tiles = [enlarged(*s) for s in SHEETS]
    width = sum(t.width for t, _ in tiles) + GAP * (len(tiles) + 1)
    height = max(t.height for t, _ in tiles) + LABEL + 2 * GAP
    page = Image.new("RGB", (width, height), BACKDROP)
    draw = ImageDraw.Draw(page)
    x = GAP
    for tile, label in tiles:
        draw.text((x, GAP // 2), label, fill=(255, 255, 255))
        page.paste(tile, (x, GAP + LABEL))
        x += tile.width + GAP
    page.save(out)
    print(out)


if __name__ == "__main__":
    main()
