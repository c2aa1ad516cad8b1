#!/usr/bin/env bash
# Runs every fuzz target (or those named) for longer than the tests do, keeping what each
# finds in the build's corpus so that the next run starts from there:
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default 600 s, every target)
# Every target starts from every seed in the repository (each reads what it can).
# A crash leaves its input beside the corpus (build-asan/tests/fuzz/TARGET-crash-*);
# replay it with build-asan/tests/fuzz/TARGET FILE, and add it as a regression case.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
shift || true
build_dir="$(bash "$root/scripts/configure.sh" --address-sanitizer)"
cmake --build "$build_dir"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ctest --test-dir "$build_dir" -N -L fuzz | sed -n 's/.*dazeduv_fuzz\.\(dazeduv_fuzz_[a-z0-9_]*\)$/\1/p')
fi

symbolizer=/usr/lib/llvm-22/bin/llvm-symbolizer
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/undefined.supp"
[ -x "$symbolizer" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:external_symbolizer_path=$symbolizer"

status=0
for target in "${targets[@]}"; do
  echo "fuzz: $target for $seconds s"
  "$build_dir/tests/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build_dir/tests/fuzz/$target-" \
    $( [ -f "$root/tests/fuzz/dictionaries/$target.dict" ] && echo "-dict=$root/tests/fuzz/dictionaries/$target.dict" ) \
    "$build_dir/tests/fuzz/corpus/$target" "$root/tests/fuzz/seeds" "$root/plugin/resources/presets" || status=1
done
exit $status
