#!/bin/bash
# Builds the libraries the WebAssembly runtime links (zlib, libpng, FreeType,
# libjpeg-turbo, libogg, libvorbis, mpg123, googletest) from Debian's source
# packages with Debian's emscripten, into a cache outside the clone:
#   ${LANTERN_WEB_CACHE:-~/.cache/lantern-web}/<key>/prefix
# The key names the source versions and the emscripten version, so a second
# build (or CI on the same machine) finds them built and takes no time.
# Prints the prefix on its last line of standard output.
#
#   tools/web_libs.sh            # build what is missing, print the prefix
#   tools/web_libs.sh --prefix   # print the prefix only (no build)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/web_env.sh
. "$here/web_env.sh"

SOURCES=(zlib libpng1.6 freetype libjpeg-turbo libogg libvorbis mpg123 googletest)

suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")

# `apt-get source` needs a deb-src entry for the suite the system runs.
ensure_deb_src() {
  if grep -rqsE "^(deb-src|Types:.*deb-src)" /etc/apt/sources.list /etc/apt/sources.list.d/ \
     && apt-cache showsrc zlib >/dev/null 2>&1 && [ -n "$(apt-cache showsrc zlib 2>/dev/null)" ]; then
    return
  fi
  local sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  echo "adding a deb-src entry for $suite" >&2
  $sudo tee /etc/apt/sources.list.d/lantern-web-src.sources >/dev/null <<EOF
# Source packages for the WebAssembly libraries (tools/web_libs.sh).
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get update -qq >&2
}

src_version() {
  apt-cache showsrc "$1" | awk '/^Version:/{print $2}' | sort -V | tail -1
}

ensure_deb_src
# Raise RECIPE when a build step below changes what it produces.
RECIPE=1
key_text="recipe=$RECIPE emcc=$(emcc --version | awk 'NR==1{print $NF}')"
for s in "${SOURCES[@]}"; do key_text+=" $s=$(src_version "$s")"; done
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
root="${LANTERN_WEB_CACHE:-$HOME/.cache/lantern-web}/$key"
prefix="$root/prefix"

if [ "${1:-}" = "--prefix" ]; then echo "$prefix"; exit 0; fi
if [ -f "$root/done" ]; then echo "$prefix"; exit 0; fi

mkdir -p "$root/src" "$prefix"
# One build at a time per key: a second caller waits for the first to finish
# and then finds everything built.
exec 9>"$root/lock"
if ! flock -n 9; then
  echo "another build of the web libraries is running in $root; waiting for it" >&2
  flock 9
fi
if [ -f "$root/done" ]; then echo "$prefix"; exit 0; fi
echo "$key_text" > "$root/key.txt"
jobs=${JOBS:-$(nproc)}
log="$root/build.log"
echo "building the web libraries into $root (log: $log)" >&2

fetch() {  # fetch SOURCE -> prints the unpacked folder
  local dir="$root/src/$1"
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq --download-only "$1" >>"$log" 2>&1 \
      && dpkg-source --no-check -x ./*.dsc unpacked >>"$log" 2>&1)
  fi
  echo "$dir/unpacked"
}

step() {  # step NAME COMMAND... : runs once, timed, into the log
  local name=$1; shift
  [ -f "$root/$name.done" ] && return
  local t0=$SECONDS
  echo "== $name" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    echo "building $name failed; see $log" >&2; tail -30 "$log" >&2; exit 1
  fi
  touch "$root/$name.done"
  echo "  $name: $((SECONDS - t0)) s" >&2
}

cmake_lib() {  # cmake_lib SOURCE_DIR BUILD_DIR ARGS...
  local src=$1 bld=$2; shift 2
  emcmake cmake -S "$src" -B "$bld" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$LANTERN_WEB_NODE" "$@"
  cmake --build "$bld" -j "$jobs"
  cmake --install "$bld"
}

build_zlib() {  # its CMake build wants a Windows resource file Debian's source lacks
  local s; s=$(fetch zlib)
  cd "$s" && CFLAGS="-O2" emconfigure ./configure --static --prefix="$prefix" \
    && emmake make -j "$jobs" libz.a && emmake make install
}
build_png() {
  local s; s=$(fetch libpng1.6)
  cmake_lib "$s" "$root/b-png" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}
build_freetype() {
  local s; s=$(fetch freetype)
  cmake_lib "$s" "$root/b-freetype" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}
build_jpeg() {
  local s; s=$(fetch libjpeg-turbo)
  cmake_lib "$s" "$root/b-jpeg" -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JAVA=OFF -DCMAKE_SYSTEM_PROCESSOR=wasm32
}
build_ogg() {
  local s; s=$(fetch libogg)
  cmake_lib "$s" "$root/b-ogg" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
}
build_vorbis() {
  local s; s=$(fetch libvorbis)
  cmake_lib "$s" "$root/b-vorbis" -DOGG_ROOT="$prefix" -DOGG_INCLUDE_DIR="$prefix/include" \
    -DOGG_LIBRARY="$prefix/lib/libogg.a" -DBUILD_TESTING=OFF
}
build_mpg123() {
  local s; s=$(fetch mpg123)
  cd "$s" && emconfigure ./configure --prefix="$prefix" --disable-shared --enable-static \
    --with-cpu=generic_fpu --disable-components --enable-libmpg123 \
    --disable-modules --with-default-audio=dummy --disable-largefile \
    && emmake make -j "$jobs" && emmake make install
}
build_gtest() {
  local s; s=$(fetch googletest)
  cmake_lib "$s" "$root/b-gtest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
}

t_all=$SECONDS
step zlib build_zlib
step png build_png
step freetype build_freetype
step jpeg build_jpeg
step ogg build_ogg
step vorbis build_vorbis
step mpg123 build_mpg123
step gtest build_gtest
touch "$root/done"
echo "web libraries built in $((SECONDS - t_all)) s" >&2
echo "$prefix"
