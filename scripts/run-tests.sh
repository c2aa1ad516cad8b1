#!/usr/bin/env bash
# Builds everything and runs every test. Windows the tests open need a display:
# without one, the suite runs under a virtual X server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(bash "$root/scripts/configure.sh")"

cmake --build "$build_dir"

run=(ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -j2)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  # 1440 x 1440 has the reference area of 1920 x 1080, and at 96 dpi both of its
  # sides come out at a whole number of millimetres, so the display reports exactly 96 dpi
  run=(xvfb-run -a -s "-screen 0 1440x1440x24 -dpi 96" "${run[@]}")
fi
"${run[@]}"
