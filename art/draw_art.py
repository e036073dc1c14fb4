#!/usr/bin/python3
"""Draws Kelmoran's five sprite sheets into this folder.

Every pixel comes from fixed templates and seeded hash noise, so the files
are byte-identical on every run.  Usage: /usr/bin/python3 art/draw_art.py
"""
import math
import os
import struct
import sys

sys.dont_write_bytecode = True  # keep art/ free of __pycache__

from figures import HERO, RABBIT  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
BLACK = (0, 0, 0)
TILE = 32


# --- BMP output -------------------------------------------------------------

def write_bmp(path, pixels, bpp):
    """pixels: rows top to bottom of (r, g, b); bpp 8 builds a palette."""
    height, width = len(pixels), len(pixels[0])
    palette = []
    if bpp == 8:
        palette = sorted({c for row in pixels for c in row})
        assert len(palette) <= 256, len(palette)
        index = {c: i for i, c in enumerate(palette)}
    stride = (width * bpp + 31) // 32 * 4
    body = bytearray()
    for row in reversed(pixels):  # BMP rows run bottom-up
        line = bytearray()
        for c in row:
            if bpp == 8:
                line.append(index[c])
            elif bpp == 24:
                line += bytes((c[2], c[1], c[0]))
            else:
                # The 4th byte stays 0 so SDL never mistakes it for alpha.
                line += bytes((c[2], c[1], c[0], 0))
        body += line + bytes(stride - len(line))
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    table += bytes(4 * (256 - len(palette))) if bpp == 8 else b""
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(body),
                       2835, 2835, 256 if bpp == 8 else 0, 0)
    head = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + table + body)


# --- noise --------------------------------------------------------------------

def hash01(x, y, seed):
    n = (x * 374761393 + y * 668265263 + seed * 1442695041) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    n ^= n >> 16
    return (n & 0xFFFFFF) / float(0x1000000)


def tile_hash(x, y, seed):
    """Hash of a position on the 32-px ground grid, so textures tile."""
    return hash01(x % TILE, y % TILE, seed)


def tile_noise(x, y, cell, seed):
    """Smooth value noise with period 32 in both directions."""
    n = TILE // cell
    fx, fy = x / cell, y / cell
    ix, iy = math.floor(fx), math.floor(fy)
    tx, ty = fx - ix, fy - iy
    tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)

    def corner(i, j):
        return hash01(i % n, j % n, seed)
    top = corner(ix, iy) * (1 - tx) + corner(ix + 1, iy) * tx
    bottom = corner(ix, iy + 1) * (1 - tx) + corner(ix + 1, iy + 1) * tx
    return top * (1 - ty) + bottom * ty


def wave(u, phase):
    """A wavy border depth offset, periodic over one tile."""
    a = 2 * math.pi * (u + 0.5) / TILE
    return 1.6 * math.sin(a + phase) + 0.9 * math.sin(2 * a + 1.7 * phase)


# --- ground textures ------------------------------------------------------------

GRASS = [(44, 96, 38), (62, 122, 44), (82, 146, 52), (110, 170, 62)]
GRASS_DRY = (150, 160, 70)
FLOWER = [(176, 184, 66), (214, 204, 96)]
SAND = [(206, 184, 132), (224, 206, 156), (236, 222, 180)]
SAND_SHADE = (196, 172, 120)
PEBBLE = [(176, 152, 106), (244, 234, 200)]
SAND_GRASSY = (190, 182, 112)


def grass_at(x, y):
    v = 0.65 * tile_noise(x, y, 8, 11) + 0.35 * tile_noise(x, y, 4, 12)
    level = min(3, max(0, int(v * 4.4 - 0.5 + 0.6 * tile_hash(x, y, 13))))
    if tile_hash(x, y, 14) < 0.16:            # blade: dark foot...
        level = max(0, level - 1)
    elif tile_hash(x, y + 1, 14) < 0.16:      # ...with a lit tip above it
        level = min(3, level + 1)
    f = tile_hash(x, y, 15)
    if f < 0.025:
        return FLOWER[1]
    if f < 0.06:
        return FLOWER[0]
    return GRASS[level]


def sand_at(x, y):
    h = tile_hash(x, y, 21)
    if h < 0.008:
        return PEBBLE[0]
    if tile_hash(x + 1, y + 1, 21) < 0.008:   # pebble catches the light above-left
        return PEBBLE[1]
    v = tile_noise(x, y, 8, 22)
    if h < 0.07 or (v < 0.3 and h < 0.16):
        return SAND[0]
    if h > 0.93:
        return SAND[2]
    return SAND[1]


