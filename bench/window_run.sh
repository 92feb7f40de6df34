# Shared by the window benchmarks (sourced, not run): their options, Xvfb,
# a copy of the game and Lantern started in a window on its map.
#
# The sourcing script sets `name` (for messages) and `usage_lines` (the sed
# range of its own comment that --help prints), and may set `seconds` and
# `extra_env` (variables for Lantern, e.g. XDG_CONFIG_HOME=...) before
# calling parse_window_options "$@" and start_window_run. Afterwards
# `display`, `work` (a temporary folder removed at exit) and `lpid` are set;
# ticks prints the process's CPU time in clock ticks.

lantern=build/lantern
seconds=${seconds:-20}
warmup=4
keys='z z z'

parse_window_options() {
  while [ $# -gt 0 ]; do
    case "$1" in
      --lantern) lantern=$2; shift 2 ;;
      --seconds) seconds=$2; shift 2 ;;
      --warmup) warmup=$2; shift 2 ;;
      --keys) keys=$2; shift 2 ;;
      -h|--help) sed -n "$usage_lines" "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
      -*) echo "$name: unknown option $1 (see --help)" >&2; exit 2 ;;
      *) break ;;
    esac
  done
  [ $# -le 1 ] || { echo "$name: one game folder at most (see --help)" >&2; exit 2; }
  game=${1:-build/demo}
  [ -f "$game/Game.dat" ] || { echo "$name: no game in $game (make demo-game)" >&2; exit 1; }
  for p in Xvfb xdotool; do
    command -v $p >/dev/null || { echo "$name: $p is not installed (make deps)" >&2; exit 1; }
  done
  [ -x "$lantern" ] || { echo "$name: $lantern is not built (make build)" >&2; exit 1; }
}

work=$(mktemp -d)
xpid=''
lpid=''
cleanup() {
  [ -n "$lpid" ] && kill "$lpid" 2>/dev/null && wait "$lpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Starts Xvfb and Lantern in a window on a copy of the game (Game.ini: a
# window, frame-skip level 0), then presses the keys of --keys, one every 4
# seconds, with the pointer over the window (without a window manager the
# keyboard goes to the window under the pointer).
start_window_run() {
  # Xvfb picks a free display and writes its number to the file.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xpid=$!
  i=0
  while [ ! -s "$work/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  [ -s "$work/display" ] || { echo "$name: Xvfb did not start" >&2; exit 1; }
  display=":$(cat "$work/display")"
  cp -r "$game" "$work/game"
  printf 'Start=0\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\nSEandBGM=3\r\nFrameSkip=0' >"$work/game/Game.ini"
  env DISPLAY="$display" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" ${extra_env:-} \
    "$lantern" --game "$work/game" >"$work/log" 2>&1 &
  lpid=$!
  sleep "$warmup"
  DISPLAY=$display xdotool mousemove 512 384
  for k in $keys; do
    DISPLAY=$display xdotool key --delay 80 "$k"
    sleep 4
  done
  alive
}

alive() {
  kill -0 "$lpid" 2>/dev/null || { echo "$name: lantern ended early:" >&2; cat "$work/log" >&2; exit 1; }
}

# utime and stime are fields 14 and 15 of /proc/PID/stat, in clock ticks;
# the name (field 2) has no spaces here.
ticks() { awk '{ print $14 + $15 }' "/proc/$lpid/stat"; }
cpu_model() { lscpu 2>/dev/null | sed -n "s/^Model name: *//p"; }
