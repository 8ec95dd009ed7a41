#!/usr/bin/env python3
"""Draws the viewer's icon from one description of its shapes: a phone headset with two lenses
in front of a planet, on a rounded teal-to-blue square. Writes the scalable SVG and the PNGs at
the usual sizes under icons/hicolor/, the layout the desktop's icon theme reads (the outputs are
committed; run it again after changing a shape: ./make_icons.py)."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "sample"))
from make_catalogue import png  # noqa: E402  (the one PNG writer of data/)

NAME = "orvana-viewer"
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
TOP, BOTTOM = (0x0F, 0x76, 0x6E), (0x1E, 0x3A, 0x8A)  # the square's gradient
WHITE, PLANET = (0xF8, 0xFA, 0xFC), (0xF5, 0x9E, 0x0B)

# Shapes in a unit square (y down), painted in order. "bg" paints the square's own gradient.
SQUARE = ("rounded", 0.02, 0.02, 0.98, 0.98, 0.2, "bg")
SHAPES = [
    ("circle", 0.74, 0.24, 0.11, PLANET),
    ("rounded", 0.14, 0.36, 0.86, 0.70, 0.13, WHITE),
    ("circle", 0.50, 0.72, 0.09, "bg"),  # the notch for the nose
    ("circle", 0.34, 0.52, 0.095, "bg"),
    ("circle", 0.66, 0.52, 0.095, "bg"),
]


def hex_colour(c):
    return "#%02x%02x%02x" % c


def svg():
    def fill(colour):
        return "url(#square)" if colour == "bg" else hex_colour(colour)

    def element(shape, scale=256):
        kind, *values = shape
        if kind == "circle":
            x, y, r, colour = values
            return '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (
                x * scale, y * scale, r * scale, fill(colour))
        x0, y0, x1, y1, r, colour = values
        return '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>' % (
            x0 * scale, y0 * scale, (x1 - x0) * scale, (y1 - y0) * scale, r * scale, fill(colour))

    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
             'viewBox="0 0 256 256">',
             '  <defs><linearGradient id="square" x1="0" y1="0" x2="0" y2="256" '
             'gradientUnits="userSpaceOnUse"><stop offset="0" stop-color="%s"/>'
             '<stop offset="1" stop-color="%s"/></linearGradient></defs>'
             % (hex_colour(TOP), hex_colour(BOTTOM)),
             "  " + element(SQUARE)]
    lines += ["  " + element(s) for s in SHAPES]
    lines.append("</svg>")
    return ("\n".join(lines) + "\n").encode()


def inside(shape, x, y):
    kind, *values = shape
    if kind == "circle":
        cx, cy, r, _ = values
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    x0, y0, x1, y1, r, _ = values
    nx, ny = min(max(x, x0 + r), x1 - r), min(max(y, y0 + r), y1 - r)
    return (x - nx) ** 2 + (y - ny) ** 2 <= r * r


def colour_at(x, y):
    """The painted colour at a point, or None outside the square."""
    if not inside(SQUARE, x, y):
        return None
    t = min(max(y, 0.0), 1.0)
    colour = tuple(a + (b - a) * t for a, b in zip(TOP, BOTTOM))
    background = colour
    for shape in SHAPES:
        if inside(shape, x, y):
            colour = background if shape[-1] == "bg" else shape[-1]
    return colour


def picture(size, samples=4):
    def pixel(px, py):
        total, covered = [0.0, 0.0, 0.0], 0
        for sy in range(samples):
            for sx in range(samples):
                c = colour_at((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                if c is not None:
                    covered += 1
                    total = [a + b for a, b in zip(total, c)]
        if not covered:
            return (0, 0, 0, 0)
        return tuple(round(v / covered) for v in total) + (round(255 * covered / samples ** 2),)
    return png(size, size, pixel)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    root = os.path.join(HERE, "icons", "hicolor")
    write(os.path.join(root, "scalable", "apps", NAME + ".svg"), svg())
    for size in SIZES:
        write(os.path.join(root, "%dx%d" % (size, size), "apps", NAME + ".png"), picture(size))


if __name__ == "__main__":
    main()
