#!/usr/bin/env bash
# The end-to-end tests of names and texts once more on a Windows whose code page is not Japanese: a prefix
# of its own made with LANG=C.UTF-8, which gives Wine's code page 1252. The window's Japanese texts,
# names no code page spells, the settings file's code page and the settings files of Unicode editors must
# hold there too.
#
# Usage: english-code-page.sh E2E_TESTS_EXE   (run by ctest with the display set up)
set -u
tests=${1:?usage: english-code-page.sh E2E_TESTS_EXE}
here=$(cd "$(dirname "$0")" && pwd)
# The Wine of the build under test: the 32-bit build names its own (wine32-env.sh).
# shellcheck source=../../scripts/lib/wine-env.sh
. "$here/../../scripts/lib/${TOLMARIN_WINE_ENV:-wine-env.sh}"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
use_prefix "$(cd "$(dirname "$tests")/.." && pwd)/wineprefix-english"
start_wineserver
# The prefix must really be another code page, or this test would prove nothing.
codepage=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP 2>/dev/null | tr -d '\r' |
  awk '/ACP/ {print $NF}')
if [ "$codepage" != 1252 ]; then
  echo "FAILED: the prefix's code page is '$codepage', not 1252"
  stop_wineserver
  exit 1
fi
wine "$tests" --gtest_brief=1 \
  --gtest_filter='*NoCodePageSpells*:*TextsAndTypedFoldersAreExact*:*NamesTheCodePageCannotSpellNeverBecomeQuestionMarks*:*UnicodeEditors*'
status=$?
stop_wineserver
exit $status
