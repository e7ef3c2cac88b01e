#!/usr/bin/env bash
# The Debian package as a user meets it: built by cpack, accepted by lintian
# without errors or warnings, small, with valid AppStream metadata, manual
# pages that name every command, --help and --version without a display,
# and a bash completion that a shell drives.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$(ls "$work"/deb/rivomatic_*.deb)
ls "$work"/deb/rivomatic-dbgsym_*.ddeb >/dev/null 2>&1 || fail "no debug-symbols package beside $(basename "$deb")"

size=$(stat -c %s "$deb")
[ "$size" -le $((4 * 1024 * 1024)) ] || fail "the package is $size bytes, more than 4 MiB"

# Overrides for tags that cannot apply outside Debian's archive ship in the
# package itself (share/lintian/overrides), each with its reason.
lintian --no-tag-display-limit --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log"; fail "lintian"; }
if grep -E '^[EW]: ' "$work/lintian.log"; then fail "lintian reports errors or warnings"; fi

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/share/man/man1/rivomatic.1.gz usr/share/man/man1/rivomatic-cli.1.gz usr/share/man/man1/rivomatic-sim.1.gz \
         usr/share/bash-completion/completions/rivomatic-cli usr/share/doc/rivomatic/copyright \
         usr/share/metainfo/de.brovi.Rivomatic.metainfo.xml; do
  [ -e "$root/$f" ] || fail "$f is not in the package"
done
for p in rivomatic rivomatic-cli rivomatic-sim; do
  file -b "$root/usr/bin/$p" | grep -q 'stripped' || fail "$p: cannot tell whether it is stripped"
  file -b "$root/usr/bin/$p" | grep -q 'not stripped' && fail "$p is not stripped"
done
# The recorders' wake-up hooks, runnable, and the systemd units that run one:
# systemd-analyze verify (with the package's hook and manual page in place of
# installed ones) has nothing to say about them.
for h in vdr-shutdown mythtv-setwakeup wakeup-epoch systemd-wakeup; do
  [ -x "$root/usr/share/rivomatic/hooks/$h" ] || fail "usr/share/rivomatic/hooks/$h is not in the package or not executable"
done
units=$(find "$root" -path '*/systemd/system/*.service' | sort)
[ "$(echo "$units" | wc -l)" -eq 2 ] || fail "expected the two wake-up units in the package: $units"
mkdir -p "$work/units"
for u in $units; do
  grep -q '^ExecSt[a-z]*=/usr/share/rivomatic/hooks/systemd-wakeup$' "$u" || fail "$(basename "$u") does not run the installed hook"
  sed "s|=/usr/share/rivomatic/hooks/|=$root/usr/share/rivomatic/hooks/|" "$u" >"$work/units/$(basename "$u")"
done
MANPATH=$root/usr/share/man systemd-analyze verify "$work"/units/*.service >"$work/verify.log" 2>&1 \
  || { cat "$work/verify.log"; fail "systemd-analyze verify"; }
[ ! -s "$work/verify.log" ] || { cat "$work/verify.log"; fail "systemd-analyze verify has something to say"; }
appstreamcli validate --no-net "$root/usr/share/metainfo/de.brovi.Rivomatic.metainfo.xml" \
  || fail "appstreamcli validate"

# The programs out of the package: their data from the package, no display.
export LD_LIBRARY_PATH=
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
version=$(sed -n 's/^project(rivomatic VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
for p in rivomatic rivomatic-cli rivomatic-sim; do
  out=$("$root/usr/bin/$p" --version) || fail "$p --version exits $?"
  [ "$out" = "$p $version" ] || fail "$p --version printed '$out', not '$p $version'"
  "$root/usr/bin/$p" --help >"$work/help.txt" || fail "$p --help exits $?"
  [ -s "$work/help.txt" ] || fail "$p --help printed nothing"
done
if "$root/usr/bin/rivomatic" --no-such-option >/dev/null 2>"$work/err.txt"; then
  fail "rivomatic accepted an unknown option"
fi
grep -q -- '--no-such-option' "$work/err.txt" || fail "rivomatic did not name the unknown option: $(cat "$work/err.txt")"

# Every subcommand the help lists is in the manual page.
man_text=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/rivomatic-cli.1.gz" 2>/dev/null)
commands=$("$root/usr/bin/rivomatic-cli" --help | awk '/^Subcommands:/ {on=1; next} on && /^  [a-z]/ {print $1} on && /^$/ {on=0}')
[ -n "$commands" ] || fail "no subcommands found in rivomatic-cli --help"
for c in $commands; do
  grep -qw -- "$c" <<<"$man_text" || fail "the manual page does not name the subcommand $c"
done

# The completion as bash runs it: the words typed, the cursor at their end.
complete_line() {
  PATH="$root/usr/bin:$PATH" bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    COMP_LINE=$2; COMP_POINT=${#COMP_LINE}
    read -r -a COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    _rivomatic_cli rivomatic-cli "${COMP_WORDS[COMP_CWORD]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$root/usr/share/bash-completion/completions/rivomatic-cli" "$1"
}
expect_completion() {
  local got
  got=$(complete_line "$1")
  grep -qx -- "$2" <<<"$got" || fail "completing '$1' offers [$(tr '\n' ' ' <<<"$got")], not $2"
}
expect_completion "rivomatic-cli li" lirc
expect_completion "rivomatic-cli lirc " show
expect_completion "rivomatic-cli firmware install --f" --file
mkdir -p "$work/cfgs" && touch "$work/cfgs/wohnzimmer.cfg"
expect_completion "rivomatic-cli restore $work/cfgs/wohn" "$work/cfgs/wohnzimmer.cfg"
expect_completion "rivomatic-cli firmware install --file $work/cfgs/w" "$work/cfgs/wohnzimmer.cfg"
echo "package test passed"