def ground_pixel(cover, x, y):
    """cover(x, y) is the grass share 0..1 of a piece, defined beyond it too."""
    t = cover(x, y)
    n = 0.15 + 0.7 * tile_hash(x, y, 31)
    if t > n:
        if t < 0.75 and tile_hash(x, y, 32) < 0.5:
            return GRASS_DRY
        if cover(x - 1, y - 1) < 0.3:         # grass rim facing the light
            return GRASS[3]
        return grass_at(x, y)
    if cover(x - 1, y - 1) > 0.6 or cover(x, y - 2) > 0.6:
        return SAND_SHADE                     # grass casts a little shadow
    if t > 0.05 and tile_hash(x, y, 33) < 0.5:
        return SAND_GRASSY
    return sand_at(x, y)


def ramp(d, width=3.0):
    return min(1.0, max(0.0, 0.5 + d / width))


GRASS_DEPTH = 12.0


def band_depth(side, x, y, depth):
    """Signed distance into a wavy border band along one side of a piece."""
    if side == "top":
        return depth + wave(x, 0.0) - (y + 0.5)
    if side == "bottom":
        return (y + 0.5) - (TILE - depth + wave(x, 2.1))
    if side == "left":
        return depth + wave(y, 4.2) - (x + 0.5)
    return (x + 0.5) - (TILE - depth + wave(y, 1.3))


def band(side, x, y):
    """Grass share of the grass border along one side of a piece."""
    return ramp(band_depth(side, x, y, GRASS_DEPTH))


def blob(cx, cy, radius, x, y, phase):
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    a = math.atan2(dy, dx)
    r = radius + 0.9 * math.sin(3 * a + phase) + 0.6 * math.sin(5 * a + 2 * phase)
    return r - math.hypot(dx, dy)


def corners_cover(x, y, radius):
    best = -99.0
    for i, (cx, cy) in enumerate(((0, 0), (TILE, 0), (0, TILE), (TILE, TILE))):
        best = max(best, blob(cx, cy, radius, x, y, i * 1.9))
    return best


# (sides with grass) for the nine pieces of the patch, rows 1 to 3
PIECES = [("top", "left"), ("top",), ("top", "right"),
          ("left",), (), ("right",),
          ("bottom", "left"), ("bottom",), ("bottom", "right")]


def deserto_cover(n):
    if n == 0:
        return lambda x, y: ramp(-blob(16, 16, 6.0, x, y, 0.7))
    if n == 1:
        return lambda x, y: 1.0
    if n == 2:
        return lambda x, y: ramp(corners_cover(x, y, 10.0))
    sides = PIECES[n - 3]
    return lambda x, y: max([band(s, x, y) for s in sides] + [0.0])


def draw_deserto():
    img = [[None] * 96 for _ in range(128)]
    for n in range(12):
        cover = deserto_cover(n)
        ox, oy = n % 3 * TILE, n // 3 * TILE
        for y in range(TILE):
            for x in range(TILE):
                img[oy + y][ox + x] = ground_pixel(cover, x, y)
    return img


# --- "grama": a grass patch on a transparent ground -------------------------------

FRINGE = [(150, 118, 70), (212, 188, 128)]
GRAMA_OUTSIDE = 7.0


def grama_inside(n):
    """Signed distance into the grass patch (negative outside) for pattern n."""
    if n == 0:
        return lambda x, y: blob(16, 17, 7.0, x, y, 2.3)
    if n == 1:
        return lambda x, y: -99.0
    if n == 2:
        return lambda x, y: -corners_cover(x, y, 9.0)
    sides = PIECES[n - 3]

    def inside(x, y):
        return min([-band_depth(s, x, y, GRAMA_OUTSIDE) for s in sides] + [99.0])
    return inside


def grama_pixel(inside, x, y):
    d = inside(x, y) - 0.9 * tile_hash(x, y, 41)
    if d < 0:
        return BLACK
    if inside(x - 1, y) - 0.9 * tile_hash(x - 1, y, 41) < 0 or \
       inside(x + 1, y) - 0.9 * tile_hash(x + 1, y, 41) < 0 or \
       inside(x, y - 1) - 0.9 * tile_hash(x, y - 1, 41) < 0 or \
       inside(x, y + 1) - 0.9 * tile_hash(x, y + 1, 41) < 0:
        return FRINGE[0]
    if d < 1.6:
        return FRINGE[1]
    if inside(x - 1, y - 1) < 2.2:
        return GRASS[3]
    if inside(x + 1, y + 1) < 2.2:
        return GRASS[0]
    return grass_at(x, y)


TUFT = [
    "....a.....a....",
    "....b..a..b..a.",
    ".a..b..b.ab..b.",
    ".b.ab..bab.b.b.",
    "..bb.b.bbb.bb..",
]


