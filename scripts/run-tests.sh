#!/usr/bin/env bash
# Builds everything and runs every test, twice over: the main build, then the audio-thread
# tests again in a build with the real-time sanitizer, where any heap call, lock, wait or
# system call on the audio thread ends the test. Windows the tests open need a display:
# without one, the suites run under a virtual X server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(bash "$root/scripts/configure.sh")"
sanitizer_dir="$(bash "$root/scripts/configure.sh" --realtime-sanitizer)"

with_display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  # 1440 x 1440 has the reference area of 1920 x 1080, and at 96 dpi both of its
  # sides come out at a whole number of millimetres, so the display reports exactly 96 dpi
  with_display=(xvfb-run -a -s "-screen 0 1440x1440x24 -dpi 96")
fi

status=0

cmake --build "$build_dir"
"${with_display[@]}" ctest --test-dir "$build_dir" --output-on-failure --timeout 600 -j2 || status=1

cmake --build "$sanitizer_dir"
symbolizer=/usr/lib/llvm-22/bin/llvm-symbolizer
export RTSAN_OPTIONS="halt_on_error=true${RTSAN_OPTIONS:+:$RTSAN_OPTIONS}"
[ -x "$symbolizer" ] && export RTSAN_OPTIONS="$RTSAN_OPTIONS:external_symbolizer_path=$symbolizer"
"${with_display[@]}" ctest --test-dir "$sanitizer_dir" --output-on-failure --timeout 600 -j2 || status=1

exit $status
