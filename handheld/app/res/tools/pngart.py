"""What the resource art scripts share: pictures drawn as text, one
character a pixel looked up in a palette, laid side by side into image-list
strips and written as 8-bit PNG files (RGB, or RGBA where the palette's
colours carry an alpha value). The scripts run from handheld/app/res and
find this module beside them."""
import struct
import zlib

# The colours most pictures use. 'm' is the mask green that the image lists
# leave transparent; a script adds its own letters with dict(COLOURS, ...).
COLOURS = {
    'm': (0, 255, 0),
    'k': (0, 0, 0),
    'w': (255, 255, 255),
    'g': (128, 128, 128),
    'l': (200, 200, 200),
    'r': (200, 30, 30),
    'b': (20, 60, 180),
    'B': (110, 160, 240),
    'y': (230, 180, 0),
    'Y': (255, 230, 90),
    'o': (230, 120, 0),
}


def lines(text):
    """The rows of a picture written between newlines."""
    return text.strip('\n').split('\n')


def picture(text, width=16, height=16):
    """The rows of a picture, checked for its size."""
    rows = lines(text)
    assert len(rows) == height and all(len(r) == width for r in rows), text
    return rows


def strip(pictures, width=16, height=None):
    """Pictures (texts or lists of rows) side by side, left to right, each
    `width` characters wide and all as tall as the first (or `height`)."""
    rows = [lines(p) if isinstance(p, str) else p for p in pictures]
    height = height or len(rows[0])
    for r in rows:
        assert len(r) == height and all(len(line) == width for line in r), r
    return [''.join(r[y] for r in rows) for y in range(height)]


def write_pixels(path, pixels):
    """Writes rows of colours, (r, g, b) or all (r, g, b, a), as a PNG file."""
    width, height = len(pixels[0]), len(pixels)
    channels = len(pixels[0][0])
    raw = b''
    for row in pixels:
        assert len(row) == width and all(len(c) == channels for c in row), path
        raw += b'\0' + b''.join(bytes(c) for c in row)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 6 if channels == 4 else 2
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))


def write_png(path, picture, palette, scale=1):
    """Writes a picture (rows of characters), each character a `scale` by
    `scale` square of its palette colour."""
    write_pixels(path, [[palette[c] for c in row for _ in range(scale)] for row in picture for _ in range(scale)])
