#!/usr/bin/env bash
# Runs a program of the Windows tree under Wine: 64-bit, quiet, without the .NET and
# browser add-ons Wine would offer to install, in the prefix WINEPREFIX names (by default
# one per user and machine, made on first use). Exits with the program's exit code.
set -euo pipefail
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/dazeduv/wine}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wine wineboot --init >/dev/null 2>&1 || true
  wineserver -w
fi

exec wine "$@"
