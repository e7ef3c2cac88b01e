#!/usr/bin/env bash
# Builds the program and runs it. With no receiver attached (no USB serial
# port), it starts the stand-in receiver and, beside it, the maker-server
# stand-in (update check, firmware list and images, profile exchange), and
# points the program at both. Without a display it shows the device through
# the terminal front end instead.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the programs this script starts: the tests are scripts/test.sh's.
targets=(rivomatic-sim rivomatic-maker-server rivomatic-cli)
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then targets=(rivomatic-sim rivomatic-maker-server rivomatic); fi
bash scripts/build.sh "${targets[@]}" >/dev/null
shopt -s nullglob
ports=(/dev/ttyACM* /dev/ttyUSB*)
args=()
demo=""
if [ ${#ports[@]} -eq 0 ]; then
  demo=${XDG_RUNTIME_DIR:-/tmp}/rivomatic-demo
  mkdir -p "$demo"
  echo "Kein Empfänger angeschlossen: starte den Stand-in-Empfänger ($demo/ttyRIVO0)."
  coproc SIM { exec build/rivomatic-sim --link "$demo/ttyRIVO0" --state "$demo/state.json" \
      --control "$demo/control.sock" --name "Demo-Empfänger" \
      --wire-speed --reply-delay-ms 1 --reply-jitter-ms 10; }
  read -r ready <&"${SIM[0]}"
  # Its catalogue and the shared profiles stay in the demo folder between runs.
  # (bash runs one coprocess at a time: this one reports through a file.)
  build/rivomatic-maker-server --listen 127.0.0.1:0 --data "$demo/maker-server" >"$demo/maker-server.out" &
  MAKER_PID=$!
  trap 'kill $SIM_PID $MAKER_PID 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    grep -q '^ready ' "$demo/maker-server.out" && break
    sleep 0.1
  done
  server_url=$(sed -n 's/^ready //p' "$demo/maker-server.out")
  echo "Stand-in des Hersteller-Servers: $server_url"
  args=(--port "${ready#ready }" --server "$server_url")
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if [ -n "$demo" ]; then
    # A settings folder of its own for the demo, naming the stand-in's port,
    # so that the user's own settings stay as they are.
    export XDG_CONFIG_HOME="$demo/config"
    mkdir -p "$XDG_CONFIG_HOME/Brovi"
    ini="$XDG_CONFIG_HOME/Brovi/Rivomatic_USB.ini"
    [ -f "$ini" ] || printf '[Allgemein]\ncheckUpdates=True\n' >"$ini"
    grep -v -e '^Ports=' -e '^Server=' "$ini" >"$ini.tmp" || true
    printf 'Ports=%s\nServer=%s\n' "${ready#ready }" "$server_url" >>"$ini.tmp"
    mv "$ini.tmp" "$ini"
  fi
  build/rivomatic
else
  echo "Keine grafische Oberfläche (DISPLAY/WAYLAND_DISPLAY): zeige das Gerät im Terminal."
  build/rivomatic-cli "${args[@]}" info
  build/rivomatic-cli "${args[@]}" status
fi
