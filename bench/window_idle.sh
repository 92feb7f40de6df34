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

name=window_idle.sh
usage_lines='2,14p'
. "$(dirname "$0")/window_run.sh"
parse_window_options "$@"
start_window_run

hz=$(getconf CLK_TCK)
t0=$(ticks)
w0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks)
w1=$(date +%s.%N)
awk -v t="$((t1 - t0))" -v hz="$hz" -v w0="$w0" -v w1="$w1" -v m="$(cpu_model)" \
  'BEGIN { s = t / hz; printf "window idle: %.2f s of CPU in %.1f s = %.1f %% of one core (%s)\n", s, w1 - w0, 100 * s / (w1 - w0), m }'
