#!/usr/bin/env bash
# Installs what the engine needs on a Debian 12 machine and fetches the Lua 5.1
# sources our build compiles. Quick when everything is already present.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="${VX_DEPS_DIR:-$root/build/deps}"

packages=(build-essential cmake ninja-build pkg-config libbox2d-dev libsdl2-dev libglew-dev
  libgl1-mesa-dri libegl-dev libegl-mesa0 mesa-utils xvfb xauth libopenal-dev libmpg123-dev
  mpg123 lame sox libpng-dev zlib1g-dev libssl-dev libgtest-dev libgmock-dev googletest
  libbenchmark-dev dpkg-dev imagemagick python3 libglm-dev clang-format
  python3-pil fonts-dejavu-core clang libclang-rt-dev love x11-utils xdotool)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

"$root/scripts/fetch-lua.sh" "$deps"
