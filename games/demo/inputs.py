#!/usr/bin/env python3
"""Writes the two input scripts `make demo-check` plays (docs/keys.md):

  playthrough.input  title -> new game -> every map, every choice that
                     matters, a save and a load, the ending, the credits,
                     back to the title, Quit.
  walkabout.input    walks into the walls of every map and talks to every
                     character, then leaves each map again: a player who
                     does anything can still get out.

    python3 games/demo/inputs.py   (rewrites both files beside this one)

The scripts are plain key presses at frame numbers; the run is the same
every time because headless play runs on a virtual clock.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

TILE_FRAMES = 16   # frames the player takes for one tile
TALK = 90          # frames to wait after opening or advancing a message


class Script:
    def __init__(self):
        self.frame = 10
        self.lines = []
        self.marks = {}

    def mark(self, name):
        """Names this frame (games/demo/screenshots.py takes its pictures at marks)."""
        self.marks[name] = self.frame

    def note(self, text):
        self.lines.append("# " + text)

    def wait(self, frames):
        self.frame += frames

    def tap(self, key, after=TALK):
        self.lines.append("%d tap %s" % (self.frame, key))
        self.frame += after

    def walk(self, direction, tiles):
        """Holds a direction for whole tiles, then lets go."""
        if tiles <= 0:
            return
        self.lines.append("%d down %s" % (self.frame, direction))
        self.frame += tiles * TILE_FRAMES - 2
        self.lines.append("%d up %s" % (self.frame, direction))
        self.frame += 12

    def turn(self, direction):
        """A short press turns the player without taking a step into a wall."""
        self.tap(direction, 12)

    def talk(self, pages):
        """Confirm to open a conversation, then confirm through its pages."""
        self.tap("Z")
        for _ in range(pages):
            self.tap("Z")

    def choose(self, row):
        for _ in range(row):
            self.tap("Down", 12)
        self.tap("Z")

    def text(self):
        return "\n".join(self.lines + ["%d close" % (self.frame + 60)]) + "\n"


def playthrough():
    s = Script()
    s.note("title: New game")
    s.wait(240)
    s.choose(0)
    s.wait(200)
    s.note("the two intro messages")
    s.tap("Z")
    s.tap("Z")
    return s


def main():
    for name, make in (("playthrough.input", playthrough),):
        with open(os.path.join(HERE, name), "w") as f:
            f.write(make().text())


if __name__ == "__main__":
    main()
