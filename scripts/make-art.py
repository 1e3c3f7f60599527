#!/usr/bin/env python3
"""Writes the installer's artwork: src/resources/logo.bmp and src/resources/mainicon.ico; with
--product brightwater, the second sample product's: sample/brightwater/logo.bmp and icon.ico.

Standard library only: the BMP and ICO bytes are written directly. The output is committed,
so the build never runs this script; run it again only to change the artwork.

    scripts/make-art.py [OUTDIR]                       Marrowgate's, into OUTDIR
    scripts/make-art.py --product brightwater [OUTDIR] Brightwater's

logo.bmp    204 x 66, 4 bits per pixel, 16-colour palette, not compressed: the installer's
            logo is the place that mksetup puts a product's logo into, and every logo of that
            size and depth fits it so: the word-mark MARROWGATE embossed in grey on a light grey
            (192, 192, 192) ground, inside a raised bevel that leaves the ground showing at the
            corners.
mainicon.ico  one 32 x 32 image, 16 colours: a raised grey tile with a blue M.

Brightwater's: the same sizes, the logo run-length encoded (BI_RLE4, which every Windows
from 95 on decodes when it loads the bitmap); the word-mark BRIGHTWATER in white relief on a
teal ground inside a cyan and navy bevel, and a teal tile with a white B.
"""
import os
import struct
import sys

# The standard 16-colour palette (RGB).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, TEAL, SILVER, GREY, BLUE, CYAN, WHITE = 0, 4, 6, 7, 8, 12, 14, 15

