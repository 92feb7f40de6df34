#!/usr/bin/env python3
"""How much faster than real time the demo's headless playthrough runs.

    python3 bench/demo_playthrough.py --lantern BUILD/lantern --game BUILD/demo [--runs 3]

Plays games/demo/playthrough.input (title to ending and back) with
`--headless --no-wait` and compares the game time it covers (frames at 60
per second) with the processor time and the wall time of the run. The goal
is at least 200 times real time. A benchmark, not a test: it prints figures
and fails nothing.
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPT = os.path.join(ROOT, "games", "demo", "playthrough.input")


def main():
    parser = argparse.ArgumentParser(description="Speed of the demo's headless playthrough against real time.")
    parser.add_argument("--lantern", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    with open(SCRIPT) as f:
        frames = max(int(line.split()[0]) for line in f if line.strip() and not line.startswith("#"))
    game_seconds = frames / 60.0
    best_cpu = best_wall = None
    for _ in range(args.runs):
        work = tempfile.mkdtemp(prefix="demo-bench-")
        try:
            shutil.copytree(args.game, os.path.join(work, "game"))
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            t0 = time.monotonic()
            subprocess.run([args.lantern, "--headless", "--no-wait", "--draw-last-only", "--game", os.path.join(work, "game"),
                            "--input", SCRIPT, "--frames", str(frames + 600)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wall = time.monotonic() - t0
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
        best_wall = wall if best_wall is None else min(best_wall, wall)
    print("playthrough: %d frames = %.0f s of play" % (frames, game_seconds))
    print("processor time %.2f s: %.0f x real time" % (best_cpu, game_seconds / best_cpu))
    print("wall time      %.2f s: %.0f x real time (best of %d)" % (best_wall, game_seconds / best_wall, args.runs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
