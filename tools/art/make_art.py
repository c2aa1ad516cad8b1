#!/usr/bin/env python3
"""Draws the editor's PNG artwork and writes the vector icons.

Run from the repository root when the artwork is meant to change; the results are
committed to plugin/resources/ and zedavez_core/resources/. Only the standard
library is used: the PNGs are written chunk by chunk (IHDR, pHYs, sRGB, gAMA, one
IDAT, IEND), which is the layout the editor's image loading expects.
"""

import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
PLUGIN_RES = os.path.join(ROOT, "plugin", "resources")
LINE_RES = os.path.join(ROOT, "zedavez_core", "resources")


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, colour, coverage=1.0):
        if not (0 <= x < self.w and 0 <= y < self.h) or coverage <= 0:
            return
        r, g, b, a = colour
        a = a / 255.0 * min(1.0, coverage)
        dst = self.px[y * self.w + x]
        da = dst[3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i, c in enumerate((r, g, b)):
            dst[i] = int(round((c * a + dst[i] * da * (1 - a)) / oa))
        dst[3] = int(round(oa * 255))

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.blend(x, y, colour)

    def shape(self, inside, colour, box=None, samples=3):
        """Fills the pixels for which inside(x, y) holds, antialiased by supersampling."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        step = 1.0 / samples
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                hits = sum(inside(x + (i + 0.5) * step, y + (j + 0.5) * step)
                           for i in range(samples) for j in range(samples))
                if hits:
                    self.blend(x, y, colour, hits / (samples * samples))

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                raw.extend(self.px[y * self.w + x])

        def chunk(tag, data):
            return (struct.pack(">I", len(data)) + tag + data
                    + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

        return (b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
                + chunk(b"pHYs", struct.pack(">IIB", 5669, 5669, 1))
                + chunk(b"sRGB", b"\x00")
                + chunk(b"gAMA", struct.pack(">I", 45455))
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def ring(cx, cy, r0, r1, gap_from=None, gap_to=None):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not r0 <= d <= r1:
            return False
        if gap_from is None:
            return True
        a = math.degrees(math.atan2(x - cx, cy - y)) % 360
        return not (gap_from <= a or a <= gap_to)
    return inside


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return math.hypot(x - cx, y - cy) <= r
    return inside


def backdrop():
    # twice the editor's design size, so it stays sharp up to a 2x window scale
    c = Canvas(1664, 1008, (40, 40, 40, 255))
    panel = (48, 46, 50, 255)
    for left in (2 * 20, 2 * 266, 2 * 510):
        c.shape(rounded(left, 2 * 105, left + 2 * 236, 2 * 462, 16), panel,
                (left, 2 * 105, left + 2 * 236 + 1, 2 * 462 + 1), samples=1)
    c.shape(rounded(2 * 752, 2 * 105, 2 * 818, 2 * 462, 16), panel,
            (2 * 752, 2 * 105, 2 * 818 + 1, 2 * 462 + 1), samples=1)
    c.rect(0, 2 * 70, c.w, 2 * 70 + 2, (58, 56, 60, 255))
    return c


def power_icon():
    c = Canvas(49, 70)
    white = (193, 193, 193, 255)
    c.shape(ring(24.5, 40, 17, 21, gap_from=325, gap_to=35), white)
    c.shape(rounded(22.5, 8, 26.5, 38, 2), white)
    return c


# Lowercase pixel letters for the two wordmarks, seven rows each: two rows of
# ascender over a five-row x-height. Neither name has a descender, so nothing sits
# below the baseline and the rows can all go to the letters.
WIDE_LETTERS = {
    "a": [".....",
          ".....",
          ".###.",
          "....#",
          ".####",
          "#...#",
          ".####"],
    "d": ["....#",
          "....#",
          ".####",
          "#...#",
          "#...#",
          "#...#",
          ".####"],
    "e": [".....",
          ".....",
          ".###.",
          "#...#",
          "#####",
          "#....",
          ".####"],
    "o": [".....",
          ".....",
          ".###.",
          "#...#",
          "#...#",
          "#...#",
          ".###."],
    "r": [".....",
          ".....",
          "#.##.",
          "##..#",
          "#....",
          "#....",
          "#...."],
    "u": [".....",
          ".....",
          "#...#",
          "#...#",
          "#...#",
          "#...#",
          ".####"],
    "v": [".....",
          ".....",
          "#...#",
          "#...#",
          "#...#",
          ".#.#.",
          "..#.."],
    "z": [".....",
          ".....",
          "#####",
          "...#.",
          "..#..",
          ".#...",
          "#####"],
}

# The same letters a column narrower, so that seven of them fit the small vendor
# mark at three pixels a cell; the v keeps its five columns to keep its point.
NARROW_LETTERS = {
    "a": ["....",
          "....",
          ".##.",
          "...#",
          ".###",
          "#..#",
          ".###"],
    "d": ["...#",
          "...#",
          ".###",
          "#..#",
          "#..#",
          "#..#",
          ".###"],
    "e": ["....",
          "....",
          ".##.",
          "#..#",
          "####",
          "#...",
          ".###"],
    "o": ["....",
          "....",
          ".##.",
          "#..#",
          "#..#",
          "#..#",
          ".##."],
    "r": ["....",
          "....",
          "#.##",
          "##..",
          "#...",
          "#...",
          "#..."],
    "u": ["....",
          "....",
          "#..#",
          "#..#",
          "#..#",
          "#..#",
          ".###"],
    "v": [".....",
          ".....",
          "#...#",
          "#...#",
          "#...#",
          ".#.#.",
          "..#.."],
    "z": ["....",
          "....",
          "####",
          "..#.",
          ".#..",
          "#...",
          "####"],
}


def pixel_word(w, h, text, letters, cell, colour):
    """Sets text in one of the pixel alphabets, every lit cell a hard-edged square,
    one empty column between letters, centred on a transparent canvas. The editor
    only fades the whole image, so a single colour with alpha is all it needs."""
    gap = 1
    columns = sum(len(letters[ch][0]) for ch in text) + gap * (len(text) - 1)
    rows = len(letters[text[0]])
    x = (w - columns * cell) // 2
    y0 = (h - rows * cell) // 2
    assert x >= 0 and y0 >= 0, "the word does not fit the canvas"
    c = Canvas(w, h)
    for ch in text:
        glyph = letters[ch]
        for row, line in enumerate(glyph):
            for col, bit in enumerate(line):
                if bit == "#":
                    c.rect(x + col * cell, y0 + row * cell, x + (col + 1) * cell, y0 + (row + 1) * cell, colour)
        x += (len(glyph[0]) + gap) * cell
    return c


def plugin_logo():
    return pixel_word(212, 36, "dazeduv", WIDE_LETTERS, 4, (205, 141, 122, 255))


def company_logo():
    return pixel_word(120, 24, "vadorud", NARROW_LETTERS, 3, (193, 193, 193, 255))


def svg(view_w, view_h, body):
    return ('<svg width="%s" height="%s" viewBox="0 0 %s %s" fill="none" '
            'xmlns="http://www.w3.org/2000/svg">\n%s\n</svg>\n' % (view_w, view_h, view_w, view_h, body))


ICONS = {
    "arrow_down_icon.svg": svg(11, 9, '<path d="M5.5 8.5L0.303847 0.25H10.6962L5.5 8.5Z" fill="white"/>'),
    "arrow_left_icon.svg": svg(9, 12, '<path d="M0 6L8.25 11.1962V0.803847L0 6Z" fill="white"/>'),
    "arrow_right_icon.svg": svg(9, 12, '<path d="M9 6L0.75 11.1962V0.803847L9 6Z" fill="white"/>'),
    "limiter_icon.svg": svg(12, 11, '<path d="M6 0L11.1962 8.25H0.803848L6 0Z" fill="white"/>\n'
                                    '<line x1="11" y1="2.5" x2="1" y2="2.5" stroke="white"/>'),
    "resize_icon.svg": svg(24, 24, '<path d="M9 20L20 9M15 20L20 15" stroke="white" stroke-width="2" '
                                   'stroke-linecap="round"/>'),
}


def reset_icon():
    # an anticlockwise ring of radius about 4.1 around (4.5, 6.9), open at the upper
    # left, whose end there carries an arrowhead pointing left
    cx, cy, r_out, r_in = 4.5, 6.9, 4.5, 3.4
    start, end = math.radians(-30), math.radians(280)

    def pt(r, a):
        return (cx + r * math.sin(a), cy - r * math.cos(a))

    def f(p):
        return "%.4g %.4g" % p

    steps = 16
    outer = [pt(r_out, start + (end - start) * i / steps) for i in range(steps + 1)]
    inner = [pt(r_in, end - (end - start) * i / steps) for i in range(steps + 1)]
    tip = pt(3.95, start)
    head = [(tip[0] + 0.2, tip[1] - 2.0), (tip[0] - 2.3, tip[1]), (tip[0] + 0.2, tip[1] + 2.0)]
    d = "M" + f(outer[0]) + "".join("L" + f(p) for p in outer[1:])
    d += "".join("L" + f(p) for p in inner) + "Z"
    d += "M" + f(head[0]) + "L" + f(head[1]) + "L" + f(head[2]) + "Z"
    return svg(9, 12, '<path d="%s" fill="white"/>' % d)


def app_icon():
    """The desktop icon of the standalone application: the power symbol in the logo's
    colour on the editor's panel, in a rounded square."""
    c = Canvas(256, 256)
    c.shape(rounded(8, 8, 248, 248, 40), (48, 46, 50, 255), (8, 8, 249, 249), samples=2)
    colour = (205, 141, 122, 255)
    c.shape(ring(128, 140, 68, 86, gap_from=325, gap_to=35), colour, (30, 40, 226, 236), samples=2)
    c.shape(rounded(119, 36, 137, 132, 9), colour, (118, 35, 138, 133), samples=2)
    return c


def main():
    outputs = {
        os.path.join(PLUGIN_RES, "packaging", "dazeduv.png"): app_icon().png(),
        os.path.join(PLUGIN_RES, "bg.png"): backdrop().png(),
        os.path.join(PLUGIN_RES, "bypass_icon.png"): power_icon().png(),
        os.path.join(PLUGIN_RES, "plugin_logo.png"): plugin_logo().png(),
        os.path.join(LINE_RES, "company_logo.png"): company_logo().png(),
    }
    for name, text in ICONS.items():
        outputs[os.path.join(LINE_RES, name)] = text.encode()
    outputs[os.path.join(LINE_RES, "reset_icon.svg")] = reset_icon().encode()

    for path, data in outputs.items():
        with open(path, "wb") as f:
            f.write(data)
        print("%7d %s" % (len(data), os.path.relpath(path, ROOT)))


if __name__ == "__main__":
    main()
