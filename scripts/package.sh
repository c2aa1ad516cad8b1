#!/usr/bin/env bash
# Builds the Debian package of Dazeduv: out/dazeduv_<version>_amd64.deb, holding
#   /usr/lib/vst3/Dazeduv.vst3, /usr/lib/lv2/Dazeduv.lv2, /usr/bin/dazeduv (the standalone
#   application, with a desktop entry and icon) and /usr/bin/dazeduv-host.
# Honours BUILD_DIR like the other scripts, and OUT_DIR (default out/). Prints the package's path.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(bash "$root/scripts/configure.sh")"

# everything the package installs, whatever the tree has built before
cmake --build "$build_dir" --target dazeduv_package_contents >&2

staging="$build_dir/package"
rm -rf "$staging"
(cd "$build_dir" && cpack --config CPackConfig.cmake -B "$staging" >&2)

out_dir="${OUT_DIR:-$root/out}"
mkdir -p "$out_dir"
package="$(find "$staging" -maxdepth 1 -name 'dazeduv_*_amd64.deb' -print -quit)"
[ -n "$package" ] || { echo "package: cpack wrote no dazeduv_*_amd64.deb" >&2; exit 1; }
cp "$package" "$out_dir/"
echo "$out_dir/$(basename "$package")"
