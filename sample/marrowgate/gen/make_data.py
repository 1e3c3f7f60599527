#!/usr/bin/env python3
"""Makes the data files of the sample product Marrowgate, the same bytes on every run.

  make_data.py PRODUCT_DIR WORK_DIR TEXT_DIR

PRODUCT_DIR receives the files that ship as they are: the help book Marrowgt.hlp, the gazetteer
Pelworth.LIB, the regions Regions.dtp, and README.TXT and FILE_ID.DIZ from TEXT_DIR with DOS
line ends. WORK_DIR receives what the programs are built from: atlas.bin (the main program's
ATLAS resource) and pelworth.ico (the icon of both programs).

The contents are generated from fixed seeds: map heights, place names and help topics that
compress moderately, as a real product's data would, so that the archive fills three disks.
"""
import random
import struct
import sys
import zlib
from pathlib import Path

ATLAS_TILES = 818
TILE_SIDE = 64                  # heights per tile row and column
GAZETTEER_PLACES = 19000         # with the other files, an archive of some 3.4 MB on three disks
REGION_COUNT = 96
HELP_TOPICS = 420

SYLLABLES = ["pel", "worth", "mar", "row", "gate", "hal", "ver", "dane", "ash", "ford",
             "brin", "coe", "dun", "ell", "fen", "gar", "holt", "ing", "kel", "lan",
             "mere", "nor", "ock", "pen", "quay", "ros", "stow", "tarn", "ul", "vale",
             "wick", "yar", "by", "thorpe", "ley", "combe", "den", "hurst"]
KINDS = ["town", "village", "hamlet", "ford", "bridge", "mill", "tower", "abbey",
         "market", "harbour", "pass", "well"]
WORDS = ("the of and to a in is that for it as with was on be by at this are from or have "
         "an they which one you had not but what all were when we there can more if no out "
         "so said use each she do how their time will up other about many then them these "
         "map atlas tile region place road river hill valley coast harbour gazetteer height "
         "scale north south east west route distance border market town village pelworth "
         "marrowgate library window menu button choose press enter open show print find "
         "search list name position elevation legend grid square mile league traveller "
         "merchant season weather ferry bridge crossing toll keep ridge moor fen marsh").split()


def place_name(rng):
    name = "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 3)))
    return name[:1].upper() + name[1:]


