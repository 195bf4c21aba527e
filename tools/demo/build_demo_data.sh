#!/usr/bin/env bash
# Makes the demo game's data folder from its plain sources:
#   - scripts and data tables (data/source/scripts/*.lua) enciphered with the data-file key,
#   - levels (data/source/levels/*.lua) enciphered with their "filename" stamped in,
#   - the sprite sheet drawn by make_demo_sprites.py, the DejaVu Sans font rendered by
#     tools/fontatlas, both premultiplied and written in the engine's resource format by
#     vx-reswriter,
#   - the sounds, synthesised by sox.
# Everything it writes is listed in data/.gitignore: the build makes it, so it never
# drifts from its sources. Files are made in a folder beside them and renamed into
# place, so a program or test reading data/ meanwhile never sees half a file.
#
#   build_demo_data.sh <vx-datacipher> <vx-reswriter> <data folder> [python]
set -euo pipefail

cipher="${1:?usage: build_demo_data.sh <vx-datacipher> <vx-reswriter> <data folder>}"
reswriter="${2:?missing vx-reswriter}"
data="$(cd "${3:?missing data folder}" && pwd)"
python="${4:-/usr/bin/python3}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

work="$(mktemp -d "$data/.made.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/levels" "$work/images" "$work/fonts" "$work/audio" "$work/tmp"

for file in "$data"/source/scripts/*.lua; do
  "$cipher" encipher "$file" "$work/scripts/$(basename "$file")"
done
for file in "$data"/source/levels/*.lua; do
  "$cipher" encipher --stamp-level "$file" "$work/levels/$(basename "$file")"
done

"$python" "$here/make_demo_sprites.py" "$work/tmp"
"$python" "$here/premultiply.py" "$work/tmp/demo.png"
mv "$work/tmp/demo.png" "$work/images/demo.png"
mv "$work/tmp/demo.txt" "$work/images/demo.txt"
"$reswriter" "$work/images/demo.txt" "$work/images/demo.spr"
rm "$work/images/demo.txt"

"$python" "$root/tools/fontatlas/make_font_atlas.py" --size 22 --out-dir "$work/fonts" \
  --name dejavu22
"$reswriter" "$work/fonts/dejavu22.txt" "$work/fonts/dejavu22.fnt"
rm "$work/fonts/dejavu22.txt"
"$python" "$here/premultiply.py" "$work/fonts/dejavu22.png"

# Short effects, mono 16-bit 22050 Hz.
synth() {
  sox -q -n -r 22050 -c 1 -b 16 "$work/audio/$1" synth "${@:2}"
}
synth launch.wav 0.25 sine 300-900 fade q 0.01 0.25 0.1
synth hit.wav 0.12 brownnoise fade q 0 0.12 0.1 vol 0.8
synth break.wav 0.35 pinknoise fade q 0 0.35 0.3 vol 0.7
synth wood_rolling.wav 1.0 brownnoise vol 0.3

for folder in scripts levels images fonts audio; do
  mkdir -p "$data/$folder"
  for file in "$work/$folder"/*; do
    mv -f "$file" "$data/$folder/"
  done
done
