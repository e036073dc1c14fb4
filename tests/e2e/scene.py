"""The picture the game should show while the view is not scrolled, composed from the art sheets
by the drawing rules: ground pieces on the 32-pixel grid, then row by row the tree and the actors."""
import os

from frame import Box, Frame, read_bmp

TILE = 32
BLACK = (0, 0, 0)


class Sheet:
    def __init__(self, path, pattern_width, pattern_height, transparent):
        self.picture = read_bmp(path)
        self.pattern_width, self.pattern_height = pattern_width, pattern_height
        self.transparent = transparent

    def pattern_box(self, n):
        across = self.picture.width // self.pattern_width
        column, row = n % across, n // across
        return Box.sized(column * self.pattern_width, row * self.pattern_height,
                         self.pattern_width, self.pattern_height)


class Art:
    def __init__(self, art_dir):
        def sheet(name, w, h, transparent=True):
            return Sheet(os.path.join(art_dir, name + ".bmp"), w, h, transparent)

        self.ground = sheet("deserto", 32, 32, transparent=False)
        self.hero = sheet("Heroi", 32, 48)
        self.npc = sheet("Npc", 32, 32)
        self.tree = sheet("121", 119, 163)


# Ground pieces of the outermost ring and of the inside, near the map's top-left corner.
TOP_LEFT, TOP_EDGE, LEFT_EDGE, SAND = 3, 4, 6, 7
TREE_CELL = (6, 6)


def ground_piece(column, row):
    if column == 0 and row == 0:
        return TOP_LEFT
    if row == 0:
        return TOP_EDGE
    if column == 0:
        return LEFT_EDGE
    return SAND


class Canvas:
    def __init__(self, width, height, base=None):
        self.width, self.height = width, height
        self.rgb = bytearray(base.rgb) if base is not None else bytearray(3 * width * height)

    def draw(self, sheet, pattern, x, y):
        source = sheet.pattern_box(pattern)
        for sy in range(source.y0, source.y1 + 1):
            ty = y + sy - source.y0
            if not 0 <= ty < self.height:
                continue
            for sx in range(source.x0, source.x1 + 1):
                tx = x + sx - source.x0
                colour = sheet.picture.pixel(sx, sy)
                if 0 <= tx < self.width and not (sheet.transparent and colour == BLACK):
                    i = 3 * (ty * self.width + tx)
                    self.rgb[i:i + 3] = bytes(colour)

    def frame(self):
        return Frame(self.width, self.height, self.rgb)


class Actor:
    """An actor as drawn: its map row (for the depth order), sprite top-left and pattern."""

    def __init__(self, row, x, y, pattern, is_hero):
        self.row, self.x, self.y, self.pattern, self.is_hero = row, x, y, pattern, is_hero


def unscrolled_scene(art, width, height, actors):
    canvas = Canvas(width, height)
    for row in range(0, height // TILE + 1):
        for column in range(0, width // TILE + 1):
            canvas.draw(art.ground, ground_piece(column, row), column * TILE, row * TILE)
    tree_column, tree_row = TREE_CELL
    for row in range(0, height // TILE + 1):
        if row == tree_row:
            canvas.draw(art.tree, 0, tree_column * TILE, tree_row * TILE - art.tree.pattern_height)
        # The hero takes the first slot of its row; NPCs of the row are drawn over it.
        for actor in sorted((a for a in actors if a.row == row), key=lambda a: not a.is_hero):
            canvas.draw(art.hero if actor.is_hero else art.npc, actor.pattern, actor.x, actor.y)
    return canvas.frame()


def with_actor(base, art, actor):
    """base with one more actor drawn over it: right where nothing drawn later covers it."""
    canvas = Canvas(base.width, base.height, base)
    canvas.draw(art.hero if actor.is_hero else art.npc, actor.pattern, actor.x, actor.y)
    return canvas.frame()
