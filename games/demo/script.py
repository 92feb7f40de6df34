"""A small vocabulary for writing Lantern games in Python: event commands by
name, blocks that carry their own indentation, map pages and map painting.
make_sources.py describes the demo with it and writes the JSON sources that
`lantern-tool build` turns into the game's files (docs/tool-json.md).

A command list is a Python list whose items are commands (dicts) or blocks
(If, Choice, Loop) or nested lists; flatten() gives the command objects of the
JSON sources with their indents.
"""

# ---- variables ---------------------------------------------------------------


def var(n):
    """Normal variable n."""
    return 2000000 + n


def sysvar(n):
    return 9000000 + n


def strvar(n):
    return 3000000 + n


def cdb(t, e, f):
    """Cell of the changeable database (type, entry, field)."""
    return 1100000000 + t * 1000000 + e * 100 + f


# ---- commands ----------------------------------------------------------------


def cmd(code, ints=(), strings=(), route=None):
    c = {"code": code}
    if ints:
        c["ints"] = list(ints)
    if strings:
        c["strings"] = list(strings)
    if route is not None:
        c["route"] = route
    return c


ASSIGN = {"=": 0, "+=": 1, "-=": 2}
OPS = {">": 0, ">=": 1, "==": 2, "<=": 3, "<": 4, "!=": 5}


def let(target, value, op="="):
    """target op literal value (variable operation)."""
    return cmd(121, [target, value, 0, 0x4 | 0x8 | (ASSIGN[op] << 8)])


def copy(target, source, op="="):
    """target op the value of another variable."""
    return cmd(121, [target, source, 0, 0x8 | (ASSIGN[op] << 8)])


def set_text(target, text):
    """String variable := literal text."""
    return cmd(122, [target, 0, 0], [text])


def message(text):
    return cmd(101, strings=[text])


def wait(frames):
    return cmd(180, [frames])


def play(kind, number, fade=0):
    """Sound: kind 0 music, 1 background sound, 2 effect; number -1 stops."""
    return cmd(140, [(kind << 4) | ((number & 0xFFFF) << 8), fade, 0])


def music(n, fade=0):
    return play(0, n, fade)


def ambience(n, fade=0):
    return play(1, n, fade)


def effect(n):
    return play(2, n)


NEUTRAL = 100 * 65536 + 100 * 256 + 100
KEEP = -1000000


def colour(r, g, b):
    """Picture colour: each 0-200, 100 neutral."""
    return r * 65536 + g * 256 + b


def show_picture(number, name, x, y, *, kind=0, anchor=0, duration=0, opacity=255, zoom=100,
                 angle=0, across=1, down=1, blend=0, tint=NEUTRAL):
    """kind 0 image file, 2 text picture (name is the text), 3 window
    picture (across and down are its width and height in pixels)."""
    word = (kind << 4) | (blend << 8) | (anchor << 12)
    return cmd(150, [word, number, duration, across, down, 1, opacity, x, y, zoom, angle, 0, tint, 0],
               [name])


def move_picture(number, x, y, *, duration=0, opacity=KEEP, zoom=100, angle=KEEP, tint=NEUTRAL | (1 << 24)):
    return cmd(150, [1 | (15 << 8), number, duration, 1, 1, KEEP, opacity, x, y, zoom, angle, 0, tint, 0],
               [""])


def erase_picture(number, duration=0):
    return cmd(150, [2, number, duration], [""])


def screen_colour(r, g, b, frames, flash=False):
    """Tint (or a flash): components 0-200, 100 neutral."""
    return cmd(151, [r | (g << 8) | (b << 16) | ((1 << 24) if flash else 0), frames])


def shake(frames, amplitude=2, speed=3, axis=0):
    return cmd(280, [amplitude | (speed << 4) | (axis << 8), frames])


def transfer(map_number, x, y, fade=30):
    """The player to another map behind a fade."""
    return [cmd(160, [-1, fade | (1 << 16)]), cmd(161), cmd(130, [-1, x, y, map_number]), cmd(162)]


def move_route(character, steps, repeat=False, skip=True, speed=3):
    route = {"moveType": 0, "animationSpeed": 3, "moveSpeed": speed, "moveFrequency": 0, "optionBits": 2,
             "routeFlags": (1 if repeat else 0) | (2 if skip else 0), "steps": steps}
    return cmd(201, [character], route=route)


def step(code, *args):
    return {"code": code, "args": list(args)} if args else {"code": code}


