#!/usr/bin/env bash
# Builds the program and runs it. With no receiver attached (no USB serial
# port), it starts the stand-in receiver and points the program at it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
shopt -s nullglob
ports=(/dev/ttyACM* /dev/ttyUSB*)
args=()
if [ ${#ports[@]} -eq 0 ]; then
  demo=${XDG_RUNTIME_DIR:-/tmp}/rivomatic-demo
  mkdir -p "$demo"
  echo "Kein Empfänger angeschlossen: starte den Stand-in-Empfänger ($demo/ttyRIVO0)."
  coproc SIM { exec build/rivomatic-sim --link "$demo/ttyRIVO0" --state "$demo/state.json" \
      --control "$demo/control.sock" --name "Demo-Empfänger"; }
  trap 'kill $SIM_PID 2>/dev/null || true' EXIT
  read -r ready <&"${SIM[0]}"
  args=(--port "${ready#ready }")
fi
build/rivomatic-cli "${args[@]}" info
build/rivomatic-cli "${args[@]}" status
