#!/bin/bash
# `make web-test`: the WebAssembly build's tests under node. Builds (with the
# cached libraries) the test programs that make sense in wasm and the
# headless runtime for node, runs those tests under node, then runs the acceptance sample against the wasm runtime and
# the native one and compares their results case by case.
#
#   tools/web_test.sh [BUILD_DIR [NATIVE_BUILD_DIR]]   (default: build-wasm build)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(dirname "$here")
build=${1:-build-wasm}
native=${2:-build}
# shellcheck source=tools/web_env.sh
. "$here/web_env.sh"

# Tests that start processes, open sockets, start threads or need FluidSynth
# stay native; these build and run in wasm.
TESTS=(test_platform test_data test_presentation test_map test_variables)
"$here/web_build.sh" "$build" lantern-node "${TESTS[@]}"

# Each test program under node, as CTest's emulator would run it; tests of
# what a browser build has not (threads, sockets, downloads) are left out by
# name.
filter="${LANTERN_WEB_GTEST_FILTER:--*Thread*:*Download*:*Http*}"
for t in "${TESTS[@]}"; do
  echo "== $t (wasm)" >&2
  (cd "$build" && /usr/bin/node --no-experimental-fetch "./$t.js" --gtest_brief=1 --gtest_filter="$filter") || status=1
done

acceptance="$src/../shared/acceptance/run.py"
if [ -f "$acceptance" ]; then
  wrapper="$build/lantern-node.sh"
  printf '#!/bin/sh\nexec /usr/bin/node --no-experimental-fetch --stack-size=8192 "%s" "$@"\n' \
    "$(cd "$build" && pwd)/lantern-node.js" > "$wrapper"
  chmod +x "$wrapper"
  if [ ! -x "$native/lantern" ]; then
    cmake -S "$src" -B "$native" >/dev/null && cmake --build "$native" -j "${JOBS:-2}" --target lantern
  fi
  echo "== acceptance: native" >&2
  python3 "$acceptance" --lantern "$native/lantern" > "$build/acceptance-native.txt" || true
  echo "== acceptance: wasm under node" >&2
  python3 "$acceptance" --lantern "$wrapper" > "$build/acceptance-wasm.txt" || true
  tail -1 "$build/acceptance-native.txt" "$build/acceptance-wasm.txt" >&2
  if ! diff -u "$build/acceptance-native.txt" "$build/acceptance-wasm.txt" >&2; then
    echo "the acceptance sample gives other results in wasm than natively" >&2
    status=1
  fi
fi
exit "${status:-0}"
