#!/usr/bin/env bash
# Builds the static libpng, libjpeg and benchmark library the Windows cross-build links
# against.
#
# Debian's JUCE uses the system's libpng and libjpeg instead of its bundled copies, and
# the benchmarks use the system's benchmark library; Debian ships none of them for
# MinGW-w64, so we cross-build them from Debian's own source packages (with Debian's
# patches, security fixes included) for x86_64-w64-mingw32 and install them into a
# per-machine cache:
#
#   ${XDG_CACHE_HOME:-$HOME/.cache}/dazeduv/windows-deps/<key>/
#
# where the key names the three source versions, the compiler's version and this recipe's
# revision, so any change to one of them builds a new prefix beside the old ones. The
# prefix's path is the only line on stdout; everything else goes to stderr. libpng and
# libjpeg come with pkg-config files, the benchmark library with its CMake package
# (lib/cmake/benchmark), which a cross build finds once the prefix is in its
# CMAKE_FIND_ROOT_PATH, as scripts/windows-toolchain.cmake has it.
#
# Safe to run any number of times: once a prefix is complete (its headers, static
# libraries, pkg-config and CMake package files are there, and its stamp, written last,
# too) a run only checks that and prints it. Concurrent runs wait for each other.
#
# The sources come through a private apt configuration made from the machine's own apt
# sources (each "deb" entry turned into a "deb-src" one), with its own lists and cache
# under the cache folder: the machine's apt state is not touched. apt checks the archive's
# signatures and the hashes of every file it fetches; unauthenticated sources are refused.
# The source versions are read from the private lists as the last refresh left them (a
# source package the script has come to need since then is looked up in them as they are):
#
#   --refresh   fetch the archive's source lists again first (to pick up new Debian
#               revisions, such as security fixes)
#
# Environment: DAZEDUV_WINDOWS_DEPS_CACHE overrides the cache folder and
# DAZEDUV_WINDOWS_DEPS_JOBS the number of parallel compile jobs (the number of cores by
# default).
set -euo pipefail

# stdout carries the prefix alone: everything the tools print goes to stderr
exec 3>&1 1>&2

# Bump when the build below changes in a way that makes old prefixes wrong.
readonly recipe=2

readonly host=x86_64-w64-mingw32
readonly cc=${host}-gcc-posix
readonly cxx=${host}-g++-posix
readonly sysroot=/usr/${host}
readonly png_source=libpng1.6
readonly jpeg_source=libjpeg-turbo
readonly benchmark_source=benchmark
readonly sources=("$png_source" "$jpeg_source" "$benchmark_source")
# beside the project's toolchain file, with which the check finds the benchmark library
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
readonly script_dir

log() { printf 'build-windows-deps: %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

refresh=0
for arg in "$@"; do
  case "$arg" in
    --refresh) refresh=1 ;;
    -h | --help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0" >&3; exit 0 ;;
    *) die "unknown argument '$arg' (see --help)" ;;
  esac
done

# --- what the build needs -------------------------------------------------------------

missing=()
need() { command -v "$1" >/dev/null 2>&1 || missing+=("$1 ($2)"); }
need apt-get apt
need dpkg-source dpkg-dev
need cmake cmake
need make make
need flock util-linux
need "$cc" gcc-mingw-w64-x86-64-posix
need "$cxx" g++-mingw-w64-x86-64-posix
need "${host}-ar" binutils-mingw-w64-x86-64
need pkg-config pkg-config
[ -f "$sysroot/lib/libz.a" ] && [ -f "$sysroot/include/zlib.h" ] \
  || missing+=("MinGW zlib (libz-mingw-w64-dev)")
