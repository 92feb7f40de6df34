#!/usr/bin/env python3
"""`make demo-check`: checks that the built demo can be played through.

    python3 games/demo/check.py --lantern BUILD/lantern --game BUILD/demo

1. Every transfer in the game's sources (GAME.src, written by build.py)
   lands on a cell the player can stand on and leave: not a blocking tile,
   not a character that blocks.
2. playthrough.input plays from the title to the ending and back to the
   title: the record the ending writes (read back by the title screen into
   variables) shows the ending, all four maps, a save and a load; a save
   file exists; stderr shows no error notice.
3. walkabout.input walks into the walls of the village, the house and the
   cave and talks to everyone there; the player ends outside again, everyone
   has spoken (the game marks each speaker), and no error notice was shown.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import inputs  # noqa: E402
import make_sources as game  # noqa: E402

FAILURES = []


def fail(text):
    FAILURES.append(text)
    print("demo-check: FAIL: " + text)


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def commands_of(src):
    """(where, command) for every command of the common events and maps."""
    ce = load_json(os.path.join(src, "Data", "BasicData", "CommonEvent.dat.json"))
    for e in ce["events"]:
        for c in e["commands"]:
            yield "common event %r" % e["name"], c
    for name in sorted(os.listdir(os.path.join(src, "Data", "MapData"))):
        m = load_json(os.path.join(src, "Data", "MapData", name))
        for ev in m["events"]:
            for p, page in enumerate(ev["pages"]):
                for c in page["commands"]:
                    yield "%s event %d (%s) page %d" % (name, ev["number"], ev["name"], p + 1), c


def standable(src, map_number, x, y):
    """Why the player cannot stand on (x, y) of the map, or None."""
    path = os.path.join(src, "Data", "MapData", "Map%03d.mps.json" % map_number)
    if not os.path.exists(path):
        return "map %d does not exist" % map_number
    m = load_json(path)
    if not (0 <= x < m["width"] and 0 <= y < m["height"]):
        return "(%d, %d) is outside map %d" % (x, y, map_number)
    ts = load_json(os.path.join(src, "Data", "BasicData", "TileSetData.dat.json"))["tilesets"][m["tileset"]]
    attrs = ts["attributes"]
    for layer in (2, 1, 0):
        tile = m["layers"][layer][y][x]
        index = tile + 8 if tile < 100000 else tile // 100000 - 1
        if layer and index == 0:
            continue
        a = attrs[index] if index < len(attrs) else 15
        if a & 0x10:
            continue
        if a & 0xF == 0xF:
            return "tile %d at (%d, %d) of map %d blocks" % (tile, x, y, map_number)
        break
    for ev in m["events"]:
        first = ev["pages"][0]
        if (ev["x"], ev["y"]) == (x, y) and not first["route"]["optionBits"] & 0x8 \
                and (first["graphic"] or first["tile"] >= 0):
            return "event %d (%s) stands on (%d, %d) of map %d" % (ev["number"], ev["name"], x, y, map_number)
    return None


def check_transfers(src):
    count = 0
    for where, c in commands_of(src):
        if c["code"] == 130 and c["ints"][0] == -1:
            count += 1
            _, x, y, target = c["ints"][:4]
            why = standable(src, target, x, y)
            if why:
                fail("the transfer in %s drops the player where the player cannot stand: %s" % (where, why))
    print("demo-check: %d transfers land on open cells" % count)


def play(lantern, game_dir, script, frames):
    """Runs a copy of the game headless with an input script; returns the
    state dump, stderr and the copy's folder."""
    work = tempfile.mkdtemp(prefix="demo-check-")
    play_dir = os.path.join(work, "game")
    shutil.copytree(game_dir, play_dir)
    dump = os.path.join(work, "dump.json")
    run = subprocess.run([lantern, "--headless", "--no-wait", "--draw-last-only", "--game", play_dir, "--input", script,
                          "--frames", str(frames), "--dump", dump], capture_output=True, text=True)
    if run.returncode != 0:
        fail("%s: lantern ended with status %d\n%s" % (os.path.basename(script), run.returncode, run.stderr))
    state = load_json(dump) if os.path.exists(dump) else {}
    return state, run.stderr, play_dir, work


def notices(stderr, script):
    for line in stderr.splitlines():
        if "notice:" in line:
            fail("%s: an error notice was shown: %s" % (os.path.basename(script), line))


def variable(state, n):
    return state["variableSets"][0][n]


def last_frame(script):
    with open(script) as f:
        frames = [int(line.split()[0]) for line in f if line.strip() and not line.startswith("#")]
    return max(frames) + 600


def check_playthrough(lantern, game_dir):
    script = os.path.join(HERE, "playthrough.input")
    state, stderr, play_dir, work = play(lantern, game_dir, script, last_frame(script))
    notices(stderr, script)
    if state:
        record = game.V_RECORD
        want = {game.V_CLEARS: (1, "the ending was not reached"), record + 1: (4, "not all four maps were visited"),
                record + 2: (1, "no save was written"), record + 3: (1, "no save was loaded again")}
        for n, (least, what) in want.items():
            value = variable(state, n)
            if value < least:
                fail("playthrough: %s (variable %d is %d, at least %d expected)" % (what, n, value, least))
    saves = [f for f in os.listdir(os.path.join(play_dir, "Save")) if f.startswith("SaveData")] \
        if os.path.isdir(os.path.join(play_dir, "Save")) else []
    if not saves:
        fail("playthrough: no save file was written")
    shutil.rmtree(work, ignore_errors=True)
    return state


def check_walkabout(lantern, game_dir):
    script = os.path.join(HERE, "walkabout.input")
    state, stderr, _, work = play(lantern, game_dir, script, last_frame(script))
    notices(stderr, script)
    if state:
        player = state.get("player") or {}
        where = (state.get("currentMap"), player.get("x", -2) // 2, player.get("y", -2) // 2)
        if where != inputs.WALKABOUT_END:
            fail("walkabout: the player ended on map %d at (%d, %d), not on map %d at (%d, %d): "
                 "stuck somewhere?" % (where + inputs.WALKABOUT_END))
        for n, (key, name) in enumerate(game.people()):
            if key != "hero" and variable(state, game.V_TALKED + n) != 1:
                fail("walkabout: %s was not talked to (games/demo/inputs.py times the walkers)" % name)
    shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description="Play the built demo headless and check it can be finished.")
    parser.add_argument("--lantern", required=True)
    parser.add_argument("--game", required=True, help="the demo game folder (its sources beside it as .src)")
    args = parser.parse_args()
    check_transfers(args.game.rstrip("/") + ".src")
    check_playthrough(args.lantern, args.game)
    check_walkabout(args.lantern, args.game)
    if FAILURES:
        print("demo-check: %d problem(s)" % len(FAILURES))
        return 1
    print("demo-check: the demo plays from the title to the ending; no trap, no error notice")
    return 0


if __name__ == "__main__":
    sys.exit(main())
