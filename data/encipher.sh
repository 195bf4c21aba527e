#!/usr/bin/env bash
# Enciphers the plain scripts under data/source/ into the data folder with the data-file
# key, using the engine's own data tool (tools/datacipher). The game reads only the
# enciphered files; a test checks that both stay in step.
#   data/encipher.sh <path to vx-datacipher>
set -euo pipefail

tool="${1:?usage: data/encipher.sh <path to vx-datacipher>}"
data="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

cd "$data/source"
find . -name '*.lua' | while read -r file; do
  mkdir -p "$data/$(dirname "$file")"
  "$tool" encipher "$file" "$data/$file"
done