def draw_grama():
    img = [[BLACK] * 96 for _ in range(128)]
    for n in range(12):
        inside = grama_inside(n)
        ox, oy = n % 3 * TILE, n // 3 * TILE
        for y in range(TILE):
            for x in range(TILE):
                img[oy + y][ox + x] = grama_pixel(inside, x, y)
    blades = {"a": GRASS[3], "b": GRASS[1]}
    for j, line in enumerate(TUFT):           # blades rising out of the tuft
        for i, ch in enumerate(line):
            if ch != ".":
                img[7 + j][9 + i] = blades[ch]
    fill_holes(img, 0, 0, TILE, TILE, GRASS[0])
    return img


def fill_holes(img, x0, y0, w, h, colour):
    """Black pockets cut off from a pattern's border would show the ground
    through the figure, so they take a figure colour instead."""
    reached = set()
    todo = [(x, y) for x in range(w) for y in (0, h - 1)]
    todo += [(x, y) for y in range(h) for x in (0, w - 1)]
    while todo:
        x, y = todo.pop()
        if not (0 <= x < w and 0 <= y < h) or (x, y) in reached \
                or img[y0 + y][x0 + x] != BLACK:
            continue
        reached.add((x, y))
        todo += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    for y in range(h):
        for x in range(w):
            if img[y0 + y][x0 + x] == BLACK and (x, y) not in reached:
                img[y0 + y][x0 + x] = colour


# --- actors ---------------------------------------------------------------------

def render_template(rows, palette, outline_of):
    """Template characters to colours, with an outline around the silhouette."""
    h, w = len(rows), len(rows[0])
    img = [[BLACK if ch == "." else palette[ch] for ch in row] for row in rows]
    out = [r[:] for r in img]
    for y in range(h):
        for x in range(w):
            if rows[y][x] != ".":
                continue
            for dx, dy in ((0, 1), (0, -1), (-1, 0), (1, 0)):
                u, v = x + dx, y + dy
                if 0 <= u < w and 0 <= v < h and rows[v][u] != ".":
                    out[y][x] = outline_of(rows[v][u])
                    break
    fill_holes(out, 0, 0, w, h, outline_of("."))
    return out


def mirror(frame):
    return [row[::-1] for row in frame]


def draw_actor_sheet(actor, fw, fh):
    """Rows: front, left (mirror of right), right, back; 4 frames each."""
    sheet = [[BLACK] * (4 * fw) for _ in range(4 * fh)]
    frames = {}
    for view in ("front", "right", "back"):
        frames[view] = [render_template(actor.frame(view, i), actor.PALETTE,
                                        actor.outline) for i in range(4)]
    frames["left"] = [mirror(f) for f in frames["right"]]
    for r, view in enumerate(("front", "left", "right", "back")):
        for c, frame in enumerate(frames[view]):
            assert len(frame) == fh and len(frame[0]) == fw
            for y in range(fh):
                sheet[r * fh + y][c * fw:(c + 1) * fw] = frame[y]
    return sheet


# --- the tree -------------------------------------------------------------------

LEAF = [(22, 50, 30), (34, 78, 40), (50, 106, 46), (72, 136, 54),
        (104, 166, 64), (150, 198, 84), (196, 226, 120)]
BARK = [(40, 24, 18), (70, 44, 28), (100, 66, 38), (132, 92, 54), (164, 120, 72)]
TREE_W, TREE_H = 119, 163
CROWN = (1, 3, 115, 133)     # left, top, right, bottom, inclusive
TRUNK = (51, 71)
ROOT_END = 156


def crown_clumps():
    """Leaf clumps (cx, cy, rx, ry) fitted exactly into the crown's box."""
    raw = []
    for k in range(9):                        # a ring of clumps around the rim
        a = 2 * math.pi * k / 9 + 0.35
        raw.append((math.cos(a) * 0.66, math.sin(a) * 0.6, 0.36))
    for k in range(7):                        # and fuller ones inside
        a = 2 * math.pi * k / 7 + 1.1
        raw.append((math.cos(a) * 0.3, math.sin(a) * 0.28 - 0.05, 0.38))
    raw.append((0.0, -0.12, 0.42))
    for k in range(6):                        # a lower row in front
        raw.append((-0.6 + 0.24 * k, 0.5 + 0.05 * math.sin(k * 2.3), 0.3))
    x0 = min(c[0] - c[2] for c in raw)
    x1 = max(c[0] + c[2] for c in raw)
    y0 = min(c[1] - c[2] for c in raw)
    y1 = max(c[1] + c[2] for c in raw)
    left, top, right, bottom = CROWN
    sx = (right + 1 - left) / (x1 - x0)
    sy = (bottom + 1 - top) / (y1 - y0)
    clumps = [(left + (cx - x0) * sx, top + (cy - y0) * sy, r * sx, r * sy)
              for cx, cy, r in raw]
    clumps.sort(key=lambda c: c[1])           # lower clumps stand in front
    return clumps


