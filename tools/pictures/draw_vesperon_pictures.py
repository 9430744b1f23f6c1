#!/usr/bin/env python3
"""Draws vesperon's pictures and writes them beside its resource script.

    python3 tools/pictures/draw_vesperon_pictures.py [output folder]

The output folder defaults to search/resources. It writes
  vesperon.ico    the program icon: a magnifier over a calendar page, 32 x 32
                  and 16 x 16, each in 16 colours (4 bits) and 256 colours
                  (8 bits), with a transparency mask;
  search_tab.bmp  the selected search tab, 45 x 28, 24 bits, for the
                  light-blue banner RGB(212, 222, 244);
  panel_*.bmp     the search panel's buttons, check boxes and radios, each
                  19 x 19, 24 bits, on the panel's ground RGB(162, 181, 217)
                  (see panel_pictures() for which is which).
Shapes are described in continuous coordinates and sampled several times per
pixel, so the 256-colour and 24-bit pictures get smooth edges; the 16-colour
icons use the standard palette's colours with hard edges, as such icons do.
"""

import os
import struct
import sys

# --- shapes: each answers whether a point lies inside ----------------------


def rounded_rectangle(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        corner_x = min(max(x, left + radius), right - radius)
        corner_y = min(max(y, top + radius), bottom - radius)
        return (x - corner_x) ** 2 + (y - corner_y) ** 2 <= radius ** 2
    return inside


def rectangle(left, top, right, bottom):
    return lambda x, y: left <= x <= right and top <= y <= bottom


def disc(centre_x, centre_y, radius):
    return lambda x, y: (x - centre_x) ** 2 + (y - centre_y) ** 2 <= radius ** 2


def ring(centre_x, centre_y, outer, inner):
    def inside(x, y):
        distance = (x - centre_x) ** 2 + (y - centre_y) ** 2
        return inner ** 2 <= distance <= outer ** 2
    return inside


def stroke(x0, y0, x1, y1, width):
    """A straight line of the given width with round ends."""
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def clipped(shape, clip):
    return lambda x, y: shape(x, y) and clip(x, y)


# --- rendering ---------------------------------------------------------------


def render(width, height, layers, samples, background=None):
    """Layers are (shape, colour) pairs, later ones on top; a colour is an
    (r, g, b) tuple or a function of (x, y) giving one. Returns rows of
    (r, g, b, coverage) with coverage 0..1 of the picture over the
    background (None: transparent)."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = px + (sx + 0.5) / samples
                    y = py + (sy + 0.5) / samples
                    colour = background
                    for shape, paint in layers:
                        if shape(x, y):
                            colour = paint(x, y) if callable(paint) else paint
                    if colour is not None:
                        covered += 1
                        for i in range(3):
                            total[i] += colour[i]
            count = samples * samples
            if covered:
                # Colour of the covered part only: the mask decides the rest.
                row.append(tuple(round(c / covered) for c in total) + (covered / count,))
            else:
                row.append((0, 0, 0, 0.0))
        rows.append(row)
    return rows


def vertical_gradient(top, bottom, top_colour, bottom_colour):
    def paint(x, y):
        t = max(0.0, min(1.0, (y - top) / (bottom - top)))
        return tuple(round(a + (b - a) * t) for a, b in zip(top_colour, bottom_colour))
    return paint


# --- the icon ----------------------------------------------------------------

# The standard 16-colour palette.
STANDARD_16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# Colours of the icon in full colour, and in the standard palette.
RICH = {
    "page": (255, 255, 255), "edge": (52, 72, 112), "header": (47, 95, 179),
    "header_low": (31, 70, 150), "ring": (40, 44, 52), "day": (178, 192, 216),
    "today": (232, 96, 44), "glass": (198, 232, 250), "rim": (28, 40, 64),
    "shine": (255, 255, 255), "handle": (92, 60, 30),
}
PLAIN = {
    "page": (255, 255, 255), "edge": (0, 0, 128), "header": (0, 0, 255),
    "header_low": (0, 0, 255), "ring": (0, 0, 0), "day": (192, 192, 192),
    "today": (255, 0, 0), "glass": (0, 255, 255), "rim": (0, 0, 0),
    "shine": (255, 255, 255), "handle": (128, 0, 0),
}


def icon_layers(size, colours):
    return large_icon_layers(colours) if size == 32 else small_icon_layers(colours)


def large_icon_layers(colours):
    """The 32 x 32 icon."""
    inner = rounded_rectangle(3.2, 6.2, 23.8, 27.8, 1.6)
    layers = [
        (rounded_rectangle(2, 5, 25, 29, 2.5), colours["edge"]),
        (inner, colours["page"]),
        (clipped(rectangle(0, 0, 32, 12), inner), vertical_gradient(6, 12, colours["header"], colours["header_low"])),
        (rounded_rectangle(7, 2.5, 9.5, 8.5, 1.2), colours["ring"]),
        (rounded_rectangle(17.5, 2.5, 20, 8.5, 1.2), colours["ring"]),
    ]
    days = [(x, y) for y in (14.5, 18.5, 22.5) for x in (5.5, 10, 14.5, 19)]
    for index, (x, y) in enumerate(days):
        colour = colours["today"] if index == 1 else colours["day"]
        layers.append((rectangle(x, y, x + 3, y + 2.4), colour))
    centre_x, centre_y, radius = 20, 19.5, 7
    layers += [
        (stroke(centre_x + 5.5, centre_y + 5.5, 29.5, 29, 4.2), colours["handle"]),
        (disc(centre_x, centre_y, radius - 1.2), colours["glass"]),
        (ring(centre_x, centre_y, radius, radius - 2.2), colours["rim"]),
        (clipped(ring(centre_x, centre_y, radius - 3.2, radius - 4.6),
                 lambda x, y: x < centre_x - 0.5 and y < centre_y - 0.5), colours["shine"]),
    ]
    return layers


def small_icon_layers(colours):
    """The 16 x 16 icon: the same picture fitted to whole pixels, with fewer,
    larger days so that it stays readable."""
    layers = [
        (rectangle(1, 2, 12, 15), colours["edge"]),
        (rectangle(2, 3, 11, 14), colours["page"]),
        (rectangle(2, 3, 11, 6), colours["header"]),
        (rectangle(3, 1, 4, 4), colours["ring"]),
        (rectangle(8, 1, 9, 4), colours["ring"]),
        (rectangle(3, 7, 5, 9), colours["day"]),
        (rectangle(6, 7, 8, 9), colours["today"]),
        (rectangle(3, 10, 5, 12), colours["day"]),
    ]
    centre_x, centre_y, radius = 10.5, 10, 3.6
    layers += [
        (stroke(13, 12.5, 15, 14.5, 2.2), colours["handle"]),
        (disc(centre_x, centre_y, radius - 0.5), colours["glass"]),
        (ring(centre_x, centre_y, radius, radius - 1.1), colours["rim"]),
    ]
    return layers


def nearest(palette, colour):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour)))


def palette_of(rows, most):
    """Up to `most` colours for the picture: the most frequent ones, after
    folding near-equal shades together."""
    counts = {}
    for row in rows:
        for r, g, b, coverage in row:
            if coverage >= 0.5:
                key = (r & 0xF8, g & 0xF8, b & 0xF8)
                counts.setdefault(key, []).append((r, g, b))
    ranked = sorted(counts.values(), key=len, reverse=True)[:most]
    return [tuple(round(sum(c[i] for c in group) / len(group)) for i in range(3)) for group in ranked]


def icon_image(size, bits):
    """A BITMAPINFOHEADER image of an icon: header, palette, colour bits and
    AND mask, rows bottom first, height doubled."""
    if bits == 4:
        rows = render(size, size, icon_layers(size, PLAIN), samples=1)
        palette = STANDARD_16
    else:
        rows = render(size, size, icon_layers(size, RICH), samples=4 if size == 32 else 3)
        # Entry 0 stays black for the transparent pixels.
        palette = [(0, 0, 0)] + palette_of(rows, 255)
        palette += [(0, 0, 0)] * (256 - len(palette))
    colour_rows = []
    mask_rows = []
    for row in reversed(rows):
        indices = []
        mask = 0
        for x, (r, g, b, coverage) in enumerate(row):
            if coverage >= 0.5:
                indices.append(nearest(palette, (r, g, b)))
            else:
                indices.append(0)
                mask |= 1 << (31 - x)
        if bits == 4:
            packed = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2))
        else:
            packed = bytes(indices)
        colour_rows.append(packed + bytes(-len(packed) % 4))
        mask_rows.append(struct.pack(">I", mask)[: (size + 7) // 8] + bytes(-((size + 7) // 8) % 4))
    bits_data = b"".join(colour_rows) + b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, len(bits_data), 0, 0, 0, 0)
    palette_data = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    return header + palette_data + bits_data


def icon_file(images):
    """An .ico file: the directory, then each image. `images` are
    (size, bits, data) tuples."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, bits, data in images:
        colour_count = 16 if bits == 4 else 0
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, colour_count, 0, 1, bits, len(data), offset)
        offset += len(data)
    return directory + entries + b"".join(data for _, _, data in images)


