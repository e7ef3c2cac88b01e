#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses the installed programs
# as a user would: the layout, the desktop entry, the terminal program
# against the installed stand-in receiver, and the data taken from the
# prefix (not from the source tree, which lies on this machine too).
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
sim=
cleanup() {
  [ -n "$sim" ] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

for f in bin/rivomatic-cli bin/rivomatic-sim share/rivomatic/protocols.def \
         share/applications/rivomatic.desktop share/icons/hicolor/scalable/apps/rivomatic.svg; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
if [ -x "$build/rivomatic" ]; then [ -x "$prefix/bin/rivomatic" ] || fail "bin/rivomatic is not installed"; fi
# Every file of data/, whoever added it.
while IFS= read -r f; do
  cmp -s "$src/data/$f" "$prefix/share/rivomatic/$f" || fail "data/$f is not installed as it is"
done < <(cd "$src/data" && find . -type f | sed 's|^\./||')
for h in vdr-shutdown mythtv-setwakeup wakeup-epoch systemd-wakeup; do
  [ -x "$prefix/share/rivomatic/hooks/$h" ] || fail "share/rivomatic/hooks/$h is not installed executable"
done
[ ! -x "$prefix/share/rivomatic/hooks/hook-common.sh" ] || fail "the hooks' shared part is installed executable"
desktop-file-validate "$prefix/share/applications/rivomatic.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=rivomatic' "$prefix/share/applications/rivomatic.desktop" || fail "Exec line"

# The installed stand-in and terminal program, with a settings folder of their own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
"$prefix/bin/rivomatic-sim" --link "$work/link" --state "$work/state.json" >"$work/sim.out" 2>&1 &
sim=$!
for _ in $(seq 1 200); do grep -q '^ready' "$work/sim.out" && break; sleep 0.1; done
grep -q '^ready' "$work/sim.out" || fail "the installed stand-in did not start: $(cat "$work/sim.out")"

out=$("$prefix/bin/rivomatic-cli" --port "$work/link" profile rename Flur 2>&1) || fail "profile rename: $out"
out=$("$prefix/bin/rivomatic-cli" --port "$work/link" --json profile show) || fail "profile show: $out"
echo "$out" | grep -q '"name":"Flur"' || fail "profile show did not read what was stored: $out"

captures=$src/tests/data/analysis_captures.txt
out=$("$prefix/bin/rivomatic-cli" --json analyze "$captures") || fail "analyze with the prefix's definitions: $out"
[ -n "$out" ] || fail "analyze printed nothing"

# Without the prefix's definitions the installed program says so; it does
# not quietly fall back to the source tree's copy.
mv "$prefix/share/rivomatic/protocols.def" "$work/protocols.def"
if err=$("$prefix/bin/rivomatic-cli" analyze "$captures" 2>&1); then
  fail "analyze ran without the prefix's definitions: $err"
fi
echo "$err" | grep -q "Protokoll-Definitionen konnte nicht gefunden werden" || fail "unexpected message: $err"
mv "$work/protocols.def" "$prefix/share/rivomatic/protocols.def"

# The Debian package: the installed files under /usr and the libraries the
# programs link as its dependencies.
if (cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1); then
  deb=$(ls "$work"/deb/rivomatic_*.deb)
  depends=$(dpkg-deb -f "$deb" Depends)
  contents=$(dpkg-deb -c "$deb")
  for f in ./usr/bin/rivomatic-cli ./usr/share/rivomatic/protocols.def ./usr/share/applications/rivomatic.desktop; do
    echo "$contents" | grep -q " $f\$" || fail "$f missing from the package"
  done
  echo "$depends" | grep -q 'libstdc++6' || fail "package dependencies not declared: $depends"
  if [ -x "$build/rivomatic" ]; then
    echo "$depends" | grep -q 'libqt6widgets6' || fail "Qt 6 missing from the dependencies: $depends"
  fi
else
  cat "$work/cpack.log"
  fail "cpack -G DEB"
fi
echo "install test passed"
