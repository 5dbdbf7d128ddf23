#!/usr/bin/env python3
"""Draws the world map of the heliodon widgets once, from the low-resolution GSHHG shorelines that
the Debian packages gmt and gmt-gshhg-low ship: an equirectangular 2500 x 1250 land and sea mask
(one pixel per 0.144 degree, north up, longitude -180 at the left edge) coloured as sea, land and
coast, written as a JPEG with cjpeg (libjpeg-turbo-progs).

Usage: scripts/make-world-map.py [output]   (default: dusk/resources/wip/images/World_map.jpg)
"""
import os
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 2500, 1250
HEADER = 892  # the size of a GMT native grid header
SEA = (58, 95, 125)
LAND = (216, 210, 184)
COAST = (138, 132, 102)
GRID = (78, 115, 145)


def land_mask(folder):
    grid = os.path.join(folder, "mask.nc")
    raw = os.path.join(folder, "mask.b")
    subprocess.run(["gmt", "grdlandmask", "-R-180/180/-90/90", "-I0.144", "-r", "-Dl", "-A5000",
                    "-N0/1", "-G" + grid], check=True)
    subprocess.run(["gmt", "grdconvert", grid, raw + "=bb"], check=True)
    with open(raw, "rb") as stream:
        data = stream.read()[HEADER:]
    if len(data) != WIDTH * HEIGHT:
        sys.exit("unexpected grid size %d" % len(data))
    return data  # rows from north to south


def colour(mask, x, y):
    land = mask[y * WIDTH + x]
    if land:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            nx, ny = (x + dx) % WIDTH, min(max(y + dy, 0), HEIGHT - 1)
            if not mask[ny * WIDTH + nx]:
                return COAST
        return LAND
    # A graticule every 30 degrees over the sea (208.33 pixels).
    if x % 208 == 0 or y % 208 == 0:
        return GRID
    return SEA


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "dusk/resources/wip/images/World_map.jpg"
    with tempfile.TemporaryDirectory() as folder:
        mask = land_mask(folder)
        pixels = bytearray()
        for y in range(HEIGHT):
            for x in range(WIDTH):
                pixels.extend(colour(mask, x, y))
        ppm = os.path.join(folder, "map.ppm")
        with open(ppm, "wb") as stream:
            stream.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
            stream.write(pixels)
        with open(output, "wb") as stream:
            subprocess.run(["cjpeg", "-quality", "85", "-optimize", ppm], stdout=stream, check=True)


if __name__ == "__main__":
    main()