# --- the search tab --------------------------------------------------------

BANNER = (212, 222, 244)


def search_tab_rows():
    width, height = 45, 28
    outline = rounded_rectangle(1, 1, 44, height + 6, 6)  # runs out at the bottom
    body = rounded_rectangle(2, 2, 43, height + 6, 5)
    lens_x, lens_y, lens_radius = 20.5, 12.5, 5.6
    layers = [
        (outline, (30, 74, 154)),
        (body, vertical_gradient(2, height, (120, 160, 228), (56, 104, 200))),
        (clipped(rounded_rectangle(3, 3, 42, height + 6, 4), rectangle(0, 3, 45, 4)), (168, 196, 240)),
        (stroke(lens_x + 3.8, lens_y + 3.8, 28.5, 21.5, 2.6), (255, 255, 255)),
        (disc(lens_x, lens_y, lens_radius - 1), (150, 186, 238)),
        (ring(lens_x, lens_y, lens_radius, lens_radius - 1.8), (255, 255, 255)),
    ]
    return render(width, height, layers, samples=4, background=BANNER)


def bmp_file(rows):
    """A 24-bit bottom-up BMP file."""
    height = len(rows)
    width = len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = b""
    for row in reversed(rows):
        line = b"".join(struct.pack("BBB", b, g, r) for r, g, b, _ in row)
        pixels += line + bytes(stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(pixels), 0, 0, 14 + len(header))
    return file_header + header + pixels


