#!/bin/sh
# CPU share of Lantern idling in a real window: runs a game under Xvfb (a
# 640x480 window, frame-skip level 0) and prints the process's CPU time over
# SECONDS of wall time as a percentage of one core. CPU time (user + system of
# every thread, from /proc/PID/stat) is counted rather than wall time, so the
# figure holds on a machine busy with other work.
#
#   bench/window_idle.sh [--lantern PROGRAM] [--seconds N] [--warmup N] [--keys "K ..."] [GAME_DIR]
#
# GAME_DIR defaults to build/demo (make demo-game). Before measuring, the keys
# of --keys (xdotool names, one every 4 seconds; default "z z z": the demo's
# new game and its two opening messages) bring the game to its map. Needs
# Xvfb and xdotool. The sound goes to SDL's dummy driver unless
# SDL_AUDIODRIVER is set.
set -eu

lantern=build/lantern
seconds=20
warmup=4
keys='z z z'
usage() { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
  case "$1" in
    --lantern) lantern=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "window_idle.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -le 1 ] || { usage >&2; exit 2; }
game=${1:-build/demo}
[ -f "$game/Game.dat" ] || { echo "window_idle.sh: no game in $game (make demo-game)" >&2; exit 1; }
for p in Xvfb xdotool; do
  command -v $p >/dev/null || { echo "window_idle.sh: $p is not installed (make deps)" >&2; exit 1; }
done
[ -x "$lantern" ] || { echo "window_idle.sh: $lantern is not built (make build)" >&2; exit 1; }

work=$(mktemp -d)
xpid=''
lpid=''
cleanup() {
  [ -n "$lpid" ] && kill "$lpid" 2>/dev/null && wait "$lpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Xvfb picks a free display and writes its number to the file.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xpid=$!
i=0
while [ ! -s "$work/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$work/display" ] || { echo "window_idle.sh: Xvfb did not start" >&2; exit 1; }
display=":$(cat "$work/display")"

# A copy of the game, so that Game.ini (window mode, level 0) is ours.
cp -r "$game" "$work/game"
printf 'Start=0\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\nSEandBGM=3\r\nFrameSkip=0' >"$work/game/Game.ini"

DISPLAY=$display SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$lantern" --game "$work/game" >"$work/log" 2>&1 &
lpid=$!
sleep "$warmup"
# Without a window manager the keyboard goes to the window under the pointer.
DISPLAY=$display xdotool mousemove 512 384
for k in $keys; do
  DISPLAY=$display xdotool key --delay 80 "$k"
  sleep 4
done
kill -0 "$lpid" 2>/dev/null || { echo "window_idle.sh: lantern ended early:" >&2; cat "$work/log" >&2; exit 1; }

# utime and stime are fields 14 and 15 of /proc/PID/stat, in clock ticks;
# the name (field 2) has no spaces here.
ticks() { awk '{ print $14 + $15 }' "/proc/$lpid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
w0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks)
w1=$(date +%s.%N)
awk -v t="$((t1 - t0))" -v hz="$hz" -v w0="$w0" -v w1="$w1" -v m="$(lscpu 2>/dev/null | sed -n "s/^Model name: *//p")" \
  'BEGIN { s = t / hz; printf "window idle: %.2f s of CPU in %.1f s = %.1f %% of one core (%s)\n", s, w1 - w0, 100 * s / (w1 - w0), m }'
