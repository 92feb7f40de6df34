#!/bin/sh
# Logic frames a second of unlimited fast-forward in a real window: runs a
# game under Xvfb (a 640x480 window), brings it to its map, switches
# fast-forward on at the unlimited speed (F3, with a settings file of its own
# that chooses that speed) and the title bar's statistics on (F8), then reads
# the game's own count of logic frames a second from the window title once a
# second for SECONDS seconds and prints the median, lowest and highest, and
# the process's CPU share over that time.
#
#   bench/window_fast_forward.sh [--lantern PROGRAM] [--seconds N] [--warmup N] [--keys "K ..."] [GAME_DIR]
#
# GAME_DIR defaults to build/demo (make demo-game). --keys (xdotool names, one
# every 4 seconds; default "z z z": the demo's new game and its two opening
# messages) bring the game to its map. Needs Xvfb and xdotool. The sound goes
# to SDL's dummy driver unless SDL_AUDIODRIVER is set. SHOW_TITLES=1 prints
# the titles read. Goal: 1,000 or more.
set -eu

name=window_fast_forward.sh
usage_lines='2,16p'
seconds=10
. "$(dirname "$0")/window_run.sh"
parse_window_options "$@"
mkdir -p "$work/config/lantern"
printf '[play]\nfast-forward-speed = unlimited\n' >"$work/config/lantern/settings.ini"
# Japanese: the title bar holds the statistics alone, without a translation.
extra_env="XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data LANTERN_LANG=ja"
start_window_run
for k in F3 F8; do
  DISPLAY=$display xdotool key --delay 80 "$k"
  sleep 1
done
sleep 1
alive
window=$(DISPLAY=$display xdotool search --pid "$lpid" 2>/dev/null | head -n 1)
[ -n "$window" ] || { echo "$name: no window of lantern found" >&2; exit 1; }

hz=$(getconf CLK_TCK)
t0=$(ticks)
w0=$(date +%s.%N)
n=0
while [ "$n" -lt "$seconds" ]; do
  sleep 1
  # The statistics read "FPS[描画D/内部FPS L] ...": L logic frames a second.
  DISPLAY=$display xdotool getwindowname "$window" | tee -a "$work/titles" | sed -n 's/.*内部FPS\([0-9]*\).*/\1/p' >>"$work/fps"
  n=$((n + 1))
done
t1=$(ticks)
w1=$(date +%s.%N)
[ -z "${SHOW_TITLES:-}" ] || cat "$work/titles" >&2
[ -s "$work/fps" ] || { echo "$name: the title bar shows no statistics" >&2; exit 1; }
sort -n "$work/fps" | awk -v t="$((t1 - t0))" -v hz="$hz" -v w0="$w0" -v w1="$w1" -v m="$(cpu_model)" \
  '{ v[NR] = $1 } END {
     printf "window fast-forward (unlimited): %d logic frames a second (median of %d; lowest %d, highest %d), %.0f %% of one core (%s)\n",
       v[int((NR + 1) / 2)], NR, v[1], v[NR], 100 * t / hz / (w1 - w0), m }'
