#!/usr/bin/env bash
# Runs a program of the Windows tree under Wine: 64-bit, quiet, without the .NET and
# browser add-ons Wine would offer to install, in the prefix WINEPREFIX names (by default
# one per user and machine, made on first use). Exits with the program's exit code.
set -euo pipefail
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/dazeduv/wine}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"

# Tests start many programs at once: the first makes the prefix, the others wait for it.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wine wineboot --init >/dev/null 2>&1 || true
  # a program that crashes ends with its exception, instead of waiting in Wine's debugger
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 0 /f >/dev/null 2>&1 || true
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1 || true
  wineserver -w
fi

# Under a display (the tests), one server for the prefix stays up between programs, until
# a minute after the last has ended: otherwise every program starts the server and the
# system's services anew (about 4 s each, dozens of times in a tree's tests). A new
# server's services are started here, on the display they will draw on and on no output of
# the caller: they outlive the program, and a test runner would wait for output they held
# open. A server kept from another display (an earlier virtual one) is ended first.
if [ -n "${DISPLAY:-}" ]; then
  server_display="$WINEPREFIX.server-display"
  if [ "$(cat "$server_display" 2>/dev/null)" != "$DISPLAY" ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if wineserver -p60 >/dev/null 2>&1; then
    echo "$DISPLAY" > "$server_display"
    wine cmd /c exit >/dev/null 2>&1 </dev/null || true
  fi
fi

flock -u 9
exec 9>&-
exec wine "$@"
