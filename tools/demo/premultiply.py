#!/usr/bin/python3
"""Premultiplies a PNG's colour by its alpha, in place.

    premultiply.py <file.png> ...

The engine blends sprites as premultiplied colour (source factor one), so a transparent
pixel must be black: a white pixel with alpha 0, as a plain RGBA drawing leaves it,
would add white around every glyph and soft edge.
"""

import sys

from PIL import Image


def premultiply(path):
    image = Image.open(path).convert("RGBA")
    pixels = image.load()
    width, height = image.size
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixels[x, y]
            pixels[x, y] = (r * a // 255, g * a // 255, b * a // 255, a)
    image.save(path)


def main():
    for path in sys.argv[1:]:
        premultiply(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
