#!/usr/bin/env bash
# Messenger's folder on a full disk: no free file entry (so no temporary file can be made beside
# lvback.gif) and no free block (so writing a larger picture over it fails part way). A small tmpfs shows
# it; mounting one needs root, so elsewhere this test says "skipped". The program is driven by the
# end-to-end test FullDiskTest, which answers its warning.
#
# Usage: full-disk.sh E2E_TESTS_EXE   (run by ctest with the Wine prefix and display set up)
set -u
tests=${1:?usage: full-disk.sh E2E_TESTS_EXE}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/lib/wine-env.sh
. "$here/../../scripts/lib/wine-env.sh"

work=$(mktemp -d)
disk="$work/disk"
mkdir -p "$disk"
cleanup() {
  if mountpoint -q "$disk"; then umount "$disk" 2>/dev/null || umount -l "$disk"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

# 64 KiB and 8 entries: the root, the Messenger folder, lvback.gif, one file that takes every block left,
# and empty files for the entries left.
if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=64k,nr_inodes=8,mode=0755 tolmarin-full "$disk" 2>/dev/null; then
  echo "skipped: a small disk cannot be mounted here (needs root and the right to mount)"
  exit 77 # ctest lists the test as skipped
fi
mkdir "$disk/msgr"
{ printf 'GIF89a the old picture'; head -c 6000 /dev/urandom; } >"$disk/msgr/lvback.gif"
dd if=/dev/zero of="$disk/blocks" bs=4096 2>/dev/null
i=0
while touch "$disk/entry$i" 2>/dev/null; do i=$((i + 1)); done
if touch "$disk/msgr/probe" 2>/dev/null || head -c 4096 /dev/zero >>"$disk/blocks" 2>/dev/null; then
  fail "the disk still takes a new file or a block: $(df -i "$disk" | tail -1), $(df "$disk" | tail -1)"
fi
cp "$disk/msgr/lvback.gif" "$work/lvback.old"

log="$work/tests.log"
folder=$(winepath -w "$disk/msgr" 2>/dev/null)
[ -n "$folder" ] || fail "winepath gave no Windows path for the full disk's folder"
TOLMARIN_FULL_MESSENGER_FOLDER=$folder \
  timeout 120 wine "$tests" --gtest_filter='FullDiskTest.*' </dev/null >"$log" 2>&1
status=$?
grep -a -E '^\[ *(OK|FAILED|SKIPPED) *\]|Failure|Expected|Which is|actual|lvback' "$log" | head -40
[ "$status" -eq 0 ] || fail "the end-to-end test ended with $status"
grep -aq '^\[ *OK \] FullDiskTest\.' "$log" || fail "the end-to-end test did not run"
cmp -s "$disk/msgr/lvback.gif" "$work/lvback.old" || fail "lvback.gif differs from the old picture"
echo "full disk: the old lvback.gif was put back, the warning shown, exit code 3"