# --- the search panel's pictures --------------------------------------------

PANEL = (162, 181, 217)
FRAME = (84, 112, 164)
INK = (0, 60, 123)
TICK = (24, 140, 52)
FADED = (128, 140, 164)


def panel_button(face_colour, frame_colour=FRAME):
    """A rounded button face filling the 19 x 19 picture, one pixel in."""
    return [
        (rounded_rectangle(0.5, 0.5, 18.5, 18.5, 3), frame_colour),
        (rounded_rectangle(1.5, 1.5, 17.5, 17.5, 2.2), face_colour),
    ]


def magnifier(ink):
    return [
        (stroke(11.2, 11.2, 15, 15, 2.6), ink),
        (ring(8, 8, 4.6, 2.9), ink),
        (disc(8, 8, 2.9), (214, 234, 250)),
    ]


def clear_cross():
    red = (196, 40, 32)
    return [
        (stroke(5.5, 5.5, 13.5, 13.5, 2.6), red),
        (stroke(13.5, 5.5, 5.5, 13.5, 2.6), red),
    ]


def options_gear(ink):
    """A gear: a toothed ring around a hole."""
    import math

    def teeth(x, y):
        dx, dy = x - 9.5, y - 9.5
        angle = math.atan2(dy, dx)
        radius = 6.3 if (angle * 8 / (2 * math.pi)) % 1 < 0.5 else 4.9
        return dx * dx + dy * dy <= radius * radius
    return [
        (teeth, ink),
        (disc(9.5, 9.5, 2.1), (255, 255, 255)),
    ]


def calendar_page(ink, page, header):
    return [
        (rectangle(4, 4, 15, 15), ink),
        (rectangle(5, 5, 14, 14), page),
        (rectangle(5, 5, 14, 7.5), header),
        (rectangle(6.5, 9, 8, 10.5), ink),
        (rectangle(9, 9, 10.5, 10.5), ink),
        (rectangle(11.5, 9, 13, 10.5), ink),
        (rectangle(6.5, 11.8, 8, 13.3), ink),
    ]


