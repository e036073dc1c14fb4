"""A captured picture: RGB pixels, regions, predicates, and PNG/BMP input and output."""
import struct
import zlib


class Box:
    """Inclusive pixel rectangle: x0..x1, y0..y1."""

    def __init__(self, x0, y0, x1, y1):
        self.x0, self.y0, self.x1, self.y1 = x0, y0, x1, y1

    @classmethod
    def sized(cls, x, y, w, h):
        return cls(x, y, x + w - 1, y + h - 1)

    def contains(self, other):
        return (self.x0 <= other.x0 and other.x1 <= self.x1 and
                self.y0 <= other.y0 and other.y1 <= self.y1)

    @property
    def width(self):
        return self.x1 - self.x0 + 1

    def __eq__(self, other):
        return isinstance(other, Box) and self.tuple() == other.tuple()

    def tuple(self):
        return (self.x0, self.y0, self.x1, self.y1)

    def __repr__(self):
        return f"x {self.x0}..{self.x1}, y {self.y0}..{self.y1}"


class Frame:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def __eq__(self, other):
        return isinstance(other, Frame) and \
            (self.width, self.height, self.rgb) == (other.width, other.height, other.rgb)

    __hash__ = None

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def crop(self, box):
        rows = [self.rgb[3 * (y * self.width + box.x0):3 * (y * self.width + box.x1 + 1)]
                for y in range(box.y0, box.y1 + 1)]
        return Frame(box.width, box.y1 - box.y0 + 1, b"".join(rows))

    def matching(self, box, predicate):
        """The (x, y) of every pixel of box whose colour satisfies predicate."""
        return [(x, y) for y in range(box.y0, box.y1 + 1) for x in range(box.x0, box.x1 + 1)
                if predicate(self.pixel(x, y))]

    def bounds(self, box, predicate):
        """Smallest Box around the pixels of box that satisfy predicate, or None."""
        points = self.matching(box, predicate)
        if not points:
            return None
        xs = [x for x, _ in points]
        ys = [y for _, y in points]
        return Box(min(xs), min(ys), max(xs), max(ys))

    def differing(self, other):
        """Number of pixels that differ from other (same size)."""
        a, b = self.rgb, other.rgb
        return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])

    def save_png(self, path):
        raw = b"".join(b"\0" + self.rgb[3 * self.width * y:3 * self.width * (y + 1)]
                       for y in range(self.height))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_bmp(path):
    """An uncompressed 8-bit paletted, 24- or 32-bit BMP, bottom-up or top-down, as a Frame."""
    with open(path, "rb") as source:
        data = source.read()
    if data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP file")
    offset, header_size = struct.unpack_from("<II", data, 10)
    width, height, _planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits not in (8, 24, 32) or compression not in (0, 3):
        raise ValueError(f"{path}: {bits}-bit BMP with compression {compression} not read here")
    if compression == 3 and struct.unpack_from("<III", data, 54) != (0xFF0000, 0xFF00, 0xFF):
        raise ValueError(f"{path}: channel masks other than 8-bit BGR not read here")
    step = max(bits // 8, 1)
    stride = (width * step + 3) & ~3
    palette = []
    if bits == 8:
        used, = struct.unpack_from("<I", data, 46)
        start = 14 + header_size
        palette = [bytes((data[i + 2], data[i + 1], data[i]))
                   for i in range(start, start + 4 * (used or 256), 4)]
    rgb = bytearray()
    for y in range(abs(height)):
        source_row = abs(height) - 1 - y if height > 0 else y
        start = offset + source_row * stride
        row = data[start:start + width * step]
        if bits == 8:
            rgb += b"".join(palette[index] for index in row)
            continue
        pixels = bytearray(3 * width)
        pixels[0::3], pixels[1::3], pixels[2::3] = row[2::step], row[1::step], row[0::step]
        rgb += pixels
    frame = Frame(width, abs(height), rgb)
    frame.bits = bits
    return frame
