#!/usr/bin/env bash
# Installs what is missing and configures a build tree; prints its folder.
#   scripts/configure.sh                       the main tree: GCC, Release (build/ unless BUILD_DIR says otherwise)
#   scripts/configure.sh --realtime-sanitizer  a second tree: clang 22 with the real-time sanitizer,
#                                              Release with debug info (the main tree's folder + "-rtsan")
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh" >&2

if [ "${1:-}" = "--realtime-sanitizer" ]; then
  build_dir="$build_dir-rtsan"
  CC=clang-22 CXX=clang++-22 cmake -S "$root" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAZEDUV_REALTIME_SANITIZER=ON >&2
else
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
fi

echo "$build_dir"