def atlas(rng):
    """The map heights: 512 tiles of 64 x 64 bytes behind a 32-byte header with their CRC-32.

    Each height is the tile's ground level plus a triangular spread of 2 x 20 steps: about
    5.3 bits of information per byte, which the archive codes at roughly two thirds. The ground
    level wanders slowly from tile to tile, as the land does.
    """
    spread = sorted(a + b for a in range(20) for b in range(20))
    table_base = bytes((spread[i * len(spread) // 256]) for i in range(256))
    tiles = bytearray()
    ground = 100
    for _ in range(ATLAS_TILES):
        ground = max(0, min(216, ground + rng.randrange(-2, 3)))
        table = bytes((v + ground) & 0xFF for v in table_base)
        tiles += rng.randbytes(TILE_SIDE * TILE_SIDE).translate(table)
    header = b"PWATLAS1" + struct.pack("<III", ATLAS_TILES, TILE_SIDE * TILE_SIDE,
                                       zlib.crc32(tiles)) + bytes(12)
    return header + bytes(tiles)


def gazetteer(rng):
    """Pelworth.LIB: the places, 64-byte records behind a 32-byte header."""
    records = bytearray()
    for number in range(GAZETTEER_PLACES):
        name = place_name(rng).encode("ascii")[:23]
        records += struct.pack("<24sHHiihHI16s", name, number, rng.randrange(REGION_COUNT),
                               rng.randrange(-200000, 200000), rng.randrange(-200000, 200000),
                               rng.randrange(-20, 2400), rng.randrange(len(KINDS)),
                               rng.randrange(0, 60000),
                               KINDS[rng.randrange(len(KINDS))].encode("ascii"))
    header = b"PWLIB\x1a\x01\x00" + struct.pack("<II", GAZETTEER_PLACES, 64) + bytes(16)
    return header + bytes(records)


def regions(rng):
    """Regions.dtp: each region's name and its border as a walk of 16-bit points."""
    out = bytearray(b"PWDTP\x1a\x01\x00" + struct.pack("<I", REGION_COUNT) + bytes(4))
    for number in range(REGION_COUNT):
        x, y = rng.randrange(-20000, 20000), rng.randrange(-20000, 20000)
        points = rng.randrange(900, 1300)
        out += struct.pack("<24sHH", place_name(rng).encode("ascii")[:23], number, points)
        for _ in range(points):
            x = max(-32000, min(32000, x + rng.randrange(-90, 91)))
            y = max(-32000, min(32000, y + rng.randrange(-90, 91)))
            out += struct.pack("<hh", x, y)
    return bytes(out)


def sentence(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(6, 18))]
    if rng.random() < 0.3:
        words.insert(rng.randrange(len(words)), place_name(rng))
    text = " ".join(words)
    return text[:1].upper() + text[1:] + "."


def help_book(rng):
    """Marrowgt.hlp: a WinHelp-style header, a topic directory and the topics' text."""
    titles = ["Contents", "Starting Marrowgate", "The map window", "Finding a place",
              "Regions of Pelworth", "Routes and distances", "Printing a map",
              "The gazetteer library", "Keyboard keys", "Removing Marrowgate"]
    topics = []
    for number in range(HELP_TOPICS):
        title = titles[number] if number < len(titles) else (
            place_name(rng) + " " + rng.choice(KINDS))
        body = []
        for _ in range(rng.randint(4, 9)):
            body.append(" ".join(sentence(rng) for _ in range(rng.randint(2, 6))))
        see_also = ", ".join(rng.choice(titles) for _ in range(2))
        topics.append(("#%d %s\r\n\r\n%s\r\n\r\nSee also: %s\r\n\f" %
                       (number, title, "\r\n\r\n".join(body), see_also)).encode("ascii"))
    system = b"|SYSTEM\0Marrowgate Help\0Halverdane Software Works\0"
    directory = bytearray(b"|TOPIC\0")
    offset = 16 + len(system) + 8 + 8 * HELP_TOPICS
    for topic in topics:
        directory += struct.pack("<II", offset, len(topic))
        offset += len(topic)
    body = system + bytes(directory) + b"".join(topics)
    total = 16 + len(body) + 1
    header = struct.pack("<IIiI", 0x00035F3F, 16, -1, total)
    return header + body + b"\0"


def icon():
    """A 32 x 32, 16-colour icon: a yellow gate on a blue tile."""
    palette = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
               (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
               (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
    pixels = []
    for row in range(32):           # bottom-up, as bitmaps are stored
        y = 31 - row
        line = []
        for x in range(32):
            colour = 4 if 2 <= x < 30 and 2 <= y < 30 else 0
            pillar = (7 <= x < 11 or 21 <= x < 25) and 9 <= y < 27
            arch = 7 <= x < 25 and 7 <= y < 11
            if pillar or arch:
                colour = 11
            line.append(colour)
        pixels.append(line)
    xor = bytes((line[x] << 4) | line[x + 1] for line in pixels for x in range(0, 32, 2))
    mask = bytes(4 * 32)            # everything opaque
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    image = info + colours + xor + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4,
                                                      len(image), 22) + image


def dos_text(path):
    return path.read_text(encoding="ascii").replace("\r\n", "\n").replace("\n", "\r\n").encode(
        "ascii")


def write(path, data):
    if not path.exists() or path.read_bytes() != data:
        path.write_bytes(data)


def main():
    product, work, text = (Path(a) for a in sys.argv[1:4])
    product.mkdir(parents=True, exist_ok=True)
    work.mkdir(parents=True, exist_ok=True)
    write(work / "atlas.bin", atlas(random.Random(1001)))
    write(work / "pelworth.ico", icon())
    write(product / "Marrowgt.hlp", help_book(random.Random(1002)))
    write(product / "Pelworth.LIB", gazetteer(random.Random(1003)))
    write(product / "Regions.dtp", regions(random.Random(1004)))
    write(product / "README.TXT", dos_text(text / "README.TXT"))
    write(product / "FILE_ID.DIZ", dos_text(text / "FILE_ID.DIZ"))


if __name__ == "__main__":
    main()
