#!/usr/bin/env bash
# Builds the tree with the thread sanitizer (build-tsan/) and runs the tests where threads
# meet there; any data race ends its test with a report. Not yet part of the test command:
# the races it reports are being mended.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
thread_dir="$(bash "$root/scripts/configure.sh" --thread-sanitizer)"
with_display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  with_display=(xvfb-run -a -s "-screen 0 1440x1440x24 -dpi 96")
fi
symbolizer=/usr/lib/llvm-22/bin/llvm-symbolizer
symbolize=""
[ -x "$symbolizer" ] && symbolize=":external_symbolizer_path=$symbolizer"
cmake --build "$thread_dir"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/threads.supp$symbolize"
"${with_display[@]}" ctest --test-dir "$thread_dir" --output-on-failure --timeout 600 -j2 "$@"