def leaf_cluster(x, y):
    """Nearest and second-nearest of jittered points: small leaf clusters."""
    cell = 7
    gx, gy = x // cell, y // cell
    found = []
    for i in range(gx - 1, gx + 2):
        for j in range(gy - 1, gy + 2):
            px = (i + 0.15 + 0.7 * hash01(i, j, 51)) * cell
            py = (j + 0.15 + 0.7 * hash01(i, j, 52)) * cell
            found.append((math.hypot(x + 0.5 - px, y + 0.5 - py), px, py))
    found.sort()
    return found[0], found[1][0]


def leaf_tone(x, y, clump, shade):
    cx, cy, rx, ry = clump
    nx, ny = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
    light = -(nx * 0.7 + ny * 0.9)            # light from the top-left
    (d1, px, py), d2 = leaf_cluster(x, y)
    bump = -((x + 0.5 - px) + (y + 0.5 - py)) / 5.0
    v = 3.2 + 1.8 * light + 1.1 * bump + 0.7 * (hash01(x, y, 53) - 0.5) - shade
    if d2 - d1 < 1.1 and bump < 0:            # crease below a cluster
        v -= 1.2
    return max(1, min(6, int(round(v))))


def scallop(x, y):
    """Leaf clusters bulge out of a clump's rim a little."""
    (d1, _, _), _ = leaf_cluster(x, y)
    return 0.16 * max(0.0, 0.55 - d1 / 7.0)


def draw_crown(img):
    left, top, right, bottom = CROWN
    clumps = crown_clumps()
    owner = {}
    for x in range(left, right + 1):
        for y in range(top, bottom + 1):
            for i in range(len(clumps) - 1, -1, -1):
                cx, cy, rx, ry = clumps[i]
                e = ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2
                if e <= 1 + scallop(x, y):
                    owner[(x, y)] = i
                    break
    for (x, y), i in owner.items():
        outside = [(x + dx, y + dy) not in owner
                   for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
        if any(outside):
            img[y][x] = LEAF[0]
            continue
        # where a clump in front overlaps this one, a dark gap separates them
        front = [owner.get((x + dx, y + dy), i) > i
                 for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
        if any(front):
            img[y][x] = LEAF[1]
            continue
        depth = (y - top) / (bottom - top)
        img[y][x] = LEAF[leaf_tone(x, y, clumps[i], 3 * max(0.0, depth - 0.75))]
    return owner


ROOTS = [  # (x0, y0, x1, y1, r0, r1): tapering capsules from trunk to tip
    (55, 146, 38, 156, 5.0, 1.0), (67, 146, 86, 156, 5.0, 1.0),
    (58, 148, 50, 156, 4.0, 1.5), (64, 148, 73, 156, 4.0, 1.5),
    (61, 150, 62, 156, 3.5, 2.0),
]


def in_root(x, y):
    px, py = x + 0.5, y + 0.5
    for x0, y0, x1, y1, r0, r1 in ROOTS:
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
        if math.hypot(px - x0 - t * dx, py - y0 - t * dy) <= r0 + (r1 - r0) * t:
            return True
    return False


def in_trunk(x, y):
    if y < 100 or y > ROOT_END:
        return False
    a, b = TRUNK
    return a <= x <= b or (y > 146 and in_root(x, y))


def bark_tone(x, y):
    a, b = TRUNK
    u = (x - a) / (b - a)
    tone = 3.4 - 2.4 * u                      # lit from the left
    grain = math.sin((x + 1.4 * math.sin(y / 5.0)) * 2 * math.pi / 5.5)
    if grain > 0.55:
        tone -= 1.2
    if 0.1 < hash01(x, y // 3, 61) < 0.2:
        tone += 0.8
    if y < 140:
        tone -= (140 - y) / 4.0               # shade under the crown
    return BARK[max(1, min(4, int(round(tone))))]


def draw_trunk(img):
    for y in range(100, ROOT_END + 1):
        for x in range(TREE_W):
            if not in_trunk(x, y):
                continue
            edge = any(not in_trunk(x + dx, y + dy)
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            img[y][x] = BARK[0] if edge else bark_tone(x, y)


def draw_tree():
    img = [[BLACK] * TREE_W for _ in range(TREE_H)]
    draw_trunk(img)
    draw_crown(img)
    return img


# --- main -----------------------------------------------------------------------

def main():
    sheets = [
        ("grama.bmp", draw_grama(), 32),
        ("deserto.bmp", draw_deserto(), 8),
        ("Heroi.bmp", draw_actor_sheet(HERO, 32, 48), 32),
        ("Npc.bmp", draw_actor_sheet(RABBIT, 32, 32), 32),
        ("121.bmp", draw_tree(), 24),
    ]
    for name, pixels, bpp in sheets:
        write_bmp(os.path.join(HERE, name), pixels, bpp)


if __name__ == "__main__":
    main()