def contact_person(ink, skin):
    return [
        (clipped(disc(9.5, 16.5, 6), rectangle(0, 0, 19, 15.2)), ink),
        (disc(9.5, 7.5, 3.4), ink),
        (disc(9.5, 7.5, 2.4), skin),
    ]


def task_list(ink, page):
    return [
        (rectangle(4.5, 3.5, 14.5, 15.5), ink),
        (rectangle(5.5, 4.5, 13.5, 14.5), page),
        (rectangle(7, 6.5, 12.5, 7.5), ink),
        (rectangle(7, 9.5, 12.5, 10.5), ink),
        (rectangle(7, 12.5, 11, 13.5), ink),
    ]


def check_box(symbol, checked):
    """A check box that shows what it stands for: the symbol on a white face
    with a green tick when checked, greyed on a pale face without one."""
    if checked:
        layers = panel_button((255, 255, 255)) + symbol(True)
        layers += [
            (stroke(10.5, 14, 12.6, 16.2, 3.6), (255, 255, 255)),
            (stroke(12.6, 16.2, 17, 10.5, 3.6), (255, 255, 255)),
            (stroke(10.5, 14, 12.6, 16.2, 1.8), TICK),
            (stroke(12.6, 16.2, 17, 10.5, 1.8), TICK),
        ]
    else:
        layers = panel_button((218, 224, 236), FADED) + symbol(False)
    return layers


def calendar_symbol(active):
    if active:
        return calendar_page((40, 56, 96), (255, 255, 255), (214, 64, 44))
    return calendar_page(FADED, (236, 238, 244), (196, 200, 212))


def contact_symbol(active):
    if active:
        return contact_person((40, 84, 160), (252, 214, 176))
    return contact_person(FADED, (236, 238, 244))


def task_symbol(active):
    if active:
        return task_list((40, 56, 96), (255, 250, 214))
    return task_list(FADED, (236, 238, 244))


def match_radio(mark_at_start, selected):
    """A match-mode radio: a line of text whose highlighted part (the query)
    sits at its start (begins with) or in its middle (contains); selected
    radios are white with a dark mark, the others pale and grey."""
    face = (255, 255, 255) if selected else (218, 224, 236)
    frame = FRAME if selected else FADED
    ink = INK if selected else FADED
    line = (150, 164, 190) if selected else (196, 202, 216)
    mark_left = 3.5 if mark_at_start else 7
    layers = [
        (disc(9.5, 9.5, 9), frame),
        (disc(9.5, 9.5, 8), face),
        (rectangle(3.5, 8.5, 15.5, 10.5), line),
        (rectangle(mark_left, 6.5, mark_left + 5, 12.5), ink),
    ]
    return layers


def panel_pictures():
    """File name and layers of each picture, with its resource id."""
    return {
        "panel_search.bmp": panel_button((236, 242, 252)) + magnifier((28, 40, 64)),         # 108
        "panel_clear.bmp": panel_button((236, 242, 252)) + clear_cross(),                    # 133
        "panel_options.bmp": panel_button((236, 242, 252)) + options_gear((52, 72, 112)),    # 134
        "panel_calendar_on.bmp": check_box(calendar_symbol, True),                           # 109
        "panel_contacts_on.bmp": check_box(contact_symbol, True),                            # 110
        "panel_tasks_on.bmp": check_box(task_symbol, True),                                  # 112
        "panel_calendar_off.bmp": check_box(calendar_symbol, False),                         # 116
        "panel_contacts_off.bmp": check_box(contact_symbol, False),                          # 117
        "panel_tasks_off.bmp": check_box(task_symbol, False),                                # 119
        "panel_begins_on.bmp": match_radio(True, True),                                      # 114
        "panel_begins_off.bmp": match_radio(True, False),                                    # 120
        "panel_contains_on.bmp": match_radio(False, True),                                   # 115
        "panel_contains_off.bmp": match_radio(False, False),                                 # 122
    }


# --- the results list's pictures --------------------------------------------

ARROW_TRANSPARENT = (255, 0, 0)
HEADER = (180, 180, 180)


def triangle(points):
    (ax, ay), (bx, by), (cx, cy) = points

    def side(px, py, qx, qy, x, y):
        return (qx - px) * (y - py) - (qy - py) * (x - px)

    def inside(x, y):
        d1 = side(ax, ay, bx, by, x, y)
        d2 = side(bx, by, cx, cy, x, y)
        d3 = side(cx, cy, ax, ay, x, y)
        return (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0)
    return inside


