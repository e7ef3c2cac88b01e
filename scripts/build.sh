#!/usr/bin/env bash
# Configures and builds the normal tree in build/ (g++, warnings are
# errors): everything, or only the targets named
# (scripts/build.sh rivomatic rivomatic-sim). scripts/test.sh builds the same.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/ccache-env.sh
# RIVO_BUILD_TESTS=OFF leaves the test programs out (the test command runs
# them in its sanitizer tree); the benchmarks and the package are built.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIVO_WERROR=ON \
  -DRIVO_BUILD_TESTS="${RIVO_BUILD_TESTS:-ON}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build --target "$@"
else
  cmake --build build
fi
