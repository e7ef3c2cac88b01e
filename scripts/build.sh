#!/usr/bin/env bash
# Configures and builds the normal tree in build/: everything, or only the
# targets named (scripts/build.sh rivomatic rivomatic-sim).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/ccache-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build --target "$@"
else
  cmake --build build
fi
