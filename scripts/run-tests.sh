#!/usr/bin/env bash
# Builds everything and runs every test. Windows the tests open need a display:
# without one, the suite runs under a virtual X server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(bash "$root/scripts/configure.sh")"

cmake --build "$build_dir"

run=(ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -j2)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  run=(xvfb-run -a "${run[@]}")
fi
"${run[@]}"
