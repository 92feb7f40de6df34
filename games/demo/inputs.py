#!/usr/bin/env python3
"""Writes the two input scripts `make demo-check` plays (docs/keys.md):

  playthrough.input  title -> new game -> every map, every choice that
                     matters, a save and a load, the ending, the credits,
                     back to the title, Quit.
  walkabout.input    walks into the walls of the village, the house and the
                     cave and talks to every character there, then leaves
                     each map again: a player who does anything can still
                     get out.

    python3 games/demo/inputs.py   (rewrites both files beside this one)

The scripts are plain key presses at frame numbers; the run is the same
every time because headless play runs on a virtual clock.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

TILE_FRAMES = 8    # frames the player takes for one tile
TALK = 150         # frames to wait after opening or advancing a message
# Frames the walkabout waits beside a walker until it is in front of the
# player. After a change that moves the timing the check says who was not
# talked to: find the walker's cells over time in state dumps and adjust.
MISO_WAIT = 250    # Miso the cat, beside the first cell of its loop
ILA_WAIT = 430     # Ila, below her home cell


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

    def walk(self, route):
        """Walks a route such as "Up 2, Left 7": each leg holds a direction
        for whole tiles, then lets go."""
        for leg in route.split(","):
            direction, tiles = leg.split()
            self.lines.append("%d down %s" % (self.frame, direction))
            self.frame += int(tiles) * TILE_FRAMES - 4
            self.lines.append("%d up %s" % (self.frame, direction))
            self.frame += 16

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

    def reply(self, row, pages=1):
        """Pick a row of a choice, then confirm through the answer's pages."""
        self.choose(row)
        self.wait(TALK)
        for _ in range(pages):
            self.tap("Z")

    def text(self):
        return "\n".join(self.lines + ["%d close" % (self.frame + 60)]) + "\n"


def start_new_game(s):
    s.wait(240)
    s.mark("title")
    s.choose(0)
    s.wait(120)
    s.note("the two intro messages")
    s.tap("Z")
    s.tap("Z")


def open_menu(s, row):
    """X opens the menu; row 0 save, 1 load, 2 title."""
    s.tap("X", 40)
    s.choose(row)
    s.wait(20)


def playthrough():
    s = Script()
    s.note("title: New game (Continue appears only once a save exists)")
    start_new_game(s)
    s.note("village -> Maren's house")
    s.walk("Up 2, Left 7, Up 2")
    s.wait(60)
    s.note("Maren: the quest; choose 'Gladly!'")
    s.walk("Up 2, Left 1")
    s.turn("Up")
    s.tap("Z")
    s.mark("conversation")
    s.tap("Z")
    s.reply(0)
    s.note("back to the village")
    s.walk("Right 1, Down 3")
    s.wait(60)
    s.note("Pell: trade the bread for oil")
    s.walk("Down 1, Right 10")
    s.turn("Up")
    s.tap("Z")
    s.reply(0)
    s.note("Tobi: tell him about the cave (a key stop in his answer)")
    s.walk("Left 8, Down 2")
    s.turn("Down")
    s.tap("Z")
    s.reply(0, 2)
    s.note("north to the cave")
    s.walk("Up 2, Right 5, Up 6")
    s.wait(60)
    s.mark("cave")
    s.note("the stones: east, west, middle")
    s.walk("Up 3, Right 4, Up 1")
    s.turn("Up")
    s.tap("Z", 40)
    s.walk("Left 8")
    s.turn("Up")
    s.tap("Z", 40)
    s.walk("Right 4")
    s.turn("Up")
    s.tap("Z", 200)
    s.tap("Z")
    s.note("through the open gate to the chest")
    s.walk("Left 1, Up 3, Right 1, Up 3")
    s.turn("Up")
    s.tap("Z")
    s.tap("Z")
    s.note("menu: save to slot 1, close the menu")
    open_menu(s, 0)
    s.choose(0)
    s.reply(0)
    s.tap("X", 40)
    s.note("menu: load slot 1")
    open_menu(s, 1)
    s.choose(0)
    s.reply(0)
    s.note("out of the cave")
    s.walk("Down 3, Left 1, Down 6, Right 1, Down 3")
    s.wait(60)
    s.note("east past Ansel to the hill")
    s.walk("Down 5, Right 14")
    s.wait(60)
    s.note("the beacon: the cut scene, three voices, the credits")
    s.walk("Up 2")
    s.turn("Up")
    s.tap("Z")
    s.tap("Z", 480)
    s.tap("Z")
    s.tap("Z")
    s.tap("Z")
    s.wait(900)
    s.note("back at the title: Quit")
    s.wait(240)
    s.choose(2)
    s.wait(120)
    return s


def walkabout():
    s = Script()
    start_new_game(s)
    s.note("village: along every edge")
    s.walk("Down 10, Left 15, Up 15, Right 30, Down 10")
    s.note("Ansel blocks the east gate")
    s.turn("Down")
    s.talk(1)
    s.walk("Left 1, Down 1")
    s.turn("Right")
    s.walk("Down 2")
    s.note("Rosa (a key stop), Pell (keep the bread), the sign, Tobi")
    s.walk("Left 6")
    s.turn("Down")
    s.talk(2)
    s.note("Miso walks a loop; wait beside its first cell")
    s.walk("Right 1, Down 3")
    s.mark("miso")
    s.wait(MISO_WAIT)
    s.turn("Right")
    s.talk(1)
    s.walk("Up 3, Left 1, Left 3")
    s.turn("Up")
    s.tap("Z")
    s.reply(1)
    s.walk("Left 5, Up 1")
    s.turn("Up")
    s.talk(1)
    s.walk("Down 1, Left 3, Down 2")
    s.turn("Down")
    s.talk(1)
    s.note("the house: every wall, the shelf, Maren ('Why me?', a key stop)")
    s.walk("Up 2, Left 2, Up 2")
    s.wait(60)
    s.walk("Left 10, Up 10")
    s.turn("Up")
    s.talk(1)
    s.walk("Right 10")
    s.turn("Right")
    s.tap("Z")
    s.tap("Z")
    s.reply(1, 2)
    s.walk("Down 10, Right 10, Up 10, Left 4, Down 3")
    s.wait(60)
    s.note("the cave: every wall, the closed gate, a stone in the wrong order")
    s.walk("Down 1, Right 7, Up 7")
    s.wait(60)
    s.walk("Left 10, Down 5, Right 10, Up 10, Left 20, Down 10, Right 20, Up 10")
    s.note("Ila walks between two cells; wait below her home cell until she is back")
    s.walk("Down 5, Left 1")
    s.mark("ila")
    s.wait(ILA_WAIT)
    s.turn("Up")
    s.talk(2)
    s.walk("Right 1, Up 5, Left 8")
    s.turn("Up")
    s.talk(1)
    s.walk("Down 1")
    s.turn("Down")
    s.tap("Z", 200)
    s.tap("Z")
    s.note("out again, and down to the village path")
    s.walk("Left 1, Down 5, Right 1, Down 4")
    s.wait(60)
    s.walk("Down 5")
    s.wait(60)
    return s


# Where walkabout.input must leave the player: the village path below the cave.
WALKABOUT_END = (2, 11, 6)


def main():
    for name, make in (("playthrough.input", playthrough), ("walkabout.input", walkabout)):
        with open(os.path.join(HERE, name), "w") as f:
            f.write(make().text())


if __name__ == "__main__":
    main()