[ ${#missing[@]} -eq 0 ] || die "missing: ${missing[*]}; scripts/setup.sh installs them"

jobs=${DAZEDUV_WINDOWS_DEPS_JOBS:-$(nproc)}

cache_root=${DAZEDUV_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dazeduv/windows-deps}
mkdir -p "$cache_root"
cache_root=$(cd "$cache_root" && pwd -P)

exec 9>"$cache_root/.lock"
flock 9

# --- the private apt configuration ----------------------------------------------------

apt_dir=$cache_root/apt
apt_conf=$apt_dir/apt.conf
versions_file=$apt_dir/source-versions
sources_dir=$cache_root/sources

# Each "deb" line of a one-line-style list becomes a "deb-src" line with the same options
# and suite; existing "deb-src" lines would only repeat those. "trusted=yes" goes: these
# sources are always checked.
one_line_to_src() {
  sed -n -E \
    -e 's/^[[:space:]]*deb[[:space:]]+/deb-src /' \
    -e 't keep' -e 'd' \
    -e ':keep' \
    -e 's/([[[:space:]])trusted=[^][:space:]]*/\1/g' \
    -e 's/\[[[:space:]]*\]//' \
    -e 'p' "$1"
}

# Each deb822 stanza with a "deb" type becomes a "deb-src" one (other fields, a Signed-By
# with an inline key included, are kept as they are); a "Trusted" field goes.
deb822_to_src() {
  awk '
    function flush() { if (n && has_deb) for (i = 1; i <= n; i++) print lines[i]; if (n && has_deb) print ""; n = 0; has_deb = 0; skipping = 0 }
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    /^[[:space:]]/ { if (!skipping) lines[++n] = $0; next }
    {
      skipping = 0
      field = tolower($0); sub(/:.*/, "", field)
      if (field == "types") {
        if ($0 ~ /[:[:space:]]deb([[:space:]]|$)/) has_deb = 1
        lines[++n] = "Types: deb-src"
        next
      }
      if (field == "trusted") { skipping = 1; next }
      lines[++n] = $0
    }
    END { flush() }
  ' "$1"
}

write_apt_config() {
  local source_list source_parts f
  eval "$(apt-config shell source_list Dir::Etc::sourcelist/f source_parts Dir::Etc::sourceparts/d)"
  rm -rf "$apt_dir/sources.list.d"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
  : >"$apt_dir/sources.list"
  [ ! -f "$source_list" ] || one_line_to_src "$source_list" >>"$apt_dir/sources.list"
  if [ -d "$source_parts" ]; then
    for f in "$source_parts"/*.list; do
      [ ! -f "$f" ] || one_line_to_src "$f" >>"$apt_dir/sources.list"
    done
    for f in "$source_parts"/*.sources; do
      [ ! -f "$f" ] || deb822_to_src "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    done
  fi
  sort -u -o "$apt_dir/sources.list" "$apt_dir/sources.list"
  if ! grep -q . "$apt_dir/sources.list" && ! grep -qs '^Types: deb-src' "$apt_dir"/sources.list.d/*.sources; then
    die "found no 'deb' entry in $source_list or $source_parts to fetch sources from"
  fi

  # Read after the machine's own configuration (apt-get -c), so it wins. The hooks that
  # the machine runs after its own updates are not ours to trigger.
  {
    echo '#clear APT::Update::Pre-Invoke;'
    echo '#clear APT::Update::Post-Invoke;'
    echo '#clear APT::Update::Post-Invoke-Success;'
    echo "Dir::Etc::sourcelist \"$apt_dir/sources.list\";"
    echo "Dir::Etc::sourceparts \"$apt_dir/sources.list.d\";"
    echo "Dir::State::Lists \"$apt_dir/lists\";"
    echo "Dir::Cache \"$apt_dir/cache\";"
    echo "Dir::Cache::srcpkgcache \"\";"
    echo "Dir::Cache::pkgcache \"\";"
    echo 'Acquire::AllowInsecureRepositories "false";'
    echo 'Acquire::AllowWeakRepositories "false";'
    echo 'Acquire::AllowDowngradeToInsecureRepositories "false";'
    echo 'APT::Get::AllowUnauthenticated "false";'
    echo 'Acquire::Retries "3";'
    # Our folders are not readable by apt's unprivileged download user: say so, rather
    # than have apt warn about it on every fetch.
    [ "$(id -u)" -ne 0 ] || echo 'APT::Sandbox::User "root";'
  } >"$apt_conf"
}

# The versions of a source package the private lists know, newest first.
source_versions() {
  local vs i j t
  mapfile -t vs < <(apt-cache -c "$apt_conf" showsrc "$1" 2>/dev/null \
    | awk -v p="$1" '/^Package: / { cur = $2 } /^Version: / && cur == p { print $2 }' | sort -u)
  for ((i = 0; i < ${#vs[@]}; i++)); do
    for ((j = i + 1; j < ${#vs[@]}; j++)); do
      if dpkg --compare-versions "${vs[j]}" gt "${vs[i]}"; then t=${vs[i]}; vs[i]=${vs[j]}; vs[j]=$t; fi
    done
  done
  [ ${#vs[@]} -eq 0 ] || printf '%s\n' "${vs[@]}"
}

# Downloads (or finds already downloaded) one version of a source package into its own
# folder. apt verifies every file against the signed lists, and keeps files it already has
# only if they still match.
fetch_source() {
  local dir=$sources_dir/$1_${2#*:} out rc=0
  mkdir -p "$dir"
  out=$(cd "$dir" && apt-get -c "$apt_conf" -q source --download-only "$1=$2" 2>&1) || rc=$?
  # apt's pointer to the packaging's repository is of no use here
  printf '%s\n' "$out" | grep -v -e '^NOTICE: ' -e '^Please use:' -e '^git clone ' -e '^https://' -e '^to retrieve the latest' >&2 || true
  [ "$rc" -eq 0 ] && [ -f "$dir/$1_${2#*:}.dsc" ] || { rm -rf "$dir"; return 1; }
}

# The newest version of a source package that the archive can hand over. A mirror may
# list a new revision before it serves its files (or not serve a suite's sources at all):
# then the next one down is used, and said so loudly, rather than no build at all.
fetchable_source_version() {
  local v tried=()
  while read -r v; do
    [ -n "$v" ] || continue
    if fetch_source "$1" "$v"; then
      [ ${#tried[@]} -eq 0 ] || log "WARNING: using $1 $v: the newer ${tried[*]} is listed but could not be fetched"
      printf '%s\n' "$v"
      return 0
    fi
    tried+=("$v")
  done < <(source_versions "$1")
  [ ${#tried[@]} -gt 0 ] || die "no source package '$1' in the lists from $apt_dir/sources.list{,.d}; are the machine's apt sources Debian 12's?"
  die "could not fetch any version of $1 (tried ${tried[*]}); see apt's messages above"
}

# The version of a source package that the versions file names (nothing if none).
saved_version() {
  [ ! -f "$versions_file" ] || awk -v p="$1" '$1 == p { print $2 }' "$versions_file"
}

# Writes the versions file, whole once every version is known: "all" picks every one
# from the lists, "missing" only those the file does not name yet.
pick_versions() {
  local s v picked=""
  for s in "${sources[@]}"; do
    v=""
    [ "$1" = all ] || v=$(saved_version "$s")
    [ -n "$v" ] || v=$(fetchable_source_version "$s")
    picked+="$s $v"$'\n'
  done
  printf '%s' "$picked" >"$versions_file"
}

refreshed=0
refresh_lists() {
  log "fetching the archive's source lists (private apt state in $apt_dir)"
  write_apt_config
  # Any list that fails to come is an error: with an old or missing list, the build could
  # quietly fall back to sources older than the archive's.
  apt-get -c "$apt_conf" -q --error-on=any update \
    || die "could not fetch the archive's source lists (see apt's messages above)"
  pick_versions all
  # sources of other versions are of no more use
  local s v keep=()
  for s in "${sources[@]}"; do
    v=$(saved_version "$s")
    keep+=(! -name "${s}_${v#*:}")
  done
  find "$sources_dir" -mindepth 1 -maxdepth 1 -type d "${keep[@]}" -exec rm -rf {} +
  refreshed=1
}

if [ "$refresh" -eq 1 ] || [ ! -s "$versions_file" ] || [ ! -f "$apt_conf" ]; then
  refresh_lists
else
  # A source package this script has come to need since the last refresh is looked up in
  # the lists as that refresh left them: the others' versions stay as they are.
  for s in "${sources[@]}"; do
    if [ -z "$(saved_version "$s")" ]; then pick_versions missing; break; fi
  done
fi

# --- the prefix and its key -----------------------------------------------------------

compiler_version=$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix 2>/dev/null || true)
[ -n "$compiler_version" ] || compiler_version=$("$cc" -dumpfullversion)

png_version=""
jpeg_version=""
benchmark_version=""
prefix=""
settle_prefix() {
  png_version=$(saved_version "$png_source")
  jpeg_version=$(saved_version "$jpeg_source")
  benchmark_version=$(saved_version "$benchmark_source")
  [ -n "$png_version" ] && [ -n "$jpeg_version" ] && [ -n "$benchmark_version" ] \
    || die "$versions_file is damaged; run with --refresh"
  # Epochs are dropped, as in Debian's own file names: a colon has no place in a path
  # that ends up in search-path lists.
  local key="png-${png_version#*:}_jpeg-${jpeg_version#*:}_benchmark-${benchmark_version#*:}"
  key+="_gcc-${compiler_version#*:}_r${recipe}"
  prefix=$cache_root/$key
}
settle_prefix

readonly required_files=(
  include/png.h include/pngconf.h include/pnglibconf.h include/libpng16/png.h
  include/jpeglib.h include/jconfig.h include/jmorecfg.h include/jerror.h include/jpegint.h
  lib/libpng16.a lib/libpng.a lib/libjpeg.a
  lib/pkgconfig/libpng16.pc lib/pkgconfig/libpng.pc lib/pkgconfig/libjpeg.pc
  include/benchmark/benchmark.h include/benchmark/export.h
  lib/libbenchmark.a lib/libbenchmark_main.a
  lib/cmake/benchmark/benchmarkConfig.cmake lib/cmake/benchmark/benchmarkConfigVersion.cmake
  lib/cmake/benchmark/benchmarkTargets.cmake lib/cmake/benchmark/benchmarkTargets-release.cmake
  .stamp
)
prefix_complete() {
  local f
  for f in "${required_files[@]}"; do [ -f "$prefix/$f" ] || return 1; done
}

if prefix_complete; then
  log "up to date: $prefix"
  echo "$prefix" >&3
  exit 0
fi

# --- fetch ----------------------------------------------------------------------------

work=$(mktemp -d "${TMPDIR:-/tmp}/dazeduv-windows-deps.XXXXXX")
wine_prefix=$work/wine
cleanup() {
  if [ -d "$wine_prefix" ] && command -v wineserver >/dev/null 2>&1; then
    WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null 3>&- 9>&- || true
  fi
  rm -rf "$work" ${stage:+"$stage"} ${old_prefix:+"$old_prefix"}
}
trap cleanup EXIT

# A refresh in this run has just fetched and checked the sources. Otherwise apt checks
# the ones kept from an earlier run again (fetching any that have gone or changed), and if
# the archive no longer has them, the lists are refreshed.
if [ "$refreshed" -eq 0 ] \
  && ! { fetch_source "$png_source" "$png_version" && fetch_source "$jpeg_source" "$jpeg_version" \
           && fetch_source "$benchmark_source" "$benchmark_version"; }; then
  log "the saved lists name sources the archive no longer has: refreshing them"
  refresh_lists
  settle_prefix
  if prefix_complete; then
    log "up to date: $prefix"
    echo "$prefix" >&3
    exit 0
  fi
fi

# apt has checked each file against the signed lists; dpkg-source checks the archives
# against the .dsc again while it unpacks and applies Debian's patches. (It cannot check
# the .dsc's own signature without the developers' keyring, which the chain above makes
# unnecessary, so it only warns about that: its messages are shown when it fails.)
unpack() {
  local dsc=$sources_dir/$1_${2#*:}/$1_${2#*:}.dsc
  dpkg-source --require-strong-checksums -x "$dsc" "$work/$1" >"$work/unpack-$1.log" 2>&1 \
    || { cat "$work/unpack-$1.log"; die "unpacking $dsc failed"; }
}
unpack "$png_source" "$png_version"
unpack "$jpeg_source" "$jpeg_version"
unpack "$benchmark_source" "$benchmark_version"

# --- build ----------------------------------------------------------------------------

log "building $png_source $png_version, $jpeg_source $jpeg_version and $benchmark_source $benchmark_version" \
  "with $cc $compiler_version into $prefix"
# The benchmarks are built for both systems from one source, against the build machine's
# libbenchmark-dev here and this build there: say so when the two part.
linux_benchmark=$(dpkg-query -W -f='${source:Version}' libbenchmark-dev 2>/dev/null || true)
if [ -n "$linux_benchmark" ] && [ "$linux_benchmark" != "$benchmark_version" ]; then
  log "WARNING: the build machine's libbenchmark-dev is $benchmark_source $linux_benchmark, not $benchmark_version;" \
    "upgrade it, or run with --refresh"
fi
# the library's own version, as its package files give it (Debian's patches keep its
# build from reading it from git)
benchmark_release=${benchmark_version#*:}
benchmark_release=${benchmark_release%%[!0-9.]*}
cd "$work"
# Installed into a staging folder (on the cache's file system) and moved into place whole,
# so that a build using the prefix never sees it half replaced.
stage=$(mktemp -d "$cache_root/.stage.XXXXXX")
staged=$stage$prefix

cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER ${host}-windres)
set(CMAKE_AR ${host}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${host}-ranlib CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH $sysroot)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

common_cmake_args=(
  -G "Unix Makefiles"
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake"
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
  # typed, or CMake would make them absolute against the current folder
  -DCMAKE_INSTALL_LIBDIR:PATH=lib
  -DCMAKE_INSTALL_INCLUDEDIR:PATH=include
  -Wno-dev
)

# SIMD stays off: it needs nasm, and the build must not depend on whether nasm happens to
# be installed (the key would not tell the two builds apart). The plug-in decodes a few
# small images, where it makes no difference.
cmake -S "$work/$jpeg_source" -B "$work/build-jpeg" "${common_cmake_args[@]}" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
  -DWITH_JAVA=OFF -DWITH_12BIT=OFF >"$work/jpeg-configure.log" \
  || { cat "$work/jpeg-configure.log"; die "configuring $jpeg_source failed"; }
# Installing wants its command-line tools built too; they are not kept.
cmake --build "$work/build-jpeg" --parallel "$jobs" >"$work/jpeg-build.log" 2>&1 \
  || { tail -n 50 "$work/jpeg-build.log"; die "building $jpeg_source failed"; }
DESTDIR=$stage cmake --install "$work/build-jpeg" >/dev/null
# JUCE's loader includes the library's internal header too.
install -m 644 "$work/$jpeg_source/jpegint.h" "$staged/include/"

# zlib is named by its file: given -lz, the MinGW linker would take the DLL's import
# library over the static one.
cmake -S "$work/$png_source" -B "$work/build-png" "${common_cmake_args[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
  -DZLIB_LIBRARY="$sysroot/lib/libz.a" -DZLIB_INCLUDE_DIR="$sysroot/include" \
  >"$work/png-configure.log" \
  || { cat "$work/png-configure.log"; die "configuring $png_source failed"; }
cmake --build "$work/build-png" --parallel "$jobs" >"$work/png-build.log" 2>&1 \
  || { tail -n 50 "$work/png-build.log"; die "building $png_source failed"; }
DESTDIR=$stage cmake --install "$work/build-png" >/dev/null

# Static and without its tests (which want GoogleTest). LTO stays off, unlike Debian's
# shared build: a static library of LTO objects could only be linked by this very GCC,
# and makes every link of it a slow one. -Werror stays off, as in Debian's build: a
# warning only MinGW's headers bring must not stop it.
cmake -S "$work/$benchmark_source" -B "$work/build-benchmark" "${common_cmake_args[@]}" \
  -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
  -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF \
  -DGIT_VERSION="$benchmark_release" >"$work/benchmark-configure.log" 2>&1 \
  || { cat "$work/benchmark-configure.log"; die "configuring $benchmark_source failed"; }
cmake --build "$work/build-benchmark" --parallel "$jobs" >"$work/benchmark-build.log" 2>&1 \
  || { tail -n 50 "$work/benchmark-build.log"; die "building $benchmark_source failed"; }
DESTDIR=$stage cmake --install "$work/build-benchmark" >/dev/null
# Its pkg-config file is a shared build's: without the static build's define, the headers
# declare every function as imported from a DLL, and shlwapi is not named. Its CMake
# package has both, and is the way in.
rm -f "$staged/lib/pkgconfig/benchmark.pc"

# Windows programs, shell scripts for this machine and manual pages: none of them is
# of use to the cross-build.
rm -rf "${staged:?}/bin" "${staged:?}/share"

if [ -e "$prefix" ]; then
  old_prefix=$(mktemp -d "$cache_root/.old.XXXXXX")
  mv "$prefix" "$old_prefix/"
fi
mv "$staged" "$prefix"

# --- check ----------------------------------------------------------------------------

# Round trips through both libraries in memory, their error paths included (libpng and
# libjpeg leave a failing call by longjmp), built as the plug-in will be: C++, statically
# linked, <windows.h> first and libjpeg's internals visible, as JUCE's loader has them.
cat >"$work/check.cpp" <<'EOF'
#include <windows.h>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <png.h>
#define JPEG_INTERNALS
#include <jpeglib.h>

static int failures = 0;
#define CHECK(c) do { if (! (c)) { std::fprintf (stderr, "check failed, line %d: %s\n", __LINE__, #c); ++failures; } } while (0)

constexpr int W = 37, H = 23;   // odd sizes, so that no row or block lines up by chance
// a smooth gradient, different in each channel, which JPEG keeps close
static unsigned char pixel (int x, int y, int c) { return (unsigned char) (x * 3 + y * 2 + c * 50); }

struct Reader { const std::vector<unsigned char>* data; size_t pos; };
static void pngWrite (png_structp p, png_bytep d, png_size_t n)
{
    auto* out = (std::vector<unsigned char>*) png_get_io_ptr (p);
    out->insert (out->end(), d, d + n);
}
static void pngFlush (png_structp) {}
static void pngRead (png_structp p, png_bytep d, png_size_t n)
{
    auto* r = (Reader*) png_get_io_ptr (p);
    if (r->pos + n > r->data->size()) png_error (p, "read past the end");
    std::memcpy (d, r->data->data() + r->pos, n);
    r->pos += n;
}
static void pngQuiet (png_structp, png_const_charp) {}

static std::vector<unsigned char> writePng()
{
    std::vector<unsigned char> out;
    png_structp p = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct (p);
    std::vector<unsigned char> row (W * 4);
    if (setjmp (png_jmpbuf (p))) { CHECK (! "png write failed"); png_destroy_write_struct (&p, &info); return {}; }
    png_set_write_fn (p, &out, pngWrite, pngFlush);
    png_set_IHDR (p, info, W, H, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (p, info);
    for (int y = 0; y < H; ++y)
    {
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 4; ++c) row[x * 4 + c] = pixel (x, y, c);
        png_write_row (p, row.data());
    }
    png_write_end (p, info);
    png_destroy_write_struct (&p, &info);
    return out;
}

// Returns the number of mismatching bytes, or -1 if libpng reported an error.
static int readPng (const std::vector<unsigned char>& data)
{
    Reader r { &data, 0 };
    png_structp p = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, pngQuiet, pngQuiet);
    png_infop info = png_create_info_struct (p);
    std::vector<unsigned char> pixels (W * H * 4);
    std::vector<png_bytep> rows (H);
    for (int y = 0; y < H; ++y) rows[y] = pixels.data() + y * W * 4;
    if (setjmp (png_jmpbuf (p))) { png_destroy_read_struct (&p, &info, nullptr); return -1; }
    png_set_read_fn (p, &r, pngRead);
    png_read_info (p, info);
    CHECK (png_get_image_width (p, info) == W && png_get_image_height (p, info) == H);
    png_read_image (p, rows.data());
    png_read_end (p, nullptr);
    png_destroy_read_struct (&p, &info, nullptr);
    int bad = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 4; ++c) bad += pixels[(y * W + x) * 4 + c] != pixel (x, y, c);
    return bad;
}

struct JpegError { jpeg_error_mgr mgr; std::jmp_buf jump; };
static void jpegFail (j_common_ptr c) { std::longjmp (((JpegError*) c->err)->jump, 1); }
static void jpegQuiet (j_common_ptr) {}

static std::vector<unsigned char> writeJpeg()
{
    jpeg_compress_struct c;
    JpegError err;
    c.err = jpeg_std_error (&err.mgr);
    err.mgr.error_exit = jpegFail;
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    if (setjmp (err.jump)) { CHECK (! "jpeg write failed"); jpeg_destroy_compress (&c); return {}; }
    jpeg_create_compress (&c);
    jpeg_mem_dest (&c, &mem, &size);
    c.image_width = W;
    c.image_height = H;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults (&c);
    jpeg_set_quality (&c, 95, TRUE);
    jpeg_start_compress (&c, TRUE);
    std::vector<unsigned char> row (W * 3);
    while (c.next_scanline < c.image_height)
    {
        for (int x = 0; x < W; ++x)
            for (int ch = 0; ch < 3; ++ch) row[x * 3 + ch] = pixel (x, (int) c.next_scanline, ch);
        JSAMPROW r = row.data();
        jpeg_write_scanlines (&c, &r, 1);
    }
    jpeg_finish_compress (&c);
    jpeg_destroy_compress (&c);
    std::vector<unsigned char> out (mem, mem + size);
    std::free (mem);
    return out;
}

// Returns the largest difference from the original in any sample, or -1 on a reported error.
static int readJpeg (const std::vector<unsigned char>& data)
{
    jpeg_decompress_struct d;
    JpegError err;
    d.err = jpeg_std_error (&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.output_message = jpegQuiet;
    if (setjmp (err.jump)) { jpeg_destroy_decompress (&d); return -1; }
    jpeg_create_decompress (&d);
    jpeg_mem_src (&d, data.data(), (unsigned long) data.size());
    jpeg_read_header (&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress (&d);
    CHECK (d.output_width == W && d.output_height == H && d.output_components == 3);
    std::vector<unsigned char> row (d.output_width * 3);
    int worst = 0;
    while (d.output_scanline < d.output_height)
    {
        int y = (int) d.output_scanline;
        JSAMPROW r = row.data();
        jpeg_read_scanlines (&d, &r, 1);
        for (int x = 0; x < W; ++x)
            for (int ch = 0; ch < 3; ++ch) worst = std::max (worst, std::abs (row[x * 3 + ch] - pixel (x, y, ch)));
    }
    jpeg_finish_decompress (&d);
    jpeg_destroy_decompress (&d);
    return worst;
}

int main()
{
    // the library's and this program's idea of the type its callbacks return must agree
    static_assert (sizeof (boolean) == 1, "boolean is not Windows' unsigned char");

    auto png = writePng();
    CHECK (png.size() > 8 && png_sig_cmp (png.data(), 0, 8) == 0);
    CHECK (readPng (png) == 0);
    auto corrupt = png;
    corrupt[png.size() / 2] ^= 0x55;        // inside the image data: its checksum fails
    CHECK (readPng (corrupt) == -1);
    CHECK (readPng ({ png.begin(), png.begin() + (long) png.size() / 3 }) == -1);

    auto jpeg = writeJpeg();
    CHECK (jpeg.size() > 2 && jpeg[0] == 0xff && jpeg[1] == 0xd8);
    int worst = readJpeg (jpeg);
    CHECK (worst >= 0 && worst <= 8);       // lossy, but close on a smooth image at this quality
    CHECK (readJpeg ({ 0xff, 0xd8, 0xff, 0x00, 0x00 }) == -1);

    std::printf ("%s: png %zu bytes round-trips exactly; jpeg %zu bytes round-trips within %d; "
                 "corrupt inputs rejected\n", failures ? "FAILED" : "ok", png.size(), jpeg.size(), worst);
    return failures ? 1 : 0;
}
EOF

# pkg-config as a consumer would use it: the prefix first, then MinGW's own zlib.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$sysroot/lib/pkgconfig"
unset PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR
pkg-config --print-errors --exists libpng16 libjpeg || die "pkg-config cannot use the prefix's .pc files"
read -r -a check_flags <<<"$(pkg-config --cflags libpng16 libjpeg)"
read -r -a check_libs <<<"$(pkg-config --static --libs libpng16 libjpeg)"
"$cxx" -std=c++17 -O2 -Wall -Wextra "${check_flags[@]}" "$work/check.cpp" -o "$work/check.exe" \
  -static "${check_libs[@]}" \
  || die "the check program does not build against $prefix"

# The benchmark library as the project's benchmarks take it: its CMake package, which a
# cross build with the project's toolchain must find in this prefix (of this version)
# rather than the build machine's, and its main, linked statically.
mkdir "$work/bench-check"
cat >"$work/bench-check/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(bench_check CXX)
find_package(benchmark ${expected_version} EXACT REQUIRED)
if(NOT benchmark_DIR STREQUAL "${DAZEDUV_WINDOWS_DEPS}/lib/cmake/benchmark")
    message(FATAL_ERROR "benchmark was found in ${benchmark_DIR}, not in the prefix")
endif()
add_executable(bench-check bench-check.cpp)
target_link_libraries(bench-check PRIVATE benchmark::benchmark_main)
EOF
cat >"$work/bench-check/bench-check.cpp" <<'EOF'
#include <benchmark/benchmark.h>
#include <numeric>
#include <vector>

static void BM_Sum (benchmark::State& state)
{
    std::vector<long> v ((size_t) state.range (0));
    std::iota (v.begin(), v.end(), 1L);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (v.data());
        benchmark::DoNotOptimize (std::accumulate (v.begin(), v.end(), 0L));
    }
    state.SetItemsProcessed (state.iterations() * state.range (0));
}
BENCHMARK (BM_Sum)->Arg (64)->Arg (4096);
EOF
cmake -S "$work/bench-check" -B "$work/build-bench-check" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$script_dir/windows-toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DDAZEDUV_WINDOWS_DEPS="$prefix" -Dexpected_version="$benchmark_release" \
  >"$work/bench-check-configure.log" 2>&1 \
  || { cat "$work/bench-check-configure.log"; die "the benchmark check cannot use the prefix's CMake package"; }
cmake --build "$work/build-bench-check" >"$work/bench-check-build.log" 2>&1 \
  || { cat "$work/bench-check-build.log"; die "the benchmark check does not build against $prefix"; }
bench_check=$work/build-bench-check/bench-check.exe

# Only Windows' own DLLs (shlwapi is one the benchmark library may ask for).
for exe in "$work/check.exe" "$bench_check"; do
  mapfile -t dlls < <("${host}-objdump" -p "$exe" | awk '/DLL Name:/ { print $3 }')
  log "$(basename "$exe") imports ${dlls[*]}"
  if printf '%s\n' "${dlls[@]}" | grep -viE '^(KERNEL32|msvcrt|SHLWAPI)\.dll$|^api-ms-win-' >&2; then
    die "$(basename "$exe") depends on DLLs beyond the system's"
  fi
done

checked="built and linked statically"
if command -v wine >/dev/null 2>&1; then
  # A fresh private prefix (a few seconds to make, then deleted) so that nothing of the
  # user's own Wine set-up plays a part. Wine's server outlives the program: it must not
  # keep the lock or the caller's stdout open.
  in_wine() {
    WINEPREFIX=$wine_prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' \
      wine "$@" </dev/null 3>&- 9>&-
  }
  in_wine "$work/check.exe" 2>"$work/wine.log" \
    || { cat "$work/wine.log"; die "the check program failed under Wine"; }
  # a short run: each benchmark must report its iterations
  in_wine "$bench_check" --benchmark_min_time=0.05 --benchmark_color=false \
    >"$work/bench-check.out" 2>"$work/wine-bench.log" \
    || { cat "$work/bench-check.out" "$work/wine-bench.log"; die "the benchmark check failed under Wine"; }
  cat "$work/bench-check.out"
  awk '$1 ~ /^BM_Sum\/(64|4096)$/ && $6 > 0 { n++ } END { exit n != 2 }' "$work/bench-check.out" \
    || { cat "$work/wine-bench.log"; die "the benchmark check ran but reported no result"; }
  WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null 3>&- 9>&- || true
  checked="$checked, ran under Wine"
else
  log "wine is missing: the check programs were built but not run"
fi

{
  echo "$png_source $png_version"
  echo "$jpeg_source $jpeg_version"
  echo "$benchmark_source $benchmark_version"
  echo "compiler $cc $compiler_version"
  echo "recipe $recipe"
  echo "check $checked"
} >"$prefix/.stamp"

log "done in ${SECONDS}s: $prefix"
echo "$prefix" >&3
