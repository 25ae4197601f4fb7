#!/usr/bin/env bash
# The real program where no desktop can be reached (no display): it cannot make its window, so it must
# say why where it can and end with its own exit code, never hang or die unexplained.
#
# Usage: no-desktop.sh TOLMARIN_EXE   (run by ctest with the Wine prefix set up)
set -u
exe=${1:?usage: no-desktop.sh TOLMARIN_EXE}
here=$(cd "$(dirname "$0")" && pwd)
# The Wine of the build under test: the 32-bit build names its own (wine32-env.sh).
# shellcheck source=../../scripts/lib/wine-env.sh
. "$here/../../scripts/lib/${TOLMARIN_WINE_ENV:-wine-env.sh}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/tolmarin.exe"
log="$work/debug.log"
env -u DISPLAY WINEDEBUG=-all,+debugstr timeout 60 wine "$work/tolmarin.exe" -a </dev/null >/dev/null 2>"$log"
status=$?
if [ "$status" -ne 2 ]; then
  echo "FAILED: exit code $status, expected 2 (124: it did not end)"
  exit 1
fi
if ! grep -aq 'Tolmarin: CreateWindowEx: .*([0-9]*)' "$log"; then
  echo "FAILED: the reason is not in the debug output:"
  grep -a debugstr "$log" | head -5
  exit 1
fi
[ ! -e "$work/tolmarin.ini" ] || { echo "FAILED: a settings file was written"; exit 1; }
echo "no desktop: reported, exit code 2"
