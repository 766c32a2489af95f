"""Counts the pixels that differ between two X window dumps (xwd files of the same screen)
within rectangles, and leaves out pixels within other rectangles.

usage: screen_diff.py FIRST.xwd SECOND.xwd --area WxH+X+Y [--area ...] [--skip WxH+X+Y ...]
Prints the number of differing pixels."""

import argparse
import re
import struct


def read_xwd(path):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, colours = header[7], header[11], header[12], header[19]
    if bits_per_pixel not in (24, 32):
        raise SystemExit(f"{path}: {bits_per_pixel} bits per pixel is not a true-colour dump")
    pixels = data[header_size + 12 * colours:]
    return width, height, bytes_per_line, bits_per_pixel // 8, byte_order, pixels


def rectangle(text):
    m = re.fullmatch(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", text)
    if not m:
        raise argparse.ArgumentTypeError(f"not a rectangle: {text}")
    w, h, x, y = map(int, m.groups())
    return x, y, w, h


def inside(point, rect):
    x, y = point
    return rect[0] <= x < rect[0] + rect[2] and rect[1] <= y < rect[1] + rect[3]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("first")
    parser.add_argument("second")
    parser.add_argument("--area", type=rectangle, action="append", required=True)
    parser.add_argument("--skip", type=rectangle, action="append", default=[])
    args = parser.parse_args()

    a, b = read_xwd(args.first), read_xwd(args.second)
    if a[:5] != b[:5]:
        raise SystemExit("the two dumps differ in size or format")
    width, height, stride, size, _, _ = a

    differing = set()
    for x0, y0, w, h in args.area:
        for y in range(max(y0, 0), min(y0 + h, height)):
            for x in range(max(x0, 0), min(x0 + w, width)):
                at = y * stride + x * size
                if a[5][at:at + 3] != b[5][at:at + 3] and not any(inside((x, y), s) for s in args.skip):
                    differing.add((x, y))
    print(len(differing))


main()
