#!/usr/bin/env bash
# The main job: build Dazeduv, install the VST3 and LV2 bundles where Linux hosts look
# for them (~/.vst3/Dazeduv.vst3, ~/.lv2/Dazeduv.lv2, the factory presets as VST3
# preset files in ~/.vst3/presets/Vadorud/Dazeduv), then load the installed VST3 in
# the host tool and render the built-in demo signal through it. Extra arguments go to
# the host tool. Honours BUILD_DIR like the other scripts, and OUT_DIR (default out/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(bash "$root/scripts/configure.sh")"

cmake --build "$build_dir" --target Dazeduv_VST3 Dazeduv_LV2 dazeduv-host dazeduv_host_presets

# Replaces a bundle in a host's folder in one step, so a host never sees half of it.
install_bundle() {
  local bundle="$1" install_dir="$2" name
  name="$(basename "$bundle")"
  mkdir -p "$install_dir"
  local staging
  staging="$(mktemp -d "$install_dir/.Dazeduv.XXXXXX")"
  cp -R "$bundle" "$staging/"
  rm -rf "${install_dir:?}/$name"
  mv "$staging/$name" "$install_dir/$name"
  rmdir "$staging"
  echo "installed $install_dir/$name"
}

artefacts="$build_dir/plugin/Dazeduv_artefacts/Release"
install_bundle "$artefacts/VST3/Dazeduv.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Dazeduv.lv2" "$HOME/.lv2"
install_dir="$HOME/.vst3"

# The preset files go beside whatever presets the user's hosts saved there: each one is
# replaced in one step, nothing else is touched.
presets_dir="$HOME/.vst3/presets/Vadorud/Dazeduv"
mkdir -p "$presets_dir"
for preset in "$build_dir"/host-presets/vst3/*.vstpreset; do
  staged="$(mktemp "$presets_dir/.preset.XXXXXX")"
  cp "$preset" "$staged"
  chmod 644 "$staged"
  mv "$staged" "$presets_dir/$(basename "$preset")"
done
echo "installed the factory presets in $presets_dir"

out_dir="${OUT_DIR:-$root/out}"
mkdir -p "$out_dir"
"$build_dir/tools/dazeduv-host" --plugin "$install_dir/Dazeduv.vst3" \
    --output "$out_dir/demo.wav" --dry "$out_dir/demo-dry.wav" "$@"
