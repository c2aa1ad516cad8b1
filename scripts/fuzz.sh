#!/usr/bin/env bash
# Runs the fuzz targets for longer than the tests do, as the same tests, keeping what each
# finds in the build's corpus so that the next run starts from there:
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [NAME_PATTERN]   (default 600 s, every target)
# A crash leaves its input beside the corpus (build-asan/tests/fuzz/TARGET-crash-*);
# replay it with build-asan/tests/fuzz/TARGET FILE, and add it as a regression case.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
pattern="${2:-.}"
build_dir="$(bash "$root/scripts/configure.sh" --address-sanitizer)"
cmake --build "$build_dir"

symbolizer=/usr/lib/llvm-22/bin/llvm-symbolizer
symbolize=""
[ -x "$symbolizer" ] && symbolize=":external_symbolizer_path=$symbolizer"
export DAZEDUV_FUZZ_SECONDS="$seconds"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1$symbolize"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/undefined.supp$symbolize"
ctest --test-dir "$build_dir" -L fuzz -R "$pattern" --output-on-failure --timeout $((seconds + 600)) -j2
