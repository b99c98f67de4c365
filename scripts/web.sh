#!/usr/bin/env bash
# Builds Velmora for the browser into build/web/ (index.html, velmora.js,
# velmora.wasm, velmora.data): see docs/web.md.
#
# 1. Installs the tools from Debian when missing (emscripten, meson,
#    fonttools, the Noto fonts, dpkg-dev for the sources).
# 2. Builds the C libraries the game links (SDL2, FreeType, HarfBuzz, FriBiDi,
#    libpng, libjpeg-turbo, zlib, pugixml) for wasm from Debian's source
#    packages, once, into a cache outside the clone keyed by the emscripten
#    version, each source version and this recipe ($VELMORA_WEB_CACHE, else
#    ~/.cache/velmora-web). A key with no finished cache is built afresh.
# 3. Subsets the fonts to the game's phrases and builds the game with the
#    `web` CMake preset.
#
#   scripts/web.sh            # libraries when missing, then the game
#   scripts/web.sh --libs     # only the libraries
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
only_libs=0
[ "${1:-}" = "--libs" ] && only_libs=1

# Bump when a library's recipe below changes: a new key builds a new cache.
recipe=2
libs=(zlib libpng1.6 libjpeg-turbo freetype harfbuzz fribidi libsdl2 pugixml)

say() { echo "web.sh: $*"; }
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# ---- tools
tools=(emscripten meson ninja-build cmake pkg-config dpkg-dev fonttools fonts-noto-core fonts-noto-cjk python3)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get update -q || true
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# Debian's emscripten runs its JavaScript tools with the system's node modules.
export NODE_PATH=/usr/share/nodejs

# ---- source entries: the archives the machine already installs from, as deb-src
ensure_deb_src() {
  if [ -n "$(apt-cache showsrc zlib 2>/dev/null | sed -n '/^Version/p')" ]; then return; fi
  local list=/etc/apt/sources.list.d/velmora-web-src.sources
  say "adding deb-src entries for the machine's archives ($list)"
  local tmp
  tmp=$(mktemp)
  # Every deb822 stanza of type deb, repeated as deb-src.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] && [ "$f" != "$list" ] || continue
    awk 'BEGIN{RS=""; ORS="\n\n"} /(^|\n)Types:[^\n]*deb([ \n]|$)/ {sub(/Types:[^\n]*/, "Types: deb-src"); print}' "$f" >>"$tmp"
  done
  # One-line entries.
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | while read -r line; do
      echo "$line" >>"$tmp.list"
    done
  fi
  [ -s "$tmp" ] && "${sudo_cmd[@]}" cp "$tmp" "$list"
  [ -s "$tmp.list" ] && "${sudo_cmd[@]}" cp "$tmp.list" /etc/apt/sources.list.d/velmora-web-src.list
  rm -f "$tmp" "$tmp.list"
  "${sudo_cmd[@]}" apt-get update -q
}
ensure_deb_src

# The newest version of a source package whose files the mirror still has:
# a security update may be listed before its files are reachable.
src_versions() { apt-cache showsrc "$1" | awk '/^Version:/ {print $2}' | sort -u -r -V; }

key_text="emscripten $(dpkg-query -W -f='${Version}' emscripten) recipe $recipe"
for l in "${libs[@]}"; do key_text+=" $l $(src_versions "$l" | head -1)"; done
key=$(echo "$key_text" | sha256sum | cut -c1-16)
cache_root=${VELMORA_WEB_CACHE:-$HOME/.cache/velmora-web}
cache=$cache_root/$key
prefix=$cache/prefix
jobs=$(nproc)