# A 5 x 7 pixel face for the letters of the word-mark.
GLYPHS = {
    "M": ["X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"],
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    "R": ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "W": ["X...X", "X...X", "X...X", "X.X.X", "X.X.X", "XX.XX", "X...X"],
    "G": [".XXX.", "X...X", "X....", "X.XXX", "X...X", "X...X", ".XXX."],
    "T": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "B": ["XXXX.", "X...X", "X...X", "XXXX.", "X...X", "X...X", "XXXX."],
    "I": [".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."],
    "H": ["X...X", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
}

# Each product's look: the word-mark and its scale, the icon's letter, and the colours of the
# ground, the bevels' light and dark edges, and the letters' face, light and shadow.
LOOKS = {
    "marrowgate": dict(text="MARROWGATE", scale=3, letter="M", ground=SILVER, light=WHITE,
                       dark=GREY, shade=BLACK, face=SILVER, lit=WHITE, shadow=GREY,
                       ink=BLUE, ink_shadow=NAVY, logo="logo.bmp", icon="mainicon.ico", rle=False,
                       out=os.path.join("src", "resources")),
    "brightwater": dict(text="BRIGHTWATER", scale=2, letter="B", ground=TEAL, light=CYAN,
                        dark=NAVY, shade=BLACK, face=WHITE, lit=CYAN, shadow=NAVY,
                        ink=WHITE, ink_shadow=NAVY, logo="logo.bmp", icon="icon.ico", rle=True,
                        out=os.path.join("sample", "brightwater")),
}


def blank(width, height, colour):
    return [[colour] * width for _ in range(height)]


def bevel(img, left, top, right, bottom, light, dark):
    """A one-pixel frame, light on the top and left edges, dark on the bottom and right."""
    for x in range(left, right + 1):
        img[top][x] = light
        img[bottom][x] = dark
    for y in range(top, bottom + 1):
        img[y][left] = light
        img[y][right] = dark


def emboss_text(img, text, left, top, scale, look):
    """Raised letters: lit from the upper left, shadowed to the lower right."""
    mask = set()
    x0 = left
    for ch in text:
        for gy, row in enumerate(GLYPHS[ch]):
            for gx, cell in enumerate(row):
                if cell == "X":
                    for dy in range(scale):
                        for dx in range(scale):
                            mask.add((x0 + gx * scale + dx, top + gy * scale + dy))
        x0 += 6 * scale
    for (x, y) in mask:
        img[y - 1][x - 1] = look["lit"]
    for (x, y) in mask:
        img[y + 1][x + 1] = look["shadow"]
    for (x, y) in mask:
        img[y][x] = look["face"]


def logo(look):
    width, height = 204, 66
    img = blank(width, height, look["ground"])
    # Raised outer bevel and sunken inner one, 3 pixels in, so the corners stay ground.
    bevel(img, 3, 3, width - 4, height - 4, look["light"], look["dark"])
    bevel(img, 4, 4, width - 5, height - 5, look["light"], look["shade"])
    bevel(img, 8, 8, width - 9, height - 9, look["dark"], look["light"])
    text = look["text"]
    scale = look["scale"]
    text_width = len(text) * 6 * scale - scale
    emboss_text(img, text, (width - text_width) // 2, (height - 7 * scale) // 2, scale, look)
    return img


def icon(look):
    size = 32
    img = blank(size, size, look["ground"])
    bevel(img, 0, 0, size - 1, size - 1, look["light"], look["shade"])
    bevel(img, 1, 1, size - 2, size - 2, look["light"], look["dark"])
    glyph = GLYPHS[look["letter"]]
    ink, ink_shadow = look["ink"], look["ink_shadow"]
    scale = 4
    left, top = (size - 5 * scale) // 2, (size - 7 * scale) // 2
    for gy, row in enumerate(glyph):
        for gx, cell in enumerate(row):
            if cell == "X":
                for dy in range(scale):
                    for dx in range(scale):
                        x, y = left + gx * scale + dx, top + gy * scale + dy
                        img[y + 1][x + 1] = ink_shadow if img[y + 1][x + 1] != ink else ink
                        img[y][x] = ink
    return img


def dib_bits(img):
    """4-bit DIB pixel rows, bottom row first, each padded to 4 bytes."""
    width = len(img[0])
    stride = (width * 4 + 31) // 32 * 4
    out = bytearray()
    for row in reversed(img):
        packed = bytearray()
        for x in range(0, width, 2):
            hi = row[x]
            lo = row[x + 1] if x + 1 < width else 0
            packed.append(hi << 4 | lo)
        out += packed + bytes(stride - len(packed))
    return bytes(out)


def rle4_bits(img, min_run):
    """The rows as BI_RLE4, bottom row first: runs of one colour of at least min_run pixels as
    count and colour, the pixels between them in absolute mode; end of line after each row, end
    of bitmap after the last."""
    out = bytearray()
    for row in reversed(img):
        x, width, literal = 0, len(row), []

        def flush():
            # Absolute mode holds 3 to 255 pixels, padded to a 16-bit boundary; shorter
            # stretches go as runs of alternating colours.
            while literal:
                n = min(len(literal), 255)
                if n < 3:
                    pair = literal[:2]
                    out.extend([len(pair), pair[0] << 4 | (pair[1] if len(pair) > 1 else pair[0])])
                else:
                    packed = bytearray(literal[i] << 4 | (literal[i + 1] if i + 1 < n else 0)
                                       for i in range(0, n, 2))
                    out.extend([0, n])
                    out.extend(packed + bytes(len(packed) % 2))
                del literal[:min(n, 255) if n >= 3 else len(pair)]

        while x < width:
            run = 1
            while x + run < width and row[x + run] == row[x] and run < 255:
                run += 1
            if run >= min_run:
                flush()
                out.extend([run, row[x] << 4 | row[x]])
            else:
                literal.extend(row[x:x + run])
            x += run
        flush()
        out.extend([0, 0])
    out[-2:] = bytes([0, 1])
    return bytes(out)


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)


def info_header(width, height, image_size, compression=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, compression, image_size, 0, 0, 16, 0)


BI_RLE4 = 2


def bmp_file(img, rle):
    if rle:
        # The shortest encoding over the run lengths worth a count of their own.
        bits = min((rle4_bits(img, n) for n in range(3, 17)), key=len)
        header = info_header(len(img[0]), len(img), len(bits), BI_RLE4) + palette_bytes()
    else:
        bits = dib_bits(img)
        header = info_header(len(img[0]), len(img), len(bits)) + palette_bytes()
    offset = 14 + len(header)
    return struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset) + header + bits


def ico_file(img):
    size = len(img)
    xor = dib_bits(img)
    and_mask = bytes(size * 4)  # every pixel opaque
    image = info_header(size, size * 2, len(xor) + len(and_mask)) + palette_bytes() + xor + and_mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    args = sys.argv[1:]
    product = "marrowgate"
    if args[:1] == ["--product"] and len(args) >= 2:
        product, args = args[1], args[2:]
    look = LOOKS[product]
    out = os.path.join(top, look["out"]) if not args else args[0]
    with open(os.path.join(out, look["logo"]), "wb") as f:
        f.write(bmp_file(logo(look), look["rle"]))
    with open(os.path.join(out, look["icon"]), "wb") as f:
        f.write(ico_file(icon(look)))


if __name__ == "__main__":
    main()
