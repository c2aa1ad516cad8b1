#!/usr/bin/env bash
# Installs what is missing and configures a build tree; prints its folder.
#   scripts/configure.sh                       the main tree: GCC, Release (build/ unless BUILD_DIR says otherwise)
#   scripts/configure.sh --realtime-sanitizer  a second tree: clang 22 with the real-time sanitizer,
#                                              Release with line tables (the main tree's folder + "-rtsan")
#   scripts/configure.sh --address-sanitizer   clang 22 with the address and undefined-behaviour
#                                              sanitizers and the fuzz targets (folder + "-asan")
#   scripts/configure.sh --thread-sanitizer    clang 22 with the thread sanitizer (folder + "-tsan")
#   scripts/configure.sh --windows             64-bit Windows, cross-built with MinGW-w64 and tested
#                                              under Wine, Release (folder + "-windows")
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh" >&2

# (line tables are all the debug information a sanitizer's report needs: they give the
# function, file and line of every frame, though an inlined frame's function without its
# class, which suppressions must allow for)
sanitized_tree() {
  build_dir="$build_dir-$1"
  CC=clang-22 CXX=clang++-22 cmake -S "$root" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" \
    "-D$2=ON" >&2
}

case "${1:-}" in
  --realtime-sanitizer) sanitized_tree rtsan DAZEDUV_REALTIME_SANITIZER ;;
  --address-sanitizer)  sanitized_tree asan DAZEDUV_ADDRESS_SANITIZER ;;
  --thread-sanitizer)   sanitized_tree tsan DAZEDUV_THREAD_SANITIZER ;;
  --windows)
    build_dir="$build_dir-windows"
    windows_deps="$(bash "$root/scripts/build-windows-deps.sh")"
    # the framework's CMake package is the build machine's: named, since a cross build
    # looks for packages in the Windows prefix only
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/scripts/windows-toolchain.cmake" \
      -DDAZEDUV_WINDOWS_DEPS="$windows_deps" \
      -DDAZEDUV_LINUX_TREE="${build_dir%-windows}" \
      -DJUCE_DIR="$(dirname "$(dpkg -L juce-modules-source | grep -m1 '/JUCEConfig.cmake$')")" >&2 ;;
  "") cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2 ;;
  *) echo "unknown option: $1" >&2; exit 2 ;;
esac

echo "$build_dir"
