#!/usr/bin/env bash
# Full disks. The first has no free file entry (so no temporary file can be made beside lvback.gif) and
# no free block (so writing a larger picture over it fails part way): it holds Messenger's folder and a
# desktop folder for the conversion page. The second has free entries but no free block (a temporary file
# is made, and its writing fails): it holds another desktop folder. Small tmpfs show it; mounting them
# needs root, so elsewhere this test says "skipped". The program is driven by the end-to-end tests
# FullDiskTest, which answer its warnings.
#
# Usage: full-disk.sh E2E_TESTS_EXE   (run by ctest with the Wine prefix and display set up)
set -u
tests=${1:?usage: full-disk.sh E2E_TESTS_EXE}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/lib/wine-env.sh
. "$here/../../scripts/lib/wine-env.sh"

work=$(mktemp -d)
disk="$work/disk"
blockless="$work/blockless"
mkdir -p "$disk" "$blockless"
cleanup() {
  local d
  for d in "$disk" "$blockless"; do
    if mountpoint -q "$d"; then umount "$d" 2>/dev/null || umount -l "$d"; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

# The first: 64 KiB and 8 entries: the root, the Messenger folder, lvback.gif, the desktop folder and its
# mine.bmp, one file that takes every block left, and empty files for the entries left. The second: 64 KiB
# and entries to spare: its desktop folder and mine.bmp, and one file that takes every block left.
if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=64k,nr_inodes=8,mode=0755 tolmarin-full "$disk" 2>/dev/null ||
  ! mount -t tmpfs -o size=64k,mode=0755 tolmarin-blockless "$blockless" 2>/dev/null; then
  echo "skipped: a small disk cannot be mounted here (needs root and the right to mount)"
  exit 77 # ctest lists the test as skipped
fi
mkdir "$disk/msgr" "$disk/desk" "$blockless/desk"
{ printf 'GIF89a the old picture'; head -c 6000 /dev/urandom; } >"$disk/msgr/lvback.gif"
for d in "$disk" "$blockless"; do
  { printf "BM the user's own picture"; head -c 6000 /dev/urandom; } >"$d/desk/mine.bmp"
  dd if=/dev/zero of="$d/blocks" bs=4096 2>/dev/null
  if head -c 4096 /dev/zero >>"$d/blocks" 2>/dev/null; then fail "$d still takes a block: $(df "$d" | tail -1)"; fi
done
i=0
while touch "$disk/entry$i" 2>/dev/null; do i=$((i + 1)); done
if touch "$disk/msgr/probe" 2>/dev/null; then fail "the disk still takes a new file: $(df -i "$disk" | tail -1)"; fi
touch "$blockless/desk/probe" || fail "the second disk takes no new file"
rm "$blockless/desk/probe"
cp "$disk/msgr/lvback.gif" "$work/lvback.old"
cp "$disk/desk/mine.bmp" "$work/mine.old"
cp "$blockless/desk/mine.bmp" "$work/mine-blockless.old"

log="$work/tests.log"
folder=$(winepath -w "$disk/msgr" 2>/dev/null)
desks="$(winepath -w "$disk/desk" 2>/dev/null);$(winepath -w "$blockless/desk" 2>/dev/null)"
[ -n "$folder" ] || fail "winepath gave no Windows path for the full disk's folder"
TOLMARIN_FULL_MESSENGER_FOLDER=$folder TOLMARIN_FULL_DESKTOP_FOLDERS=$desks \
  timeout 300 wine "$tests" --gtest_filter='FullDiskTest.*' </dev/null >"$log" 2>&1
status=$?
grep -a -E '^\[ *(OK|FAILED|SKIPPED) *\]|Failure|Expected|Which is|actual|lvback|bmp' "$log" | head -40
[ "$status" -eq 0 ] || fail "the end-to-end tests ended with $status"
for name in ACopyThatCannotFinish AConvertedPictureTheDiskCannotHold; do
  grep -aq "^\[ *OK \] FullDiskTest\.$name" "$log" || fail "the end-to-end test $name did not run"
done
cmp -s "$disk/msgr/lvback.gif" "$work/lvback.old" || fail "lvback.gif differs from the old picture"
cmp -s "$disk/desk/mine.bmp" "$work/mine.old" || fail "mine.bmp on the full disk differs from the old picture"
cmp -s "$blockless/desk/mine.bmp" "$work/mine-blockless.old" ||
  fail "mine.bmp on the disk without blocks differs from the old picture"
echo "full disk: the old lvback.gif was put back, the warning shown, exit code 3;" \
  "a converted picture left nothing behind and mine.bmp whole"
