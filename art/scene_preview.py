#!/usr/bin/python3
"""Mock-up of a corner of the world, enlarged 2x, to judge the sheets together:
ground pieces laid as the world lays them, the tree, the hero, two rabbits.

Usage: /usr/bin/python3 art/scene_preview.py [OUT.png]
(default art/scene_preview.png)
"""
import os
import sys

from PIL import Image, ImageChops

HERE = os.path.dirname(os.path.abspath(__file__))
COLS, ROWS = 12, 9


def sheet(name):
    return Image.open(os.path.join(HERE, name)).convert("RGB")


def pattern(img, n, pw, ph):
    cols = img.width // pw
    x, y = n % cols * pw, n // cols * ph
    return img.crop((x, y, x + pw, y + ph))


def ground_piece(col, row):
    """Corner, edge or centre piece, as the world picks them."""
    r = 0 if row == 0 else 2 if row == ROWS - 1 else 1
    c = 0 if col == 0 else 2 if col == COLS - 1 else 1
    return 3 + r * 3 + c


def paste_keyed(scene, picture, x, y):
    """Leaves out pure black, as the game's transparent drawing does."""
    r, g, b = picture.split()
    brightest = ImageChops.lighter(ImageChops.lighter(r, g), b)
    scene.paste(picture, (x, y), brightest.point(lambda v: 255 if v else 0))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "scene_preview.png")
    deserto, hero, npc = sheet("deserto.bmp"), sheet("Heroi.bmp"), sheet("Npc.bmp")
    scene = Image.new("RGB", (COLS * 32, ROWS * 32))
    for row in range(ROWS):
        for col in range(COLS):
            scene.paste(pattern(deserto, ground_piece(col, row), 32, 32), (col * 32, row * 32))
    tree = sheet("121.bmp")
    paste_keyed(scene, tree, 1 * 32, 6 * 32 - tree.height)
    paste_keyed(scene, pattern(npc, 8, 32, 32), 6 * 32, 3 * 32)     # right, resting
    paste_keyed(scene, pattern(npc, 6, 32, 32), 9 * 32, 6 * 32)     # left, leaping
    paste_keyed(scene, pattern(hero, 1, 32, 48), 7 * 32, 4 * 32)    # front, stepping
    paste_keyed(scene, pattern(hero, 14, 32, 48), 4 * 32, 6 * 32)   # back, standing
    scene.resize((scene.width * 2, scene.height * 2), Image.NEAREST).save(out)
    print(out)


if __name__ == "__main__":
    main()