build_libs() {
  # A run cut short goes on where it stopped: each finished library leaves a stamp.
  local work=$cache/work
  mkdir -p "$work" "$prefix" "$cache/stamps"
  echo "$key_text" >"$cache/versions.txt"
  local start=$SECONDS
  cd "$work"
  for l in "${libs[@]}"; do
    [ -f "$work/$l.fetched" ] && continue
    local got=0
    for v in $(src_versions "$l"); do
      if apt-get source -q "$l=$v" >"$work/$l.fetch.log" 2>&1; then got=1; break; fi
    done
    [ $got = 1 ] || { cat "$work/$l.fetch.log"; say "cannot fetch the source of $l"; exit 1; }
    touch "$work/$l.fetched"
  done
  local src
  dir_of() { find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1" | head -1; }

  # meson's view of the emscripten toolchain
  cat >"$work/emscripten.cross" <<EOF
[binaries]
c = 'emcc'
cpp = 'em++'
ar = 'emar'
ranlib = 'emranlib'
pkgconfig = 'pkg-config'
[properties]
pkg_config_libdir = '$prefix/lib/pkgconfig'
needs_exe_wrapper = true
[host_machine]
system = 'emscripten'
cpu_family = 'wasm32'
cpu = 'wasm32'
endian = 'little'
EOF
  local cm=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
            -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
            -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node)
  cmake_lib() {  # dir, options...
    local d=$1
    shift
    emcmake cmake -S "$d" -B "$d/wasm" "${cm[@]}" "$@" >"$d.log" 2>&1 || { tail -40 "$d.log"; exit 1; }
    cmake --build "$d/wasm" -j "$jobs" >>"$d.log" 2>&1 || { tail -40 "$d.log"; exit 1; }
    cmake --install "$d/wasm" >>"$d.log" 2>&1 || { tail -40 "$d.log"; exit 1; }
  }
  meson_lib() {  # dir, options...
    local d=$1
    shift
    PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig meson setup "$d/wasm" "$d" --cross-file "$work/emscripten.cross" \
      --prefix "$prefix" --libdir lib --buildtype release --default-library static "$@" >"$d.log" 2>&1 ||
      { tail -40 "$d.log"; exit 1; }
    ninja -C "$d/wasm" -j "$jobs" install >>"$d.log" 2>&1 || { tail -40 "$d.log"; exit 1; }
  }

  step() {  # name: false when the library is already built
    [ -f "$cache/stamps/$1" ] && return 1
    say "$1"
  }
  done_step() { touch "$cache/stamps/$1"; }

  if step zlib; then
  src=$(dir_of 'zlib-*')
  (cd "$src" && CHOST= emconfigure ./configure --static --prefix="$prefix" >"$src.log" 2>&1 &&
     emmake make -j "$jobs" install >>"$src.log" 2>&1) || { tail -40 "$src.log"; exit 1; }
  done_step zlib; fi
  if step libpng; then
  cmake_lib "$(dir_of 'libpng1.6-*')" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  done_step libpng; fi
  if step libjpeg-turbo; then
  # CMake misreads type sizes from a wasm object; wasm32's are known.
  cmake_lib "$(dir_of 'libjpeg-turbo-*')" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=ON \
    -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
  done_step libjpeg-turbo; fi
  if step freetype; then
  cmake_lib "$(dir_of 'freetype-*')" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  done_step freetype; fi
  if step harfbuzz; then
  # Without threads: meson's thread dependency would make the whole game
  # a threaded one, which a page can run only with cross-origin isolation.
  sed -i "s/thread_dep = dependency('threads', required: false)/thread_dep = null_dep/" "$(dir_of 'harfbuzz-*')/meson.build"
  meson_lib "$(dir_of 'harfbuzz-*')" -Dfreetype=enabled -Dglib=disabled -Dgobject=disabled -Dcairo=disabled \
    -Dicu=disabled -Dgraphite2=disabled -Dchafa=disabled -Dtests=disabled -Ddocs=disabled \
    -Dintrospection=disabled -Dbenchmark=disabled
  done_step harfbuzz; fi
  if step fribidi; then
  meson_lib "$(dir_of 'fribidi-*')" -Ddocs=false
  done_step fribidi; fi
  if step SDL2; then
  cmake_lib "$(dir_of 'libsdl2-*')" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
  done_step SDL2; fi
  if step pugixml; then
  cmake_lib "$(dir_of 'pugixml-*')" -DPUGIXML_BUILD_TESTS=OFF
  done_step pugixml; fi

  # The header-only libraries come from the machine's own packages.
  mkdir -p "$prefix/include-hdr"
  ln -sfn /usr/include/nlohmann "$prefix/include-hdr/nlohmann"
  ln -sfn /usr/include/toml++ "$prefix/include-hdr/toml++"
  ln -sfn /usr/include/CLI "$prefix/include-hdr/CLI"

  echo $((SECONDS - start)) >"$cache/build-seconds"
  rm -rf "$work"
  touch "$cache/done"
  cd "$root"
  say "libraries built in $((SECONDS - start)) s into $cache"
}

if [ ! -f "$cache/done" ]; then
  say "building the libraries for wasm into $cache"
  build_libs
else
  say "libraries from $cache"
fi
[ $only_libs = 1 ] && exit 0

# ---- fonts: Noto Sans whole, CJK and Arabic cut down to the game's phrases
fonts=build/web-obj/fonts
mkdir -p "$fonts"
/usr/bin/python3 scripts/web-fonts.py content "$fonts"

# ---- the game
export VELMORA_WEB_DEPS=$prefix
start=$SECONDS
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
say "game built in $((SECONDS - start)) s into build/web/"
ls -l build/web/
