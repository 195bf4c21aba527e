#!/usr/bin/python3
"""Renders a TrueType font into a glyph sheet for the engine's bitmap fonts.

Writes a PNG sheet (white glyphs on transparent black) and a description for
vx-reswriter with the font's line metrics and one glyph record per character:

    make_font_atlas.py --size 24 --out-dir data/fonts --name dejavu24
    vx-reswriter data/fonts/dejavu24.txt data/fonts/dejavu24.fnt

Each glyph cell is as wide as the character's advance and as tall as the font's
ascent plus descent, with the baseline at the ascent; ink that reaches past the
advance is clipped, since the engine advances the pen by the cell width.
"""

import argparse
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# Printable ASCII and Latin-1.
DEFAULT_CHARS = "".join(chr(c) for c in range(32, 127)) + "".join(
    chr(c) for c in range(160, 256))


def layout(font, chars, sheet_width, padding):
    ascent, descent = font.getmetrics()
    cell_height = ascent + descent
    glyphs = []
    x, y = padding, padding
    for ch in chars:
        if ord(ch) > 0xFFFF:
            continue  # the engine finds glyphs by UTF-16 code unit
        width = max(1, int(math.ceil(font.getlength(ch))))
        if x + width + padding > sheet_width:
            x = padding
            y += cell_height + padding
        glyphs.append((ch, x, y, width, cell_height, ascent))
        x += width + padding
    height = y + cell_height + padding
    return glyphs, 1 << max(0, (height - 1).bit_length())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", default=DEFAULT_FONT)
    parser.add_argument("--size", type=int, default=24, help="pixel size")
    parser.add_argument("--chars", default=DEFAULT_CHARS, help="characters to render")
    parser.add_argument("--sheet-width", type=int, default=512)
    parser.add_argument("--tracking", type=int, default=0)
    parser.add_argument("--out-dir", default=".")
    parser.add_argument("--name", required=True, help="base name of the .png and .txt")
    args = parser.parse_args()

    font = ImageFont.truetype(args.font, args.size)
    chars = "".join(dict.fromkeys(args.chars))  # each character once, in order
    glyphs, sheet_height = layout(font, chars, args.sheet_width, 1)
    sheet = Image.new("RGBA", (args.sheet_width, sheet_height), (255, 255, 255, 0))
    for ch, x, y, width, height, _ in glyphs:
        cell = Image.new("L", (width, height), 0)
        ImageDraw.Draw(cell).text((0, 0), ch, font=font, fill=255)
        sheet.paste((255, 255, 255, 255), (x, y), cell)

    os.makedirs(args.out_dir, exist_ok=True)
    image_name = args.name + ".png"
    sheet.save(os.path.join(args.out_dir, image_name))
    ascent, descent = font.getmetrics()
    with open(os.path.join(args.out_dir, args.name + ".txt"), "w", encoding="utf-8") as out:
        out.write("# %s at %d pixels, made by make_font_atlas.py\n"
                  % (os.path.basename(args.font), args.size))
        out.write("kind font\nimage %s\nleading %d\ntracking %d\n"
                  % (image_name, ascent + descent, args.tracking))
        for ch, x, y, width, height, baseline in glyphs:
            out.write("glyph %d %d %d %d %d %d\n" % (ord(ch), x, y, width, height, baseline))
    print("%s: %d glyphs on a %dx%d sheet" % (args.name, len(glyphs), args.sheet_width,
                                             sheet_height))
    return 0


if __name__ == "__main__":
    sys.exit(main())
