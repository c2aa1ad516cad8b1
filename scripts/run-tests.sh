#!/usr/bin/env bash
# Builds everything and runs every test, in five trees one after the other:
#   the main build;
#   the Windows tree (cross-built with MinGW-w64): its tests, the installer's and the
#   comparison with the main tree's renders, under Wine in a prefix of the tree's own;
#   every test with the address and undefined-behaviour sanitizers (and leak detection),
#   and each fuzz target for a short fixed time;
#   the tests where threads meet with the thread sanitizer;
#   the audio-thread tests with the real-time sanitizer, where any heap call, lock, wait or
#   system call on the audio thread ends the test.
# Any sanitizer report fails its test. Windows the tests open need a display: without
# one, the suites run under a virtual X server.
# A tree's tests run while the next tree builds: the build at the lowest priority, so that
# the tests have the processors first and the build takes what they leave (most tests wait
# on threads, timers, windows or Wine part of the time). The tests of one tree at a time,
# their output printed whole when they end. Each tree's times are printed then.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# (each tree is configured just before it builds, the Windows tree's outside libraries made
# then too, so that all of it but the main tree's happens beside the tests of the tree before)
windows_dir="${BUILD_DIR:-$root/build}-windows"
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

# wall, user and system seconds of a command (its children included), into a file
timed() {
  local into="$1"; shift
  local TIMEFORMAT='%R %U %S'
  { time "$@" 2>&3; } 3>&2 2>"$into"
}
minutes() { awk -v s="$1" 'BEGIN { printf "%d min %d s", s / 60, s % 60 }'; }
summary() {  # a timed file's wall seconds and processor minutes
  awk '{ printf "%d %d\n", $1, ($2 + $3) / 60 }' "$1"
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
: > "$work/results"
tests_pid="" tests_name="" tests_dir=""
: > "$work/failed-output"

# each failed test's own last lines, from ctest's full log of the tree (the log printed
# whole scrolls away behind the next trees', and with it what a failure said)
failed_output() {
  awk -v tree="$1" -v keep=60 '
    / Test: / && $1 ~ /^[0-9]+\/[0-9]+$/ { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name) }
    /^Output:$/ { inside = 1; n = 0; getline; next }
    /^<end of output>$/ { inside = 0; next }
    inside { lines[n++ % keep] = $0; next }
    /^Test Failed\.$/ {
      print "run-tests: " tree " tree, the last lines of " name ":"
      for (i = (n > keep ? n - keep : 0); i < n; i++) print "  " lines[i % keep]
    }' "$2/Testing/Temporary/LastTest.log" 2>/dev/null || true
}

# waits for the tree whose tests are running, prints their output and the tree's times
finish_tests() {
  [ -n "$tests_pid" ] || return 0
  if wait "$tests_pid"; then
    echo "run-tests: $tests_name tree passed" >> "$work/results"
  else
    status=1
    # (ctest lists the failed tests last; a tree that failed without that list, say so)
    { echo "run-tests: $tests_name tree FAILED"
      sed -n '/^The following tests FAILED:/,/^Errors while running/p' "$work/$tests_name.log" \
        | grep -E '^[[:space:]]+[0-9]+ - ' || echo "  (no failed test listed: see its output above)"
    } >> "$work/results"
    failed_output "$tests_name" "$tests_dir" >> "$work/failed-output"
  fi
  cat "$work/$tests_name.log"
  read -r built build_cpu < <(summary "$work/$tests_name.build")
  read -r tested test_cpu < <(summary "$work/$tests_name.test")
  echo "run-tests: $tests_name tree built in $(minutes "$built") ($build_cpu processor minutes)," \
       "tested in $(minutes "$tested") ($test_cpu processor minutes, beside the next build)"
  tests_pid=""
}

# configures a tree (with the arguments the configure script takes) and builds it, at the
# lowest priority; the tree's folder goes into a file
configure_and_build() {
  local name="$1" dir; shift
  dir="$(nice -n 19 bash "$root/scripts/configure.sh" "$@")" || return 1
  echo "$dir" > "$work/$name.dir"
  nice -n 19 cmake --build "$dir"
}

run_tree() {
  local name="$1" dir; shift
  # (in a subshell of its own: the tests running beside it are not its children)
  if ! ( timed "$work/$name.build" configure_and_build "$name" "$@" ); then
    status=1
    echo "run-tests: $name tree did not configure or build" | tee -a "$work/results" >&2
    return
  fi
  dir="$(cat "$work/$name.dir")"
  finish_tests
  # (the variables given to this call are in the tests' environment too)
  ( timed "$work/$name.test" "${with_display[@]}" ctest --test-dir "$dir" --output-on-failure --timeout 600 -j2 \
      > "$work/$name.log" 2>&1 ) &
  tests_pid=$! tests_name=$name tests_dir=$dir
}

started=$SECONDS
run_tree main

# (in the order that leaves the shortest tests for last, where nothing runs beside them;
# the Windows tests compare with the main tree's renders)
WINEPREFIX="$windows_dir/wine" run_tree windows --windows

ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:detect_stack_use_after_return=1$symbolize" \
LSAN_OPTIONS="suppressions=$suppressions/leaks.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions/undefined.supp$symbolize" \
  run_tree address-sanitizer --address-sanitizer

TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/threads.supp$symbolize" \
  run_tree thread-sanitizer --thread-sanitizer

RTSAN_OPTIONS="halt_on_error=true$symbolize${RTSAN_OPTIONS:+:$RTSAN_OPTIONS}" \
  run_tree real-time-sanitizer --realtime-sanitizer
finish_tests

# (`times`: this shell's and its children's user and system time, as "XmY.Zs")
times > "$work/times"
all_cpu=$(awk '{ for (i = 1; i <= 2; i++) { split($i, part, "m"); total += part[1] * 60 + part[2] } }
               END { printf "%d", total / 60 }' "$work/times")
# (what the failed tests said, and the outcome of every tree, once more at the end, where
# a log's tail shows them)
cat "$work/failed-output" "$work/results"
echo "run-tests: all trees in $(minutes $((SECONDS - started))), $all_cpu processor minutes"
exit $status
