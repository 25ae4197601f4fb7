#!/usr/bin/env bash
# The real program in folders that let their files be rewritten but no new file be made (a locked-down
# installation; `chattr +i` on a folder shows it, also for root): an unattended run must still save its
# settings and copy the Messenger picture, by writing the existing files in place.
#
# Usage: restricted-folder.sh TOLMARIN_EXE   (run by ctest with the Wine prefix and display set up)
set -u
exe=${1:?usage: restricted-folder.sh TOLMARIN_EXE}
here=$(cd "$(dirname "$0")" && pwd)
# The Wine of the build under test: the 32-bit build names its own (wine32-env.sh).
# shellcheck source=../../scripts/lib/wine-env.sh
. "$here/../../scripts/lib/${TOLMARIN_WINE_ENV:-wine-env.sh}"

work=$(mktemp -d)
desktop='HKCU\Control Panel\Desktop'
saved_style=$(wine reg query "$desktop" /v WallpaperStyle 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
cleanup() {
  chattr -i "$work/prog" "$work/msgr" 2>/dev/null
  rm -rf "$work"
  if [ -z "$saved_style" ]; then
    wine reg delete "$desktop" /v WallpaperStyle /f >/dev/null 2>&1
    wine reg delete "$desktop" /v TileWallpaper /f >/dev/null 2>&1
  fi
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

mkdir -p "$work/prog" "$work/msgr" "$work/pics"
cp "$exe" "$work/prog/tolmarin.exe"
# Whole GIFs of one pixel, told apart by a comment of three letters: an unattended run takes no other.
gif() {
  printf 'GIF89a\001\000\001\000\200\000\000\000\000\000\377\377\377!\376\003%s\000' "$1"
  printf ',\000\000\000\000\001\000\001\000\000\002\002L\001\000;'
}
gif one >"$work/pics/one.gif"
gif two >"$work/pics/two.gif"
gif old >"$work/msgr/lvback.gif"
if [ -z "$saved_style" ]; then
  # A profile's wallpaper style: list building needs it.
  wine reg add "$desktop" /v WallpaperStyle /t REG_SZ /d 0 /f >/dev/null 2>&1
  wine reg add "$desktop" /v TileWallpaper /t REG_SZ /d 0 /f >/dev/null 2>&1
fi
pics=$(winepath -w "$work/pics" 2>/dev/null)
msgr=$(winepath -w "$work/msgr" 2>/dev/null)
# Empty paths in the settings would send the program to the registry's folders and test nothing here.
[ -n "$pics" ] && [ -n "$msgr" ] || fail "winepath gave no Windows path for the scratch folders"
printf '[Path]\r\nMessengerPath=%s\r\nDesktopFileDir=%s\r\nMessengerFileDir=%s\r\nIEToolbarFileDir=%s\r\n' \
  "$msgr" "$pics" "$pics" "$pics" >"$work/prog/tolmarin.ini"
printf '[ChangePermission]\r\nMessenger=1\r\n[Mine]\r\nKeep=1\r\n' >>"$work/prog/tolmarin.ini"

if ! chattr +i "$work/prog" "$work/msgr" 2>/dev/null; then
  echo "skipped: this machine does not allow chattr +i"
  exit 77 # ctest lists the test as skipped
fi
if touch "$work/prog/probe" 2>/dev/null; then
  rm -f "$work/prog/probe"
  fail "a file could still be created in the locked folder"
fi

timeout 60 wine "$work/prog/tolmarin.exe" -a </dev/null >/dev/null 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the unattended run ended with $status (124: it did not end, an error box?)"

ini=$(tr -d '\r' <"$work/prog/tolmarin.ini")
for line in '[MainWindow]' 'Messenger=1' '[Mine]' 'Keep=1' "MessengerPath=$msgr"; do
  grep -qxF -- "$line" <<<"$ini" || fail "the saved settings lack '$line': $ini"
done
cmp -s "$work/msgr/lvback.gif" "$work/pics/one.gif" || cmp -s "$work/msgr/lvback.gif" "$work/pics/two.gif" ||
  fail "lvback.gif was not replaced: '$(od -c "$work/msgr/lvback.gif" | head -3)'"
[ "$(ls -A "$work/prog" | tr '\n' ' ')" = "tolmarin.exe tolmarin.ini " ] || fail "left in the program folder: $(ls -A "$work/prog")"
[ "$(ls -A "$work/msgr" | tr '\n' ' ')" = "lvback.gif " ] || fail "left in the Messenger folder: $(ls -A "$work/msgr")"
echo "restricted folders: settings rewritten in place, Messenger picture copied"
