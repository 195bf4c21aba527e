#!/usr/bin/env bash
# Makes the demo game's data folder from data/source/ by hand; the build does the same
# (target vx-demo-data). See tools/demo/build_demo_data.sh.
#   data/encipher.sh <path to vx-datacipher> <path to vx-reswriter>
set -euo pipefail

data="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec "$data/../tools/demo/build_demo_data.sh" "${1:?usage: data/encipher.sh <vx-datacipher> <vx-reswriter>}" \
  "${2:?missing vx-reswriter}" "$data"
