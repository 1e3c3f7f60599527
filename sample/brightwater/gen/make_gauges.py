#!/usr/bin/env python3
"""Makes Pegel.csv, the data file of the second sample product Brightwater, the same bytes on
every run: three years of hourly readings of a river gauge (date, time, water level in
centimetres, water temperature), as a random walk from a fixed seed. It compresses as such
readings do, to enough bytes that the product's archive fills both of its disks.

  make_gauges.py OUT_FILE
"""
import datetime
import random
import sys

HOURS = 3 * 365 * 24


def main():
    rng = random.Random(1998)
    level, temperature = 182.0, 8.5
    start = datetime.datetime(1996, 1, 1)
    lines = ["Datum;Uhrzeit;Pegel_cm;Temperatur_C"]
    for hour in range(HOURS):
        when = start + datetime.timedelta(hours=hour)
        level = min(640.0, max(40.0, level + rng.gauss(0, 2.5)))
        temperature = min(24.0, max(0.5, temperature + rng.gauss(0, 0.15)))
        lines.append("%s;%s;%.1f;%.2f" % (when.strftime("%d.%m.%Y"), when.strftime("%H:%M"),
                                          level, temperature))
    with open(sys.argv[1], "w", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
