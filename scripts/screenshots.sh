#!/usr/bin/env bash
# Renders the main window in each of its panel states, and the
# hardware-version dialog, into build/screenshots/*.png, with the stand-in
# receiver as the device (offscreen: no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
out="$PWD/build/screenshots"
rm -rf "$out"
mkdir -p "$out"
RIVO_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen build/tests/ui_test_screens -silent
ls -1 "$out"
# The remote window's pages, the details editor per modulation and the dialogs.
RIVO_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen build/tests/ui_test_remotescreens -silent
ls -1 "$out" | grep -E '^(remote|details|repeat|confirm)_' | wc -l
# The power on/off and output action windows and their editors.
RIVO_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen build/tests/ui_test_actionscreens -silent
ls -1 "$out" | grep -c '^actions_'
# The profile exchange dialogs, against the maker-server stand-in.
RIVO_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen build/tests/ui_test_exchange -silent screens
ls -1 "$out" | grep -E '^exchange_'
# The firmware window: list, progress panel, empty list (both stand-ins).
RIVO_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen build/tests/ui_test_firmware -silent screens
ls -1 "$out" | grep -E '^firmware_'
# The clock window, the configuration window (done and running), the other
# settings, add-on modules, Info and release-notes windows.
RIVO_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen build/tests/ui_test_clockwindows -silent
ls -1 "$out" | grep -E "^(timer|saveconfig|othersettings|zusatzmodule|info|changelog)"
# The LIRC editor (empty and with keys) and its dialogs, among them the
# choice of remote for a file that holds several (lirc_remote_choice).
RIVO_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen build/tests/ui_test_lircwindows -silent
ls -1 "$out" | grep -E '^lirc_'
# The problem-key dialog (a decoded and a failed capture) and the toggle-bit calculator.
RIVO_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen build/tests/ui_test_analysistools -silent
ls -1 "$out" | grep -E '^(problemkey|togglecalc)'
# The signal view with a decoded capture and one the analysis gave up on.
RIVO_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen build/tests/ui_test_signalview -silent
ls -1 "$out" | grep -E '^signal_'
