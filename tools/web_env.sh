# Sourced by the web build scripts: what Debian's emscripten needs under node 20.
# emcc's own JavaScript finds its modules (acorn, ...) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Node 20's fetch replaces the XMLHttpRequest path emscripten's output takes
# for files under node; without this the output cannot read its data.
export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"
# emcmake hands CMake a node flag node 20 rejects, so every check that runs a
# test program fails; CMake runs them through this emulator instead.
LANTERN_WEB_NODE="/usr/bin/node;--no-experimental-fetch"
export LANTERN_WEB_NODE
