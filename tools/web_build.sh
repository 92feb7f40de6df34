#!/bin/bash
# `make web`: the WebAssembly build with Debian's emscripten. Builds (or finds
# in the cache) the libraries with tools/web_libs.sh, then configures and
# builds the runtime with LANTERN_WEB into the given folder.
#
#   tools/web_build.sh [BUILD_DIR [TARGET...]]   (default: build-wasm lantern)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(dirname "$here")
# shellcheck source=tools/web_env.sh
. "$here/web_env.sh"

build=${1:-build-wasm}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(lantern)

prefix=$("$here/web_libs.sh" | tail -1)
echo "web libraries: $prefix" >&2

# pkg-config must see the cross-built libraries only, never the system's.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
unset PKG_CONFIG_PATH
emcmake cmake -S "$src" -B "$build" -DLANTERN_WEB=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$LANTERN_WEB_NODE" >&2
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
