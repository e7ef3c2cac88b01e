#!/usr/bin/env bash
# Would teach-in learn these remotes? Runs every remote of a corpus folder
# (one .jsonl file of key presses per remote) through the teach-in engine
# and prints per remote whether a protocol is stored, which, and whether
# every key gives a code of its own; totals at the end.
#   bash scripts/accuracy.sh [FOLDER]     (default: ../shared/corpus/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
folder="${1:-../shared/corpus/dev}"
if [ $# -eq 0 ] && [ ! -d "$folder" ]; then
  # A worktree lies deeper than the shared folder beside the main checkout.
  for up in .. ../.. ../../..; do
    if [ -d "$up/shared/corpus/dev" ]; then folder="$up/shared/corpus/dev"; break; fi
  done
fi
if [ ! -d build ] || [ ! -f build/build.ninja ]; then
  bash scripts/deps.sh
fi
source scripts/ccache-env.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target rivomatic-cli >/dev/null
exec build/rivomatic-cli accuracy "$folder"
