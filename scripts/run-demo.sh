#!/usr/bin/env bash
# The main job: build Dazeduv, install the VST3 bundle where Linux hosts look for it
# (~/.vst3/Dazeduv.vst3), then load that installed bundle in the host tool and render
# the built-in demo signal through it. Extra arguments go to the host tool.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(bash "$root/scripts/configure.sh")"

cmake --build "$build_dir" --target Dazeduv_VST3 dazeduv-host

bundle="$build_dir/plugin/Dazeduv_artefacts/Release/VST3/Dazeduv.vst3"
install_dir="$HOME/.vst3"
mkdir -p "$install_dir"
staging="$(mktemp -d "$install_dir/.Dazeduv.XXXXXX")"
cp -R "$bundle" "$staging/"
rm -rf "$install_dir/Dazeduv.vst3"
mv "$staging/Dazeduv.vst3" "$install_dir/Dazeduv.vst3"
rmdir "$staging"
echo "installed $install_dir/Dazeduv.vst3"

out_dir="$root/out"
mkdir -p "$out_dir"
"$build_dir/tools/dazeduv-host" --plugin "$install_dir/Dazeduv.vst3" \
    --output "$out_dir/demo.wav" --dry "$out_dir/demo-dry.wav" "$@"
