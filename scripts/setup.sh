#!/usr/bin/env bash
# Installs every Debian package the build, the tools and the tests need.
# Safe to run any number of times: it only installs what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git patch
  juce-modules-source juce-tools
  libfftw3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libflac-dev libvorbis-dev libogg-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxtst-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
  xvfb xauth xdotool
  # the builds with the real-time, address, undefined-behaviour and thread sanitizers, their
  # symbolizer for readable reports, the fuzzing engine and the linker they link with
  clang-22 libclang-rt-22-dev llvm-22 libfuzzer-22-dev lld-22
  # LV2: the standard tools and library the tests check the bundle with
  lilv-utils lv2-dev liblilv-dev sordi
  # the standalone's JACK support (headers only: the library is loaded at run time) and the
  # JACK server and tools its test runs with the dummy driver
  libjack-jackd2-dev jackd2
  # the Debian package and its checks, with the desktop entry's and the AppStream data's
  dpkg-dev lintian file desktop-file-utils appstream
  # the Windows tree: the cross compilers and zlib for them, GoogleTest's sources, Wine to
  # run the tests and NSIS to make the installer (libpng and libjpeg are cross-built from
  # Debian's own sources by scripts/build-windows-deps.sh)
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine wine64 nsis
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
