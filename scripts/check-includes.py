#!/usr/bin/env python3
"""Fails when an #include crosses the engine's library graph the wrong way.

Every source folder belongs to one library (a layer); a file may include its own layer
and the layers listed for it, never any other. The table LAYERS below gives each layer
the explicit list of layers it builds on, the same as the libraries its CMake target
links; README.md shows the same graph.

Usage: scripts/check-includes.py [root]   (exit status 1 and one line per fault)
"""

import os
import re
import sys

CORE = ["lang", "math", "io"]
# What the renderer and its users see of the core runtime: pixel formats and image files.
PICTURES = ["surface", "img"]

# What the game world builds on: every engine layer but the network and the two OpenGL
# back ends, and the physics adapter.
GAME_ENGINE = CORE + PICTURES + ["pf", "lua", "gr", "audio", "game", "hgr", "platform", "physics"]

# name, folders (relative to the repository root; a trailing "*" matches file names),
# and the layers it may include besides its own.
LAYERS = [
    ("lang", ["vx-core/source/lang"], []),
    ("math", ["vx-core/source/math"], ["lang"]),
    ("io", ["vx-core/source/io"], ["lang", "math"]),
    ("net", ["vx-core/source/net"], CORE),
    ("surface", ["vx-core/source/surface"], ["lang"]),
    ("img", ["vx-core/source/img"], CORE + ["surface"]),
    # Small platform services without SDL (URL launcher, web view), which the Lua bridge
    # and the game resources offer to scripts.
    ("pf", ["vx3d/source/pf"], CORE),
    ("lua", ["vx3d/source/lua"], CORE + ["pf"]),
    ("gr", ["vx3d/source/gr"], CORE + PICTURES),
    # What both OpenGL back ends share; it sees neither of them.
    ("glcore", ["vx3d/source/gr/glcore"], CORE + PICTURES + ["gr"]),
    # The two back ends stand side by side on the shared core: neither sees the other.
    ("gl", ["vx3d/source/gr/gl"], CORE + PICTURES + ["gr", "glcore"]),
    ("gl1", ["vx3d/source/gr/gl1"], CORE + PICTURES + ["gr", "glcore"]),
    # Sound stands on the core alone: no renderer, no Lua bridge.
    ("audio", ["vx3d/source/audio"], CORE),
    ("game", ["vx3d/source/game"], CORE + PICTURES + ["pf", "lua", "gr", "audio"]),
    # The scene graph stands on the core, math and the renderer's interface only.
    ("hgr", ["vx3d/source/hgr"], CORE + ["surface", "gr"]),
    # The application shell and the window: the only code that sees SDL.
    ("platform", ["vx3d/source/framework"], CORE + PICTURES + ["pf", "gr", "gl", "gl1", "hgr"]),
    # The Box2D adapter sees Box2D alone.
    ("physics", ["physics"], []),
    # The game world, one layer per area of source/: the physics world at the bottom, the
    # drawing reads it, the game's files and the level loading (which works on the world
    # and the drawing) make the levels layer, the game object the scripts drive owns all
    # three (and polls an address through the network's HTTP stream), and the game
    # application drives the game object.
    ("world", ["source/world"], GAME_ENGINE),
    ("drawing", ["source/drawing"], GAME_ENGINE + ["world"]),
    ("levels", ["source/levels"], GAME_ENGINE + ["world", "drawing"]),
    ("scripting", ["source/scripting"], GAME_ENGINE + ["net", "world", "drawing", "levels"]),
    ("app", ["source/app"], GAME_ENGINE + ["scripting"]),
]

# Where quoted includes are looked for, after the including file's own folder.
INCLUDE_ROOTS = ["vx-core/source", "vx3d/source", ".", "source"]

SCANNED = ("vx-core/source", "vx3d/source", "source", "physics")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def allowed_layers():
    names = {name for name, _, _ in LAYERS}
    for name, _, rule in LAYERS:
        unknown = set(rule) - names
        if unknown:
            raise SystemExit("check-includes: %s lists unknown layers %s" % (name, sorted(unknown)))
    return {name: set(rule) | {name} for name, _, rule in LAYERS}


def layer_of(relative):
    """The layer of a file, by the longest matching folder or file pattern."""
    best, best_length = None, -1
    for name, folders, _ in LAYERS:
        for folder in folders:
            if folder.endswith("*") or folder.endswith(".h"):
                prefix = folder.rstrip("*")
                matches = relative.startswith(prefix) and "/" not in relative[len(prefix):]
                length = len(prefix) + 1000  # a file pattern beats any folder
            else:
                matches = relative.startswith(folder + "/")
                length = len(folder)
            if matches and length > best_length:
                best, best_length = name, length
    return best


def resolve(root, including, target):
    for base in [os.path.dirname(including)] + INCLUDE_ROOTS:
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check(root):
    allowed = allowed_layers()
    faults = []
    for top in SCANNED:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for file in sorted(files):
                if not file.endswith((".h", ".hpp", ".cpp", ".c", ".inl")):
                    continue
                path = os.path.relpath(os.path.join(folder, file), root)
                layer = layer_of(path)
                if layer is None:
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = resolve(root, path, match.group(1))
                        target_layer = layer_of(target) if target else None
                        if target_layer and target_layer not in allowed[layer]:
                            faults.append("%s:%d: %s includes %s of %s, which %s may not use"
                                          % (path, number, layer, match.group(1), target_layer,
                                             layer))
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    if faults:
        print("check-includes: %d includes cross the library graph the wrong way" % len(faults))
        return 1
    print("check-includes: every include points down the library graph")
    return 0


if __name__ == "__main__":
    sys.exit(main())
