#!/usr/bin/env python3
"""Builds the demo game folder from its sources:

    python3 games/demo/build.py --tool BUILD/lantern-tool [--lang en|ja] OUT_GAME_DIR

1. games/demo/make_sources.py writes the JSON sources (texts in --lang),
2. tools/demo_art.py draws the images and tools/demo_sound.py writes the
   music and sounds into the sources' Data folder (both at once),
3. `lantern-tool build` turns the sources into the game folder.

The sources are kept beside the game as OUT_GAME_DIR.src for reading.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def main():
    parser = argparse.ArgumentParser(description="Build the demo game from its sources and generators.")
    parser.add_argument("--tool", required=True, help="the lantern-tool program")
    parser.add_argument("--lang", choices=("en", "ja"), default="en", help="language of the texts (default en)")
    parser.add_argument("out", help="game folder to write")
    args = parser.parse_args()
    start = time.monotonic()
    src = args.out.rstrip("/") + ".src"
    shutil.rmtree(src, ignore_errors=True)
    shutil.rmtree(args.out, ignore_errors=True)
    py = sys.executable
    subprocess.run([py, os.path.join(HERE, "make_sources.py"), "--lang", args.lang, src], check=True)
    data = os.path.join(src, "Data")
    generators = [subprocess.Popen([py, os.path.join(ROOT, "tools", name), data], stdout=subprocess.DEVNULL)
                  for name in ("demo_art.py", "demo_sound.py")]
    if any(g.wait() != 0 for g in generators):
        sys.exit("build.py: a generator failed (see above)")
    subprocess.run([args.tool, "build", src, args.out], check=True, stdout=subprocess.DEVNULL)
    print("built the demo (%s) into %s in %.1f s" % (args.lang, args.out, time.monotonic() - start))
    return 0


if __name__ == "__main__":
    sys.exit(main())
