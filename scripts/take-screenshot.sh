#!/usr/bin/env bash
# Takes the README's picture of the plug-in window: builds the VST3 bundle and the
# host tool, opens the bundle's editor in the host tool, plays the demo signal through
# it so the meters move, and saves the window as docs/screenshot.png (or the file
# given as the first argument). Without a display it runs under a virtual X server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(bash "$root/scripts/configure.sh")"

cmake --build "$build_dir" --target Dazeduv_VST3 dazeduv-host

output="${1:-$root/docs/screenshot.png}"
mkdir -p "$(dirname "$output")"
run=("$build_dir/tools/dazeduv-host"
     --plugin "$build_dir/plugin/Dazeduv_artefacts/Release/VST3/Dazeduv.vst3"
     --screenshot "$output" --seconds 3)
if [ -z "${DISPLAY:-}" ]; then
  run=(xvfb-run -a -s "-screen 0 1440x1440x24 -dpi 96" "${run[@]}")
fi
"${run[@]}"
