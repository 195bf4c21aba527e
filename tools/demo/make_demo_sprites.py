#!/usr/bin/python3
"""Draws the demo game's sprites and writes their sheet description for vx-reswriter.

    make_demo_sprites.py <output folder>

Writes <output folder>/demo.png (one sheet with every sprite) and demo.txt (the sheet
description: "vx-reswriter demo.txt demo.spr" makes the engine's sheet file). Everything
is drawn here in code, so the picture never depends on anything outside the repository.
The colours are kept flat and distinct so that screenshot probes can tell the planet, the
blocks and the quib apart.
"""

import math
import os
import random
import sys

from PIL import Image, ImageDraw

SHEET_SIZE = 512

# Flat colours the end-to-end test probes for (RGB).
PLANET = (52, 120, 200)
WOOD = (170, 105, 40)
STONE = (128, 128, 136)
GLASS = (120, 220, 235)
QUIB = (225, 40, 40)


def planet(size):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse((0, 0, size - 1, size - 1), fill=PLANET + (255,), outline=(30, 70, 130, 255),
                 width=4)
    # A few craters away from the centre, so the centre stays the flat planet colour.
    for cx, cy, r in ((0.28, 0.3, 0.08), (0.7, 0.66, 0.1), (0.3, 0.72, 0.06)):
        x, y, rr = cx * size, cy * size, r * size
        draw.ellipse((x - rr, y - rr, x + rr, y + rr), fill=(40, 100, 175, 255))
    return image


def block(size, colour, pattern):
    image = Image.new("RGBA", (size, size), colour + (255,))
    draw = ImageDraw.Draw(image)
    dark = tuple(int(c * 0.6) for c in colour)
    if pattern == "wood":
        for y in (size // 4, size * 3 // 4):
            draw.line((3, y, size - 4, y), fill=dark + (255,), width=2)
    elif pattern == "stone":
        draw.line((3, size // 2, size - 4, size // 2), fill=dark + (255,), width=2)
        draw.line((size // 2, 3, size // 2, size // 2), fill=dark + (255,), width=2)
    else:
        draw.line((5, size - 12, size - 12, 5), fill=(235, 250, 255, 255), width=2)
    draw.rectangle((0, 0, size - 1, size - 1), outline=dark + (255,), width=3)
    return image


def disc(size, colour, edge=None):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse((0, 0, size - 1, size - 1), fill=colour + (255,),
                 outline=(edge or colour) + (255,), width=max(1, size // 10))
    return image


def glow(size, colour):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    pixels = image.load()
    c = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c) / c
            if d < 1:
                pixels[x, y] = colour + (int(255 * (1 - d) ** 1.5),)
    return image


def sky(size):
    # A dark gradient with stars; the full-screen background layer stretches it.
    image = Image.new("RGBA", (size, size), (0, 0, 0, 255))
    draw = ImageDraw.Draw(image)
    for y in range(size):
        t = y / (size - 1)
        draw.line((0, y, size - 1, y), fill=(int(8 + 14 * t), int(10 + 18 * t), int(30 + 40 * t), 255))
    rng = random.Random(7)
    for _ in range(90):
        x, y = rng.randrange(size), rng.randrange(size)
        b = rng.randrange(150, 256)
        draw.point((x, y), fill=(b, b, b, 255))
    return image


def dust(width, height):
    # The foreground strip: low dark hills along the bottom, transparent above.
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    points = [(0, height)]
    for x in range(0, width + 1, 8):
        y = height * (0.55 + 0.25 * math.sin(x / width * 2 * math.pi * 2))
        points.append((x, y))
    points.append((width, height))
    draw.polygon(points, fill=(20, 24, 46, 230))
    return image


def resizer(size):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    for k in range(3):
        o = 4 + 4 * k
        draw.line((size - 1, o, o, size - 1), fill=(170, 170, 170, 255), width=1)
    return image


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    # name, image, pivot (None = centre)
    sprites = [
        ("PLANET", planet(180), None),
        ("BLOCK_WOOD", block(40, WOOD, "wood"), None),
        ("BLOCK_STONE", block(40, STONE, "stone"), None),
        ("BLOCK_GLASS", block(40, GLASS, "glass"), None),
        ("PLANK_WOOD", block(40, WOOD, "wood").resize((80, 20)), None),
        ("QUIB", disc(24, QUIB, (150, 20, 20)), None),
        ("AIM_DOT", disc(8, (255, 255, 255)), None),
        ("TRAIL_DOT", disc(6, (250, 220, 90)), None),
        ("TRAIL_PUFF", disc(14, (250, 240, 200)), None),
        ("SPARK", glow(12, (255, 170, 60)), None),
        ("DEBRIS", glow(10, (200, 200, 210)), None),
        ("BG_SKY", sky(128), None),
        ("FG_DUST", dust(256, 48), None),
        ("MAC_BTN_RESIZER", resizer(16), (16, 16)),
    ]

    # Shelf packing, widest rows first in the order given.
    sheet = Image.new("RGBA", (SHEET_SIZE, SHEET_SIZE), (0, 0, 0, 0))
    records = []
    x = y = 1
    row = 0
    for name, image, pivot in sprites:
        w, h = image.size
        if x + w + 1 > SHEET_SIZE:
            x, y = 1, y + row + 1
            row = 0
        if y + h + 1 > SHEET_SIZE:
            raise SystemExit("the sprites do not fit the sheet")
        sheet.paste(image, (x, y))
        px, py = pivot if pivot else (w // 2, h // 2)
        records.append((name, x, y, w, h, px, py))
        x += w + 1
        row = max(row, h)

    sheet.save(os.path.join(out, "demo.png"))
    with open(os.path.join(out, "demo.txt"), "w") as text:
        text.write("# The demo game's sprites, drawn by tools/demo/make_demo_sprites.py\n")
        text.write("kind sheet\nimage demo.png\n")
        for record in records:
            text.write("sprite %s %d %d %d %d %d %d\n" % record)
    return 0


if __name__ == "__main__":
    sys.exit(main())
