#!/usr/bin/env bash
# Makes the demo game's data folder from its plain sources:
#   - scripts and data tables (data/source/scripts/*.lua) enciphered with the data-file key,
#   - levels (data/source/levels/*.lua) enciphered with their "filename" stamped in,
#   - the sprite sheet drawn by make_demo_sprites.py, the DejaVu Sans font rendered by
#     tools/fontatlas, both written in the engine's resource format by vx-reswriter,
#   - the sounds, synthesised by sox.
# Everything it writes is listed in data/.gitignore: the build makes it, so it never
# drifts from its sources.
#
#   build_demo_data.sh <vx-datacipher> <vx-reswriter> <data folder> [python]
set -euo pipefail

cipher="${1:?usage: build_demo_data.sh <vx-datacipher> <vx-reswriter> <data folder>}"
reswriter="${2:?missing vx-reswriter}"
data="${3:?missing data folder}"
python="${4:-/usr/bin/python3}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

mkdir -p "$data/scripts" "$data/levels" "$data/images" "$data/fonts" "$data/audio"

for file in "$data"/source/scripts/*.lua; do
  "$cipher" encipher "$file" "$data/scripts/$(basename "$file")"
done
for file in "$data"/source/levels/*.lua; do
  "$cipher" encipher --stamp-level "$file" "$data/levels/$(basename "$file")"
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$python" "$here/make_demo_sprites.py" "$work"
"$python" "$here/premultiply.py" "$work/demo.png"
cp "$work/demo.png" "$data/images/demo.png"
cp "$work/demo.txt" "$data/images/demo.txt"
"$reswriter" "$data/images/demo.txt" "$data/images/demo.spr"
rm "$data/images/demo.txt"

"$python" "$root/tools/fontatlas/make_font_atlas.py" --size 22 --out-dir "$data/fonts" \
  --name dejavu22
"$reswriter" "$data/fonts/dejavu22.txt" "$data/fonts/dejavu22.fnt"
rm "$data/fonts/dejavu22.txt"
"$python" "$here/premultiply.py" "$data/fonts/dejavu22.png"

# Short effects, mono 16-bit 22050 Hz.
synth() {
  sox -q -n -r 22050 -c 1 -b 16 "$data/audio/$1" synth "${@:2}"
}
synth launch.wav 0.25 sine 300-900 fade q 0.01 0.25 0.1
synth hit.wav 0.12 brownnoise fade q 0 0.12 0.1 vol 0.8
synth break.wav 0.35 pinknoise fade q 0 0.35 0.3 vol 0.7
synth wood_rolling.wav 1.0 brownnoise vol 0.3
