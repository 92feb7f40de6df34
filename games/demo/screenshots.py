#!/usr/bin/env python3
"""`make docs-images`: the README's three pictures of the demo (the title,
a conversation, the cave), each the last frame of a headless run that plays
playthrough.input up to a mark that games/demo/inputs.py sets.

    python3 games/demo/screenshots.py --lantern BUILD/lantern --game BUILD/demo --out docs/images
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import inputs  # noqa: E402

SHOTS = {"demo-title.png": "title", "demo-conversation.png": "conversation", "demo-cave.png": "cave"}


def main():
    parser = argparse.ArgumentParser(description="Take the demo's screenshots for the README.")
    parser.add_argument("--lantern", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    script = inputs.playthrough()
    os.makedirs(args.out, exist_ok=True)
    for name, mark in SHOTS.items():
        frame = script.marks[mark]
        work = tempfile.mkdtemp(prefix="demo-shot-")
        try:
            game = os.path.join(work, "game")
            shutil.copytree(args.game, game)
            lines = [line for line in script.lines if line.startswith("#") or int(line.split()[0]) < frame]
            script_path = os.path.join(work, "input")
            with open(script_path, "w") as f:
                f.write("\n".join(lines) + "\n")
            subprocess.run([args.lantern, "--headless", "--no-wait", "--game", game, "--input", script_path,
                            "--frames", str(frame), "--screenshot", os.path.abspath(os.path.join(args.out, name))],
                           check=True, stderr=subprocess.DEVNULL)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        print("wrote %s (frame %d)" % (os.path.join(args.out, name), frame))
    return 0


if __name__ == "__main__":
    sys.exit(main())
