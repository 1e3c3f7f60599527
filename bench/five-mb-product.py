#!/usr/bin/env python3
# Writes the benches' product of about 5 MB into the folder given: a main program
# (Pelworth.Exe) and five more files, half text-like (compresses), half noisy. Seeded: every
# run writes the same bytes. A whole-number scale after the folder (default 1) makes every file
# that many times larger, the same mix.
#
#   bench/five-mb-product.py DIR [SCALE]
import os
import random
import sys

out = sys.argv[1]
scale = int(sys.argv[2]) if len(sys.argv) > 2 else 1
rnd = random.Random(7)
words = [bytes(rnd.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rnd.randint(2, 10)))
         for _ in range(3000)]


def text(n):
    b = bytearray()
    while len(b) < n:
        b += rnd.choice(words) + b" "
    return bytes(b[:n])


def noisy(n):
    return bytes(rnd.getrandbits(8) if rnd.random() < 0.5 else 0x41 for _ in range(n))


k = scale
files = {"Pelworth.Exe": noisy(1500000 * k), "Guide.hlp": text(900000 * k),
         "Core.dll": noisy(1000000 * k), "Tools.exe": noisy(600000 * k),
         "ReadMe.txt": text(500000 * k), "UnInstal.Exe": noisy(500000 * k)}
for name, data in files.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
