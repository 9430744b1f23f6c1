#!/usr/bin/env python3
"""Writes the small pictures the resource tests compile into their module.

    python3 tests/platform/resources/data/make_test_pictures.py

Each has known pixels so that the tests can check them exactly:
  tiny24.bmp     3 x 2, 24 bits, bottom row stored first;
  topdown24.bmp  2 x 2, 24 bits, top row stored first (negative height);
  tiny8.bmp      2 x 2, 8 bits, a 3-colour palette;
  test.ico       32 x 32 in 16 colours, 32 x 32 in 256 colours, 16 x 16 in
                 256 colours, each a different plain colour; the 32 x 32
                 256-colour one has a marked corner and a transparent column.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def info_header(width, height, bits, image_bytes, colours=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_bytes, 0, 0, colours, 0)


def padded(row):
    return row + bytes(-len(row) % 4)


def bgr(colour):
    r, g, b = colour
    return bytes((b, g, r))


def bmp_file(dib):
    header_and_palette = 40 + struct.unpack_from("<I", dib, 32)[0] * 4
    return struct.pack("<2sIHHI", b"BM", 14 + len(dib), 0, 0, 14 + header_and_palette) + dib


def bitmap_24(rows, top_down):
    stored = rows if top_down else list(reversed(rows))
    bits = b"".join(padded(b"".join(bgr(c) for c in row)) for row in stored)
    height = -len(rows) if top_down else len(rows)
    return info_header(len(rows[0]), height, 24, len(bits)) + bits


def bitmap_8(palette, rows):
    bits = b"".join(padded(bytes(row)) for row in reversed(rows))
    colours = b"".join(bgr(c) + b"\0" for c in palette)
    return info_header(len(rows[0]), len(rows), 8, len(bits), len(palette)) + colours + bits


def icon_image(size, bits, colour, marked=None, transparent_column=None):
    """A plain icon image; `marked` is ((x, y), colour) for one pixel."""
    palette = [(0, 0, 0), colour] + ([marked[1]] if marked else [])
    palette += [(0, 0, 0)] * ((1 << bits) - len(palette))
    colour_rows = []
    mask_rows = []
    for y in range(size):  # from the top
        indices = [1] * size
        if marked and y == marked[0][1]:
            indices[marked[0][0]] = 2
        mask = 0
        if transparent_column is not None:
            indices[transparent_column] = 0
            mask = 1 << (31 - transparent_column)
        if bits == 4:
            row = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2))
        else:
            row = bytes(indices)
        colour_rows.append(padded(row))
        mask_rows.append(padded(struct.pack(">I", mask)[: size // 8]))
    data = b"".join(reversed(colour_rows)) + b"".join(reversed(mask_rows))
    palette_data = b"".join(bgr(c) + b"\0" for c in palette)
    return info_header(size, size * 2, bits, len(data)) + palette_data + data


def icon_file(images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, bits, data in images:
        entries += struct.pack("<BBBBHHII", size, size, 16 if bits == 4 else 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    return directory + entries + b"".join(data for _, _, data in images)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


def main():
    red, green, blue = (255, 0, 0), (0, 255, 0), (0, 0, 255)
    white, black, odd = (255, 255, 255), (0, 0, 0), (10, 20, 30)
    write("tiny24.bmp", bmp_file(bitmap_24([[red, green, blue], [white, black, odd]], top_down=False)))
    write("topdown24.bmp", bmp_file(bitmap_24([[red, green], [blue, white]], top_down=True)))
    write("tiny8.bmp", bmp_file(bitmap_8([(1, 2, 3), (40, 50, 60), (200, 100, 0)], [[2, 1], [0, 2]])))
    write("test.ico", icon_file([
        (32, 4, icon_image(32, 4, (128, 0, 0))),
        (32, 8, icon_image(32, 8, (0, 128, 255), marked=((5, 0), (255, 255, 0)), transparent_column=3)),
        (16, 8, icon_image(16, 8, (0, 255, 0))),
    ]))


if __name__ == "__main__":
    main()
