#!/usr/bin/env bash
# Builds everything and runs every test, in four trees one after the other:
#   the main build;
#   the audio-thread tests with the real-time sanitizer, where any heap call, lock, wait or
#   system call on the audio thread ends the test;
#   every test with the address and undefined-behaviour sanitizers (and leak detection),
#   and each fuzz target for a short fixed time;
#   the tests where threads meet with the thread sanitizer;
#   the Windows tree (cross-built with MinGW-w64): its tests, the installer's and the
#   comparison with the Linux build's renders, under Wine in a prefix of the tree's own.
# Any sanitizer report fails its test. Windows the tests open need a display: without
# one, the suites run under a virtual X server. Each tree's time is printed at its end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(bash "$root/scripts/configure.sh")"
sanitizer_dir="$(bash "$root/scripts/configure.sh" --realtime-sanitizer)"
address_dir="$(bash "$root/scripts/configure.sh" --address-sanitizer)"
thread_dir="$(bash "$root/scripts/configure.sh" --thread-sanitizer)"
windows_dir="$(bash "$root/scripts/configure.sh" --windows)"
suppressions="$root/tests/sanitizers"

with_display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  # 1440 x 1440 has the reference area of 1920 x 1080, and at 96 dpi both of its
  # sides come out at a whole number of millimetres, so the display reports exactly 96 dpi
  with_display=(xvfb-run -a -s "-screen 0 1440x1440x24 -dpi 96")
fi

status=0
symbolizer=/usr/lib/llvm-22/bin/llvm-symbolizer
symbolize=""
[ -x "$symbolizer" ] && symbolize=":external_symbolizer_path=$symbolizer"

# processor seconds used so far by the programs this script has run (user and system);
# `times` runs in this shell itself, since a subshell keeps a count of its own
times_file="$(mktemp)"
trap 'rm -f "$times_file"' EXIT
processor_seconds() {
  awk 'END { total = 0
    for (i = 1; i <= 2; i++) { split($i, part, "m"); total += part[1] * 60 + part[2] }
    printf "%d", total }' "$times_file"
}

run_tree() {
  local name="$1" dir="$2" started=$SECONDS cpu_started built
  times > "$times_file"; cpu_started=$(processor_seconds)
  cmake --build "$dir" || { status=1; return; }
  built=$SECONDS
  "${with_display[@]}" ctest --test-dir "$dir" --output-on-failure --timeout 600 -j2 || status=1
  times > "$times_file"
  echo "run-tests: $name tree built in $(( (built - started) / 60 )) min $(( (built - started) % 60 )) s," \
       "tested in $(( (SECONDS - built) / 60 )) min $(( (SECONDS - built) % 60 )) s," \
       "$(( ($(processor_seconds) - cpu_started) / 60 )) processor minutes"
}

run_tree main "$build_dir"

RTSAN_OPTIONS="halt_on_error=true$symbolize${RTSAN_OPTIONS:+:$RTSAN_OPTIONS}" \
  run_tree real-time-sanitizer "$sanitizer_dir"

ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:detect_stack_use_after_return=1$symbolize" \
LSAN_OPTIONS="suppressions=$suppressions/leaks.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions/undefined.supp$symbolize" \
  run_tree address-sanitizer "$address_dir"

TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/threads.supp$symbolize" \
  run_tree thread-sanitizer "$thread_dir"

WINEPREFIX="$windows_dir/wine" run_tree windows "$windows_dir"

exit $status
