# Shared by scripts/test and scripts/run: a Wine prefix owned by the build tree, a private X server.
# Source it, then call the functions. Stops only what it started.

export WINEDEBUG=-all
export LANG=ja_JP.UTF-8
export LC_ALL=ja_JP.UTF-8 2>/dev/null
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="

TOLMARIN_XVFB_PID=""

# start_xvfb [WxHxD]: a private X server on a free display; exports DISPLAY.
start_xvfb() {
  local geometry=${1:-1280x1024x24}
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  TOLMARIN_XVFB_PID=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

stop_xvfb() {
  if [ -n "$TOLMARIN_XVFB_PID" ]; then
    kill "$TOLMARIN_XVFB_PID" 2>/dev/null || true
    wait "$TOLMARIN_XVFB_PID" 2>/dev/null || true
    TOLMARIN_XVFB_PID=""
  fi
}

# use_prefix DIR: makes DIR the Wine prefix, creating it once (wineboot takes a few seconds).
use_prefix() {
  export WINEPREFIX=$1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    # Without a window manager Wine waits for every hiding top-level window; unmanaged windows do not.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -w
  fi
  # The window's font and the system's Japanese dialog fonts are not installed here; Wine draws them with
  # the IPA fonts instead (done once per prefix, also for prefixes made before this step existed).
  if [ ! -f "$WINEPREFIX/.tolmarin-fonts" ]; then
    local key='HKCU\Software\Wine\Fonts\Replacements' name
    for name in 'ＭＳ Ｐゴシック' 'MS PGothic' 'MS UI Gothic'; do
      wine reg add "$key" /v "$name" /t REG_SZ /d IPAPGothic /f >/dev/null 2>&1
    done
    for name in 'ＭＳ ゴシック' 'MS Gothic'; do
      wine reg add "$key" /v "$name" /t REG_SZ /d IPAGothic /f >/dev/null 2>&1
    done
    wineserver -w
    touch "$WINEPREFIX/.tolmarin-fonts"
  fi
  # Wine draws the title bar's buttons with its own Marlett font, which this Wine build looks for in the
  # prefix's font folder only (Debian's fonts-wine ships it).
  local marlett=/usr/share/wine/fonts/marlett.ttf
  if [ -f "$marlett" ] && [ -d "$WINEPREFIX/drive_c/windows/Fonts" ] &&
    [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
    cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
}

# Keeps one wineserver alive for a series of Wine processes.
# Also starts Wine's own background processes now, detached from our output: started later by a test, they
# would inherit its output pipe and keep ctest waiting for the end of it.
start_wineserver() {
  wineserver -p >/dev/null 2>&1 || true
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
stop_wineserver() { wineserver -k >/dev/null 2>&1 || true; }
