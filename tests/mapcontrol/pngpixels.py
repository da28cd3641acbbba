#!/usr/bin/env python3
"""Counts in a PNG picture that the host scripts saved (8-bit RGB or RGBA, not interlaced), for
the end-to-end checks that look at what the planner sees; the standard library only.

  pngpixels.py FILE tracks [MIN-X]
                                 red and blue pixels right of MIN-X (0): "RED-COUNT RED-MEAN-X
                                 BLUE-COUNT BLUE-MEAN-X"
  pngpixels.py FILE lines-in R,G,B
                                 light pixels (grey above 160) lying between two pixels of the
                                 colour R,G,B (within 40 in each channel), across or along: the
                                 thin lines drawn over a solid fill of that colour
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    pos, idat, width, height, bpp = 8, b"", 0, 0, 3
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                sys.exit("unsupported PNG: depth %d, colour type %d" % (depth, ctype))
            bpp = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return rows


def main():
    rows = read_png(sys.argv[1])
    if sys.argv[2] == "tracks":
        red, blue = [], []
        left = int(sys.argv[3]) if len(sys.argv) > 3 else 0
        for line in rows:
            for x, (r, g, b) in enumerate(line):
                if x < left:
                    continue
                if r > 200 and g < 80 and b < 80:
                    red.append(x)
                if b > 200 and g < 80 and r < 80:
                    blue.append(x)
        mean = lambda xs: sum(xs) / len(xs) if xs else -1
        print(len(red), round(mean(red), 1), len(blue), round(mean(blue), 1))
    elif sys.argv[2] == "lines-in":
        fill = tuple(int(v) for v in sys.argv[3].split(","))
        near = lambda p: all(abs(p[i] - fill[i]) <= 40 for i in range(3))
        light = lambda p: (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000 > 160
        count = 0
        for y in range(2, len(rows) - 2):
            for x in range(2, len(rows[y]) - 2):
                if not light(rows[y][x]):
                    continue
                across = near(rows[y][x - 2]) and near(rows[y][x + 2])
                along = near(rows[y - 2][x]) and near(rows[y + 2][x])
                count += across or along
        print(count)
    else:
        sys.exit(__doc__)


main()
