#!/usr/bin/env bash
# Makes the README's table of factory presets from the built plug-in: renders the demo
# signal through the VST3 bundle with each embedded preset, draws the render as a small
# picture (docs/presets/NAME.png) and writes the table, with each preset's purpose from
# tools/presetgen/factory-presets.txt and its level change on the demo signal, between
# the factory-presets markers in README.md.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(bash "$root/scripts/configure.sh")"

cmake --build "$build_dir" --target Dazeduv_VST3 dazeduv-host

host="$build_dir/tools/dazeduv-host"
bundle="$build_dir/plugin/Dazeduv_artefacts/Release/VST3/Dazeduv.vst3"
table="$root/tools/presetgen/factory-presets.txt"
pictures="$root/docs/presets"
readme="$root/README.md"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# a home of its own, so no user preset can stand in for a factory one
export HOME="$work/home"
mkdir -p "$HOME" "$pictures"

trim() { sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//'; }

# name and purpose, the default first
{
  printf 'Default Preset\tWhat every new instance starts with: half drive mixed in a quarter, chop, Thicken, a 2.5 s reverb and a touch of delay\n'
  grep -v '^#' "$table" | grep -v '^[[:space:]]*$' | tail -n +2 | while IFS= read -r row; do
    name="$(cut -d'|' -f2 <<< "$row" | trim)"
    purpose="$(awk -F'|' '{ print $NF }' <<< "$row" | trim)"
    printf '%s\t%s\n' "$name" "$purpose"
  done
} > "$work/presets.tsv"

{
  echo '| Preset | Purpose | Level change on the demo signal | The render |'
  echo '|---|---|---|---|'

  while IFS=$'\t' read -r name purpose; do
    slug="$(tr '[:upper:] ' '[:lower:]-' <<< "$name")"
    report="$("$host" --plugin "$bundle" --preset-name "$name" --output "$work/out.wav" \
                      --plot "$pictures/$slug.png" --plot-size 320x200)"

    # the change of the mean power of both channels, in dB
    change="$(awk '/^  (in|out) (left|right) / { p[$1] += 10 ^ ($4 / 10) }
                   END { printf "%+.1f dB", 10 * log(p["out"] / p["in"]) / log(10) }' <<< "$report")"
    echo "| $name | $purpose | $change | ![$name](docs/presets/$slug.png) |"
  done < "$work/presets.tsv"
} > "$work/table.md"

# splice the table in between the markers
awk -v tableFile="$work/table.md" '
  /<!-- factory-presets begin -->/ { print; while ((getline line < tableFile) > 0) print line; skipping = 1; next }
  /<!-- factory-presets end -->/ { skipping = 0 }
  ! skipping { print }' "$readme" > "$work/README.md"

if ! grep -q '<!-- factory-presets begin -->' "$readme"; then
  echo "README.md has no factory-presets markers" >&2
  exit 1
fi

mv "$work/README.md" "$readme"
echo "wrote the table of $(wc -l < "$work/presets.tsv") presets and their pictures in docs/presets"