# Route step codes used by the demo.
DOWN, LEFT, RIGHT, UP = 0, 1, 2, 3
FACE_DOWN, FACE_LEFT, FACE_RIGHT, FACE_UP = 8, 9, 10, 11
WAIT = 47

PLAYER, THIS_EVENT = -2, -1


def save(slot):
    """slot: a number, or a string variable holding a file name."""
    return cmd(220, [0, slot])


def load(slot):
    return cmd(220, [1, slot])


def read_save(target, slot, variable):
    return cmd(221, [target, slot, variable])


def write_save(value_var, slot, variable):
    return cmd(222, [value_var, slot, variable])


def reserve(common_event):
    return cmd(211, [500000 + common_event])


def call(common_event):
    return cmd(210, [500000 + common_event, 0])


def end_event():
    return cmd(172)


def to_title():
    return cmd(174)


def quit_game():
    return cmd(175)


# ---- blocks ------------------------------------------------------------------


class If:
    """Integer branch: the conditions (left, op, literal right, body) are
    tried in order and the first that holds runs its body; `otherwise` runs
    when none holds."""

    def __init__(self, cases, otherwise=None):
        self.cases, self.otherwise = cases, otherwise

    def flatten(self, indent):
        ints = [len(self.cases)]
        for left, op, right, _ in self.cases:
            ints += [left, right, OPS[op] | 0x10]
        out = [placed(cmd(111, ints), indent)]
        for k, case in enumerate(self.cases):
            out.append(placed(cmd(401, [k + 1]), indent))
            out += flatten(case[3], indent + 1)
        if self.otherwise is not None:
            out.append(placed(cmd(420, [0]), indent))
            out += flatten(self.otherwise, indent + 1)
        out.append(placed(cmd(499), indent))
        return out


def when(left, op, right, body, otherwise=None):
    return If([(left, op, right, body)], otherwise)


class Choice:
    """Choice window: rows are (text, body); cancel is the row index the
    cancel button picks (None: cancel does nothing)."""

    def __init__(self, rows, cancel=None):
        self.rows, self.cancel = rows, cancel

    def flatten(self, indent):
        code = 1 if self.cancel is None else self.cancel + 2
        word = len(self.rows) | (code << 4)
        out = [placed(cmd(102, [word], [r[0] for r in self.rows]), indent)]
        for k, (_, body) in enumerate(self.rows):
            out.append(placed(cmd(401, [k + 2]), indent))
            out += flatten(body, indent + 1)
        out.append(placed(cmd(499), indent))
        return out


class Loop:
    def __init__(self, body):
        self.body = body

    def flatten(self, indent):
        return [placed(cmd(170), indent)] + flatten(self.body, indent + 1) + [placed(cmd(498), indent)]


def loop_break():
    return cmd(171)


def placed(c, indent):
    c = dict(c)
    if indent:
        c["indent"] = indent
    return c


def flatten(items, indent=0):
    out = []
    for item in items:
        if isinstance(item, list):
            out += flatten(item, indent)
        elif isinstance(item, dict):
            out.append(placed(item, indent))
        else:
            out += item.flatten(indent)
    return out


def command_list(items):
    return flatten(items) + [{"code": 0}]


# ---- map events --------------------------------------------------------------

CONFIRM, AUTO, PARALLEL, TOUCH = 0, 1, 2, 3
OPT_WALK, OPT_FIXED, OPT_THROUGH = 0x2, 0x4, 0x8


def page(commands=(), *, graphic="", tile=-1, trigger=CONFIRM, conditions=(), direction=2, route=None,
         repeat=True, speed=3, frequency=1, through=False):
    """One page of a map event. conditions: (variable, op, literal value),
    at most four. route: list of steps walked on its own (repeated)."""
    conds = [[0x01 | (OPS[op] << 4), left, right] for left, op, right in conditions]
    conds += [[0, 0, 0]] * (4 - len(conds))
    return {
        "tile": tile, "graphic": graphic, "direction": direction, "pattern": 1, "opacity": 255, "blend": 0,
        "trigger": trigger, "conditions": conds,
        "route": {"moveType": 1 if route else 0, "animationSpeed": 3, "moveSpeed": speed,
                  "moveFrequency": frequency, "optionBits": OPT_WALK | (OPT_THROUGH if through else 0),
                  "routeFlags": (1 if repeat else 0) | 2, "steps": route or []},
        "commands": command_list(list(commands)),
        "trailer": [255, 0, 0],
    }