def scroll_arrow(down):
    """A rounded blue key with a white arrow; its corners are pure red, the
    colour the list leaves out when it draws the arrows."""
    tip, base = (9.5, 3.0) if down else (2.5, 9.0)
    return [
        (rounded_rectangle(0, 0, 13, 12, 3), FRAME),
        (rounded_rectangle(1, 1, 12, 11, 2), (120, 149, 202)),
        (triangle([(3, base), (10, base), (6.5, tip)]), (255, 255, 255)),
    ]


def kind_tile(symbol_layers, width, height, face):
    return [(rectangle(0, 0, width, height), face)] + symbol_layers


def small_contact():
    return [
        (clipped(disc(6, 12, 4.6), rectangle(0, 0, 12, 10.5)), (40, 84, 160)),
        (disc(6, 4.6, 2.6), (40, 84, 160)),
        (disc(6, 4.6, 1.7), (252, 214, 176)),
    ]


def small_appointment():
    return [
        (rectangle(1, 1, 10, 10), (40, 56, 96)),
        (rectangle(2, 2, 9, 9), (255, 255, 255)),
        (rectangle(2, 2, 9, 4), (214, 64, 44)),
        (rectangle(3, 5, 4.5, 6.5), (40, 56, 96)),
        (rectangle(6, 5, 7.5, 6.5), (40, 56, 96)),
        (rectangle(3, 7, 4.5, 8.5), (40, 56, 96)),
    ]


def small_task():
    return [
        (rectangle(1, 1, 10, 10), (40, 56, 96)),
        (rectangle(2, 2, 9, 9), (255, 250, 214)),
        (stroke(3, 5.5, 4.8, 7.6, 1.6), TICK),
        (stroke(4.8, 7.6, 8.2, 3.2, 1.6), TICK),
    ]


def progress_frame(lit):
    """Eight dots round a circle; the lit ones turn as the search runs."""
    import math
    layers = []
    for index in range(8):
        angle = index * math.pi / 4
        x = 6 + 4 * math.cos(angle)
        y = 6 + 4 * math.sin(angle)
        colour = INK if index in lit else (236, 236, 236)
        layers.append((disc(x, y, 1.4), colour))
    return layers


def results_pictures():
    """File name, size, layers, samples and ground of each picture, with its id."""
    ground = (244, 244, 244)
    return {
        "list_down.bmp": (13, 12, scroll_arrow(True), 1, ARROW_TRANSPARENT),                             # 123
        "list_up.bmp": (13, 12, scroll_arrow(False), 1, ARROW_TRANSPARENT),                              # 124
        "list_appointment.bmp": (11, 11, kind_tile(small_appointment(), 11, 11, ground), 4, ground),    # 125
        "list_contact.bmp": (12, 11, kind_tile(small_contact(), 12, 11, ground), 4, ground),            # 126
        "list_task.bmp": (11, 11, kind_tile(small_task(), 11, 11, ground), 4, ground),                  # 127
        "list_progress_1.bmp": (12, 12, progress_frame({0, 1}), 4, HEADER),                             # 128
        "list_progress_2.bmp": (12, 12, progress_frame({2, 3}), 4, HEADER),                             # 129
        "list_progress_3.bmp": (12, 12, progress_frame({4, 5}), 4, HEADER),                             # 130
        "list_progress_4.bmp": (12, 12, progress_frame({6, 7}), 4, HEADER),                             # 131
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "search", "resources")
    images = [(size, bits, icon_image(size, bits)) for size in (32, 16) for bits in (4, 8)]
    with open(os.path.join(folder, "vesperon.ico"), "wb") as out:
        out.write(icon_file(images))
    with open(os.path.join(folder, "search_tab.bmp"), "wb") as out:
        out.write(bmp_file(search_tab_rows()))
    for name, layers in panel_pictures().items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bmp_file(render(19, 19, layers, samples=4, background=PANEL)))
    for name, (width, height, layers, samples, ground) in results_pictures().items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bmp_file(render(width, height, layers, samples=samples, background=ground)))


if __name__ == "__main__":
    main()
