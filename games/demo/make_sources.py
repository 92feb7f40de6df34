#!/usr/bin/env python3
"""The demo game "Lantern Night", described in Python and written out as the
JSON sources that `lantern-tool build` turns into a game folder.

    python3 games/demo/make_sources.py [--lang en|ja] OUT_SOURCE_DIR

Every text of the game is a pair T(English, Japanese); --lang picks one, so
both builds come from these same sources. games/demo/README.md explains the
maps and how to start a new game from this file.
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from script import *  # noqa: E402,F401,F403  (the command vocabulary)

LANG = "en"


def T(en, ja):
    return en if LANG == "en" else ja


# ---- numbers shared by the scripts ---------------------------------------------

# Maps (system database type 0 entries).
TITLE_MAP, VILLAGE, HOUSE, CAVE, HILL = 1, 2, 3, 4, 5

# Normal variables.
V_TITLE_DONE = 1     # the title screen has been left (reset by every return to the title)
V_STARTED = 2        # 1 in every game in progress: a save that holds it is a save of this game
V_PLAYING = 3        # the cancel-button menu may open
V_LOADED = 4         # 1 inside save files only: the loaded game shows "loaded"
V_TMP, V_TMP2, V_TMP3 = 5, 6, 7
V_KEY, V_KEY_BEFORE = 8, 9
V_HAS_SAVE = 10
V_MODE = 11          # slot window: 0 save, 1 load
V_SEEN = 20          # 20 + map number: 1 once the map was entered
V_QUEST = 30         # 0 not asked, 1 asked by Maren, 2 lantern found, 3 beacon lit
V_ACCEPT = 31        # Maren's question: 1 gladly, 2 grudgingly
V_TOLD_TOBI = 32     # Tobi's question: 1 told him about the cave
V_SWITCH = 33        # 33, 34, 35: the three stones of the cave (1 pressed)
V_PUZZLE = 36        # stones pressed in the right order so far
V_GATE = 37          # 1 once the cave gate is open
V_CHEST = 38         # 1 once the chest is open
V_SAVES, V_LOADS = 40, 41
V_CLEARS = 42
V_ENDING = 43        # 1 bright beacon (oil traded), 2 faint beacon
V_TALKED = 70        # 70 + speaker number (people()): 1 once that character has spoken

# What the ending writes into the record file (read by the title and by make demo-check).
R_CLEARS, R_MAPS, R_SAVES, R_LOADS, R_ENDING = 50, 51, 52, 53, 54
V_RECORD = 60        # 61-63: maps, saves and loads of the last finished game, read by the title

# String variables.
S_RECORD, S_BOOKMARK = 0, 1
S_SLOT = 10          # 10, 11, 12: "in use" / "empty" of each slot
S_WARN = 13          # the warning a load shows while a game is being played

# Changeable database: type 0 "items", field 0 count; entries:
ITEM_BREAD, ITEM_OIL, ITEM_LANTERN = 0, 1, 2

# Sounds: music 0 title, 1 village, 2 hill; background 0 cave, 1 night;
# effects 0 decide, 1 cursor, 2 cancel, 3 switch, 4 door, 5 chime, 6 boom.
SE_SWITCH, SE_DOOR, SE_CHIME, SE_BOOM = 3, 4, 5, 6

# Pictures: 1-9 title and cut scene, 20-29 credits, 50 message frame, 51 face.
PIC_FRAME, PIC_FACE = 50, 51

# Base tile numbers, in the order tools/demo_art.py draws them.
TILES = ["grass", "path", "floor", "flowers", "crown", "trunk", "wall", "roof",
         "door", "window", "cave_floor", "cave_wall", "dark", "switch_up", "switch_down", "gate",
         "chest", "chest_open", "well", "fence", "cliff", "beacon", "table", "bed",
         "shelf", "rug", "inner_wall", "cave_mouth", "stone_path", "bush", "sign", "lamp"]
TILE = {name: n for n, name in enumerate(TILES)}
BLOCKED = {"trunk", "wall", "roof", "door_frame", "window", "cave_wall", "dark", "well", "fence", "cliff",
           "beacon", "table", "bed", "shelf", "inner_wall", "bush", "sign", "lamp", "switch_up",
           "switch_down", "gate", "chest", "chest_open"}
EMPTY, WATER = 100000, 200000


# ---- conversations ---------------------------------------------------------------

def people():
    """Who talks: database entry, face image and name (the names live in the
    user database and messages show them with \\udb[0:entry:0])."""
    return [
        ("hero", T("Rin", "リン")),
        ("elder", T("Elder Maren", "長老マレン")),
        ("child", T("Tobi", "トビ")),
        ("guard", T("Ansel", "アンセル")),
        ("merchant", T("Pell", "ペル")),
        ("keeper", T("Rosa", "ローザ")),
        ("hermit", T("Ila", "イラ")),
        ("cat", T("Miso", "ミソ")),
    ]


WHO = {key: n for n, (key, _) in enumerate(people())}
FACES = {"elder", "child", "guard", "merchant", "keeper", "hermit", "hero"}


def say(who, text):
    """A message in the framed window: the speaker's face (when there is one)
    and name in orange above the text. who None: narration."""
    out = [show_picture(PIC_FRAME, "SystemFile\\Window.png", 8, 300, kind=3, across=624, down=172)]
    if who in FACES:
        out += [show_picture(PIC_FACE, "Picture\\face_%s.png" % who, 24, 338), let(sysvar(1), 136)]
    else:
        out += [erase_picture(PIC_FACE), let(sysvar(1), 28)]
    out.append(let(sysvar(2), 314))
    head = "\\c[2]\\udb[0:%d:0]\\c[0]\n" % WHO[who] if who else ""
    if who:
        out.append(let(var(V_TALKED + WHO[who]), 1))
    out.append(message(head + text))
    return out


def ask(who, text, rows, cancel=None):
    """A message with a choice below it; rows are (text, commands)."""
    return say(who, text) + [Choice(rows, cancel)]


def done():
    """Takes the message frame and face away after a conversation."""
    return [erase_picture(PIC_FACE), erase_picture(PIC_FRAME)]


def go(map_number, x, y, direction=None):
    """Transfer with a fade, and the per-map screen settings: fog and a dark
    tint in the cave, a night tint on the hill."""
    out = [cmd(160, [-1, 24 | (1 << 16)]), cmd(161), cmd(130, [-1, x, y, map_number]),
           let(var(V_SEEN + map_number), 1)]
    if map_number == CAVE:
        out += [let(sysvar(61), 1), let(sysvar(65), 110), screen_colour(84, 82, 98, 0)]
    elif map_number == HILL:
        out += [let(sysvar(61), -1), screen_colour(72, 76, 104, 0)]
    else:
        out += [let(sysvar(61), -1), screen_colour(100, 100, 100, 0)]
    if direction:
        out.append(move_route(PLAYER, [step({2: FACE_DOWN, 4: FACE_LEFT, 6: FACE_RIGHT, 8: FACE_UP}[direction])]))
    out.append(cmd(162))
    return out


# ---- common events ----------------------------------------------------------------

CE_TITLE, CE_MENU_KEY, CE_MENU, CE_SLOTS, CE_LOADED = range(5)


def title_screen():
    title = T("Lantern Night", "ランタンの夜")
    sub = T("a short tale made with lantern-tool", "lantern-tool で作った小さな物語")
    choose_new = [
        erase_picture(1, 30), erase_picture(2, 30), erase_picture(3, 30), erase_picture(4, 30),
        music(-1, 1000), wait(30),
        let(var(V_STARTED), 1), let(var(V_PLAYING), 1), let(var(V_TITLE_DONE), 1),
        let(cdb(0, ITEM_BREAD, 0), 1),
        go(VILLAGE, 11, 8, 8),
        say(None, T("Emberford, on the night its beacon went out.\\.\\.\\.\n"
                    "Elder Maren has sent for you. Her house is the\n"
                    "one with the \\c[2]red roof\\c[0] to the west.",
                    "灯台の火が消えた夜、エンバーフォードの村。\\.\\.\\.\n"
                    "長老マレンがあなたを呼んでいる。\n"
                    "\\c[2]赤い屋根\\c[0]の家は西にある。")),
        say(None, T("\\c[3]Arrow keys\\c[0] walk, \\c[3]Z\\c[0] talks and confirms,\n"
                    "\\c[3]X\\c[0] opens the menu: save, load, title.",
                    "\\c[3]矢印キー\\c[0]で歩き、\\c[3]Z\\c[0]で話す・決定、\n"
                    "\\c[3]X\\c[0]でメニュー（セーブ・ロード・タイトル）。")),
        done(), loop_break(),
    ]
    choose_continue = [let(var(V_MODE), 1), call(CE_SLOTS)]
    choose_quit = [music(-1, 500), erase_picture(1, 30), wait(30), quit_game()]
    return {
        "name": "title screen",
        "trigger": 0x21, "conditionVariable": var(V_TITLE_DONE), "conditionValue": 0,
        "commands": command_list([
            let(sysvar(17), 0), let(sysvar(18), 1), let(sysvar(19), 2), let(sysvar(21), 1),
            set_text(strvar(S_RECORD), "Save\\Record.sav"),
            set_text(strvar(S_BOOKMARK), "Save\\Bookmark.sav"),
            show_picture(1, "Picture\\title.png", 0, 0),
            show_picture(2, "\\f[44]\\c[2]" + title, 320, 110, kind=2, anchor=1, duration=60),
            show_picture(3, "\\f[18]" + sub, 320, 170, kind=2, anchor=1, duration=90),
            music(0),
            read_save(var(V_CLEARS), strvar(S_RECORD), var(R_CLEARS)),
            read_save(var(V_RECORD + 1), strvar(S_RECORD), var(R_MAPS)),
            read_save(var(V_RECORD + 2), strvar(S_RECORD), var(R_SAVES)),
            read_save(var(V_RECORD + 3), strvar(S_RECORD), var(R_LOADS)),
            when(var(V_CLEARS), ">", 0, [
                show_picture(4, "\\f[16]\\c[4]" + T("The beacon has been relit \\v[%d] time(s)." % V_CLEARS,
                                                    "灯台をともした回数：\\v[%d]" % V_CLEARS),
                             320, 450, kind=2, anchor=1, duration=30)]),
            let(sysvar(3), 320), let(sysvar(4), 320),
            Loop([
                read_save(var(V_TMP), 1, var(V_STARTED)),
                read_save(var(V_TMP2), 2, var(V_STARTED)),
                read_save(var(V_TMP3), strvar(S_BOOKMARK), var(V_STARTED)),
                let(var(V_HAS_SAVE), 0),
                copy(var(V_HAS_SAVE), var(V_TMP), "+="), copy(var(V_HAS_SAVE), var(V_TMP2), "+="),
                copy(var(V_HAS_SAVE), var(V_TMP3), "+="),
                when(var(V_HAS_SAVE), ">", 0,
                     [Choice([(T("New game", "はじめから"), choose_new),
                              (T("Continue", "つづきから"), choose_continue),
                              (T("Quit", "やめる"), choose_quit)])],
                     [Choice([(T("New game", "はじめから"), choose_new),
                              (T("Quit", "やめる"), choose_quit)])]),
            ]),
            let(sysvar(3), -1), let(sysvar(4), -1),
        ]),
    }


def menu_key():
    """Parallel: a new press of the cancel button while no event runs
    reserves the menu."""
    return {
        "name": "menu key",
        "trigger": 3, "conditionVariable": var(0), "conditionValue": 0,
        "commands": command_list([
            cmd(123, [var(V_KEY), 0x20]),
            If([(var(V_KEY), "==", 11, [
                when(var(V_KEY_BEFORE), "==", 0, [
                    when(var(V_PLAYING), "==", 1, [
                        when(sysvar(13), "==", 0, [reserve(CE_MENU)])])])])]),
            copy(var(V_KEY_BEFORE), var(V_KEY)),
        ]),
    }


def menu():
    confirm_title = ask(None, T("Return to the title screen?\nProgress since your last save is lost.",
                                "タイトルに戻りますか？\n最後のセーブから後の進みは失われます。"),
                        [(T("Return to title", "タイトルへ"),
                          [say(None, T("Returning to the title.", "タイトルに戻ります。")), done(),
                           cmd(160, [-1, 30 | (1 << 16)]), cmd(161), music(-1, 500), to_title()]),
                         (T("Stay", "やめる"), [done()])], cancel=1)
    return {
        "name": "menu",
        "trigger": 0, "conditionVariable": var(0), "conditionValue": 0,
        "commands": command_list([
            effect(0),
            let(sysvar(3), 540), let(sysvar(4), 120),
            Loop([
                Choice([(T("Save", "セーブ"), [let(var(V_MODE), 0), call(CE_SLOTS)]),
                        (T("Load", "ロード"), [let(var(V_MODE), 1), call(CE_SLOTS)]),
                        (T("Title", "タイトル"), [let(sysvar(3), -1), let(sysvar(4), -1), confirm_title]),
                        (T("Close", "閉じる"), [loop_break()])], cancel=3),
                let(sysvar(3), 540), let(sysvar(4), 120),
            ]),
            let(sysvar(3), -1), let(sysvar(4), -1),
        ]),
    }


SLOTS = [(1, 1, "Save\\SaveData01.sav"), (2, 2, "Save\\SaveData02.sav"),
         (3, strvar(S_BOOKMARK), "Save\\Bookmark.sav")]


def slot_actions(k, slot, file_name):
    """Saving into or loading from one slot, each with a confirming message."""
    used = var(V_TMP)
    saving = [
        ask(None, T("Save to slot %d?\n(%s)" % (k, file_name), "スロット%dにセーブしますか？\n（%s）" % (k, file_name)),
            [(T("Save", "セーブする"), [
                let(var(V_LOADED), 1), let(var(V_SAVES), 1, "+="),
                save(slot),
                let(var(V_LOADED), 0), effect(SE_CHIME),
                say(None, T("Saved to slot %d.\nThe file is %s." % (k, file_name),
                            "スロット%dにセーブしました。\nファイル：%s" % (k, file_name))), done(), loop_break()]),
             (T("Cancel", "やめる"), [done()])], cancel=1),
    ]
    loading = [
        when(used, "==", 0, [say(None, T("Slot %d is empty." % k, "スロット%dは空です。" % k)), done()], [
            ask(None, T("Load slot %d?\\s[%d]" % (k, S_WARN), "スロット%dをロードしますか？\\s[%d]" % (k, S_WARN)),
                [(T("Load", "ロードする"), [done(), music(-1, 300), load(slot),
                                           say(None, T("Slot %d could not be loaded." % k,
                                                       "スロット%dをロードできませんでした。" % k)), done()]),
                 (T("Cancel", "やめる"), [done()])], cancel=1)]),
    ]
    return [read_save(used, slot, var(V_STARTED)),
            when(var(V_MODE), "==", 0, saving, loading)]


def slots():
    rows = []
    for k, slot, file_name in SLOTS:
        rows.append((T("Slot %d: \\s[%d]" % (k, S_SLOT + k - 1), "スロット%d：\\s[%d]" % (k, S_SLOT + k - 1)),
                     [let(sysvar(3), -1), let(sysvar(4), -1), slot_actions(k, slot, file_name)]))
    rows.append((T("Back", "もどる"), [loop_break()]))
    fill = []
    for k, slot, _ in SLOTS:
        fill += [read_save(var(V_TMP), slot, var(V_STARTED)),
                 when(var(V_TMP), "==", 1, [set_text(strvar(S_SLOT + k - 1), T("in use", "使用中"))],
                      [set_text(strvar(S_SLOT + k - 1), T("empty", "空き"))])]
    return {
        "name": "save slots",
        "trigger": 0, "conditionVariable": var(0), "conditionValue": 0,
        "commands": command_list([
            when(var(V_PLAYING), "==", 1,
                 [set_text(strvar(S_WARN), T("\nProgress since your last save is lost.",
                                             "\n最後のセーブから後の進みは失われます。"))],
                 [set_text(strvar(S_WARN), "")]),
            Loop([fill, let(sysvar(3), 440), let(sysvar(4), 200), Choice(rows, cancel=3)]),
        ]),
    }


def after_load():
    """Runs in a game just loaded: every save holds V_LOADED = 1."""
    return {
        "name": "after load",
        "trigger": 0x21, "conditionVariable": var(V_LOADED), "conditionValue": 1,
        "commands": command_list([
            let(var(V_LOADED), 0), let(var(V_LOADS), 1, "+="), let(var(V_TITLE_DONE), 1),
            let(sysvar(3), -1), let(sysvar(4), -1),
            copy(var(V_TMP), sysvar(25)),
            effect(SE_CHIME),
            when(var(V_TMP), "==", 0,
                 [say(None, T("Loaded Save\\\\Bookmark.sav.", "Save\\\\Bookmark.sav をロードしました。"))],
                 [say(None, T("Loaded slot \\v[%d]." % V_TMP, "スロット\\v[%d]をロードしました。" % V_TMP))]),
            done(),
        ]),
    }


def common_events():
    return {"format": "common-events",
            "events": [title_screen(), menu_key(), menu(), slots(), after_load()]}


# ---- maps ----------------------------------------------------------------------

# Map characters and their tiles; '~' is water (the autotile), '^' open sky
# (no tile: the panorama shows).
LEGEND = {
    ".": "grass", ",": "path", "*": "flowers", "T": "trunk", "W": "wall", "w": "window", "R": "roof",
    "D": "door", "F": "fence", "O": "well", "B": "bush", "L": "lamp", "=": "stone_path", "_": "floor",
    "I": "inner_wall", "t": "table", "b": "bed", "h": "shelf", "r": "rug", ":": "cave_floor",
    "%": "cave_wall", " ": "dark", "M": "cave_mouth", "c": "cliff", "X": "beacon", "S": "sign",
}


def paint(rows):
    h, w = len(rows), len(rows[0])
    layers = [[[EMPTY] * w for _ in range(h)] for _ in range(3)]
    for y, row in enumerate(rows):
        assert len(row) == w, "row %d of a map has %d cells, not %d" % (y, len(row), w)
        for x, ch in enumerate(row):
            if ch == "~":
                layers[0][y][x] = water_tile(rows, x, y)
            elif ch == "^":
                layers[0][y][x] = EMPTY  # open sky: the panorama shows
            else:
                layers[0][y][x] = TILE[LEGEND[ch]]
    return layers


def water_tile(rows, x, y):
    """Autotile number: one variant digit per quarter (upper left, upper
    right, lower left, lower right) from the neighbouring cells."""
    def wet(dx, dy):
        yy, xx = y + dy, x + dx
        return 0 <= yy < len(rows) and 0 <= xx < len(rows[0]) and rows[yy][xx] == "~"

    digits = []
    for dx, dy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        v, h, d = wet(0, dy), wet(dx, 0), wet(dx, dy)
        digits.append(3 if not v and not h else 1 if not v else 2 if not h else 4 if not d else 0)
    return WATER + digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3]


def event(number, name, x, y, pages):
    return {"number": number, "name": name, "x": x, "y": y, "pages": pages}


def exit_to(number, x, y, target, tx, ty, direction):
    """An invisible cell that takes the player elsewhere when stepped on."""
    return event(number, "exit", x, y, [page(go(target, tx, ty, direction), trigger=TOUCH, through=True)])


def map_json(header, rows, events):
    layers = paint(rows)
    return {"format": "map", "header": header, "tileset": 0, "width": len(rows[0]), "height": len(rows),
            "layers": layers, "events": events}


def title_map():
    return map_json(T("Title", "タイトル"), [" " * 20] * 15, [])


VILLAGE_ROWS = [
    "TTTTTTTTTTTMTTTTTTTTTTTTTT",
    "T..........,..........*..T",
    "T.RRRRR....,....RRRRR....T",
    "T.RRRRR....,....RRRRR....T",
    "T.WwDwW..S.,....WwWwW....T",
    "T...,......,.....L...*...T",
    "T...,,,,,,,,,,,,,,,,,,,,,,",
    "T..........,...........FTT",
    "T.~~~......,.....O.....F.T",
    "T.~~~......,...........F.T",
    "T.*........,.....*.....F.T",
    "T..........,...........F.T",
    "T...B......,......B....F.T",
    "T..........,...........F.T",
    "TTTTTTTTTTTTTTTTTTTTTTTTTT",
]


def village():
    q, told, oil = var(V_QUEST), var(V_TOLD_TOBI), cdb(0, ITEM_OIL, 0)
    tobi = [
        when(q, "==", 0, say("child", T("Grandma Maren is looking for you!\nShe's in the house with the red roof.",
                                        "マレンおばあちゃんが探してたよ！\n赤い屋根の家にいるよ。")), [
            when(told, "==", 1, say("child", T("The stones in the cave... Grandpa said:\n"
                                               "\\c[3]east\\c[0] first, then \\c[3]west\\c[0], then the "
                                               "\\c[3]middle\\c[0].",
                                               "洞窟の石はね、おじいちゃんが言ってた。\n"
                                               "\\c[3]東\\c[0]、\\c[3]西\\c[0]、それから\\c[3]まん中\\c[0]！")), [
                ask("child", T("Where are you going with that serious face?",
                               "そんなまじめな顔で、どこへ行くの？"),
                    [(T("Tell him about the cave", "洞窟のことを話す"), [
                        let(told, 1),
                        say("child", T("The \\r[Whispering Cave,north of the village]? Wow!\\!\n"
                                       "Grandpa said: \\c[3]east\\c[0], \\c[3]west\\c[0], then the "
                                       "\\c[3]middle\\c[0].\nI'll watch the hill for you!",
                                       "\\r[ささやきの洞窟,むらのきた]？すごい！\\!\n"
                                       "おじいちゃんは\\c[3]東\\c[0]、\\c[3]西\\c[0]、\\c[3]まん中\\c[0]って。\n"
                                       "丘で待ってるね！"))]),
                     (T("Keep it a secret", "ないしょにする"), [
                        say("child", T("Hmph. Grown-ups and their secrets.", "ふーん。大人はないしょばっかり。"))])])])]),
        done(),
    ]
    pell = [
        when(cdb(0, ITEM_BREAD, 0), ">", 0, [
            ask("merchant", T("A beacon needs more than a flame, friend.\nTrade your \\c[2]bread\\c[0] "
                              "for a flask of \\c[2]lamp oil\\c[0]?",
                              "灯台には火だけじゃ足りないよ。\n\\c[2]パン\\c[0]と\\c[2]ランプの油\\c[0]を"
                              "交換しないか？"),
                [(T("Trade the bread", "交換する"), [
                    let(cdb(0, ITEM_BREAD, 0), 0), let(oil, 1), effect(SE_CHIME),
                    say("merchant", T("A fair trade! Oil: \\cdb[0:1:0] flask.\nPour it in when you light "
                                      "the beacon.", "いい取引だ！油：\\cdb[0:1:0]本\n灯台をともす時に注ぐといい。"))]),
                 (T("Keep the bread", "パンを持っておく"), [
                    say("merchant", T("Suit yourself. The offer stands.", "そうかい。気が変わったらまたおいで。"))])])],
             [say("merchant", T("The oil will make the beacon \\c[2]blaze\\c[0].\\.\\.\\. "
                                "Mind you don't spill it.", "その油で灯台は\\c[2]明るく燃える\\c[0]。\\.\\.\\.\n"
                                                           "こぼさないように。"))]),
        done(),
    ]
    rosa = [
        say("keeper", T("I keep the well, and the well keeps secrets.\\!\nThey say the cave's stones "
                        "answer\nonly in the order of the \\r[old song,east, west, middle].",
                        "わたしは井戸の番人。井戸は秘密を守るの。\\!\n洞窟の石は\\r[古い歌,ひがし・にし・まんなか]\n"
                        "の順にだけ答えるそうよ。")),
        done(),
    ]
    ansel_closed = [
        say("guard", T("The hill path is closed at night.\\.\\.\\.\nCome back when you carry a light.",
                       "夜は丘への道は通れない。\\.\\.\\.\n灯りを持ってきたら通そう。")), done()]
    ansel_open = [say("guard", T("That lantern... go on, the hill is yours.", "そのランタンは……行け、丘はきみのものだ。")),
                  done()]
    cat = [say("cat", T("\\sp[4]Mrrrow.\\sp[0]\\. \\c[4](Miso wants bread.)\\c[0]",
                        "\\sp[4]にゃーお。\\sp[0]\\. \\c[4]（ミソはパンがほしいらしい）\\c[0]")), done()]
    sign = [say(None, T("\\c[2]North\\c[0]: Whispering Cave\n\\c[2]East\\c[0]: Lantern Hill",
                        "\\c[2]北\\c[0]：ささやきの洞窟\n\\c[2]東\\c[0]：ランタンの丘")), done()]
    events = [
        exit_to(1, 4, 4, HOUSE, 10, 7, 8),
        exit_to(2, 11, 0, CAVE, 10, 13, 8),
        exit_to(3, 25, 6, HILL, 9, 12, 8),
        event(4, "Tobi", 6, 9, [page(tobi, graphic="CharaChip\\child.png",
                                     route=[step(FACE_LEFT), step(WAIT, 90), step(FACE_DOWN), step(WAIT, 60),
                                            step(FACE_RIGHT), step(WAIT, 90), step(FACE_DOWN), step(WAIT, 60)])]),
        event(5, "Pell", 14, 5, [page(pell, graphic="CharaChip\\merchant.png")]),
        event(6, "Rosa", 17, 7, [page(rosa, graphic="CharaChip\\keeper.png")]),
        event(7, "Ansel", 24, 6, [page(ansel_closed, graphic="CharaChip\\guard.png", direction=4),
                                  page([], conditions=[(q, ">=", 2)], through=True)]),
        event(8, "Ansel aside", 24, 5, [page([], through=True),
                                        page(ansel_open, graphic="CharaChip\\guard.png", conditions=[(q, ">=", 2)])]),
        event(9, "Miso", 19, 9, [page(cat, graphic="CharaChip\\cat.png",
                                      route=[step(RIGHT), step(RIGHT), step(DOWN), step(LEFT), step(LEFT), step(UP),
                                             step(WAIT, 30)])]),
        event(10, "sign", 9, 4, [page(sign)]),
    ]
    return map_json(T("Emberford", "エンバーフォード"), VILLAGE_ROWS, events)


HOUSE_ROWS = [
    " " * 20,
    " " * 20,
    "    IIIIIIIIIIII    ",
    "    Ihh___t____I    ",
    "    I_________bI    ",
    "    I__rrrr___bI    ",
    "    I__rrrr____I    ",
    "    I__________I    ",
    "    IIIIII_IIIII    ",
    " " * 20,
    " " * 20,
    " " * 20,
    " " * 20,
    " " * 20,
    " " * 20,
]


def house():
    q, accept = var(V_QUEST), var(V_ACCEPT)
    maren = [
        If([(q, "==", 0, [
            say("elder", T("Ah, you came. The beacon on \\c[2]Lantern Hill\\c[0]\nhas gone out, and the boats "
                           "cannot find\nthe harbour in the dark.",
                           "来てくれたね。\\c[2]ランタンの丘\\c[0]の灯台が\n消えてしまった。闇の中で船が\n"
                           "港を見つけられない。")),
            ask("elder", T("The \\r[Old Lantern,the first flame] sleeps in the\nWhispering Cave, north of the "
                           "village.\nWill you bring it to the hill?",
                           "\\r[古いランタン,はじまりのひ]は村の北、\nささやきの洞窟に眠っている。\n"
                           "丘まで運んでくれるかい？"),
                [(T("Gladly!", "よろこんで！"), [let(accept, 1), say("elder", T(
                    "Bless you, child.\\. Ansel at the east gate\nwill let you pass once you carry it.",
                    "ありがとう。\\. 東の門のアンセルは\nランタンを見せれば通してくれるよ。"))]),
                 (T("Why me?", "なぜわたしが？"), [let(accept, 2), say("elder", T(
                     "\\c[4]Because\\c[0] everyone else is asleep.\\!\nGo on. Ansel at the east gate will "
                     "let\nyou pass once you carry it.",
                     "\\c[4]ほかのみんなは\\c[0]眠っているからさ。\\!\nさあ。東の門のアンセルは\n"
                     "ランタンを見せれば通してくれるよ。"))])]),
            let(q, 1)]),
            (q, "==", 1, [say("elder", T("The cave is north, past the well.\nListen to the stones.",
                                         "洞窟は井戸の先、北にある。\n石の声をよくお聞き。"))]),
            (q, "==", 2, [say("elder", T("You found it! Take it to the hill.\nI will follow you there.",
                                         "見つけたんだね！丘へ持っておいき。\nわたしも後から行くよ。"))])]),
        done(),
    ]
    events = [
        exit_to(1, 10, 8, VILLAGE, 4, 5, 2),
        event(2, "Maren", 9, 4, [page(maren, graphic="CharaChip\\elder.png")]),
        event(3, "shelf", 5, 3, [page([say(None, T("Old sea charts. One shows the hill,\nwith a star drawn "
                                                   "where the beacon stands.",
                                                   "古い海図。丘が描かれていて、\n灯台の場所に星の印がある。")),
                                       done()])]),
    ]
    return map_json(T("Maren's house", "マレンの家"), HOUSE_ROWS, events)


CAVE_ROWS = [
    "%%%%%%%%%%%%%%%%%%%%%%",
    "%%%%%%%%:::::%%%%%%%%%",
    "%%%%%%%%:::::%%%%%%%%%",
    "%%%%%%%%:::::%%%%%%%%%",
    "%%%%%%%%%%:%%%%%%%%%%%",
    "%%%%%%%%%%:%%%%%%%%%%%",
    "%%%::::::::::::::::%%%",
    "%%%::::::::::::::::%%%",
    "%%%::::::::::::::::%%%",
    "%%%::::::::::::::::%%%",
    "%%%::::::::::::::::%%%",
    "%%%::::::::::::::::%%%",
    "%%%%%%%%%::::%%%%%%%%%",
    "%%%%%%%%%::::%%%%%%%%%",
    "%%%%%%%%%::::%%%%%%%%%",
    "%%%%%%%%%%::%%%%%%%%%%",
]

# The stones, west to east; the right order is east, west, middle.
STONES = [(6, 8), (10, 8), (14, 8)]
ORDER = [2, 0, 1]


def cave():
    step_var = var(V_PUZZLE)
    events = [exit_to(1, 10, 15, VILLAGE, 11, 1, 2), exit_to(2, 11, 15, VILLAGE, 11, 1, 2)]
    for k, (x, y) in enumerate(STONES):
        pressed = var(V_SWITCH + k)
        right_now = ORDER.index(k)  # how many stones come before this one
        reset = [let(var(V_SWITCH + j), 0) for j in range(3)] + [let(step_var, 0)]
        press = [
            effect(SE_SWITCH), let(pressed, 1),
            If([(step_var, "==", right_now, [
                let(step_var, 1, "+="),
                when(step_var, "==", 3, [
                    wait(20), effect(SE_DOOR), shake(40), wait(40), let(var(V_GATE), 1),
                    say(None, T("Somewhere ahead, stone grinds against stone.\nThe gate is open!",
                                "奥で石のこすれる音がした。\n門が開いた！")), done()])])],
               [wait(20), say(None, T("The stones sink back.\\. Wrong order.", "石が元に戻った。\\. 順番がちがうようだ。")),
                done(), reset]),
        ]
        events.append(event(3 + k, "stone %d" % (k + 1), x, y, [
            page(press, tile=TILE["switch_up"]),
            page([], tile=TILE["switch_down"], conditions=[(pressed, "==", 1)]),
        ]))
    gate_closed = [say(None, T("A heavy stone gate. Three stones in the hall\nbelow seem to answer to something.",
                               "重い石の門。下の広間の三つの石が\n何かに答えるようだ。")), done()]
    events.append(event(6, "gate", 10, 5, [page(gate_closed, tile=TILE["gate"]),
                                            page([], conditions=[(var(V_GATE), "==", 1)], through=True)]))
    chest = [
        effect(SE_CHIME), let(var(V_CHEST), 1), let(cdb(0, ITEM_LANTERN, 0), 1),
        when(var(V_QUEST), "<", 2, [let(var(V_QUEST), 2)]),
        show_picture(5, "Picture\\lantern.png", 320, 200, anchor=1, duration=20, zoom=150),
        say(None, T("You found the \\c[2]Old Lantern\\c[0]!\\.\\.\\.\nIt is cold, but it feels alive.",
                    "\\c[2]古いランタン\\c[0]を見つけた！\\.\\.\\.\n冷たいのに、生きているみたいだ。")),
        erase_picture(5, 20), done(),
    ]
    events.append(event(7, "chest", 10, 2, [page(chest, tile=TILE["chest"]),
                                            page([], tile=TILE["chest_open"],
                                                 conditions=[(var(V_CHEST), "==", 1)])]))
    ila = [
        say("hermit", T("Few come down here. I am \\c[2]Ila\\c[0].\\!\nThe stones remember a song: the sun "
                        "wakes\nin the \\c[3]east\\c[0], sleeps in the \\c[3]west\\c[0], and the\nmoon keeps "
                        "the \\c[3]middle\\c[0].",
                        "ここまで来る者はまれだ。わたしは\\c[2]イラ\\c[0]。\\!\n石は歌を覚えている。日は\\c[3]東\\c[0]で"
                        "目覚め\n\\c[3]西\\c[0]で眠り、月は\\c[3]まん中\\c[0]を守る。")),
        done(),
    ]
    events.append(event(8, "Ila", 17, 10, [page(ila, graphic="CharaChip\\hermit.png",
                                                route=[step(LEFT), step(WAIT, 180), step(RIGHT), step(WAIT, 180)])]))
    return map_json(T("Whispering Cave", "ささやきの洞窟"), CAVE_ROWS, events)


HILL_ROWS = [
    "^" * 20, "^" * 20, "^" * 20, "^" * 20, "^" * 20, "^" * 20, "^" * 20,
    "cccccccccccccccccccc",
    "T..*..............*T",
    "T........X.........T",
    "T..................T",
    "T....*........*....T",
    "T..................T",
    "T..................T",
    "TTTTTTTTT,,TTTTTTTTT",
]


def hill():
    q, oil = var(V_QUEST), cdb(0, ITEM_OIL, 0)
    bx, by = 9 * 32 + 16, 9 * 32 + 16  # the beacon's centre on the screen
    lit = [
        say("hero", T("Here goes.\\.\\.\\.", "いくよ。\\.\\.\\.")), done(),
        ambience(-1, 1000),
        show_picture(1, "Picture\\lantern.png", bx, by, anchor=1, opacity=0),
        move_picture(1, bx, by - 60, duration=60, opacity=255, zoom=150),
        wait(60),
        show_picture(2, "Picture\\glow.png", bx, by - 60, anchor=1, opacity=0, zoom=50, blend=1),
        move_picture(2, bx, by - 60, duration=90, opacity=255, zoom=300),
        show_picture(3, "Picture\\star.png", bx, by - 60, anchor=1, opacity=0, zoom=50, blend=1),
        move_picture(3, bx, by - 60, duration=120, opacity=255, zoom=200, angle=3600),
        shake(60, 3, 4), effect(SE_BOOM),
        wait(60),
        If([(oil, "==", 1, [screen_colour(200, 200, 200, 30, flash=True), screen_colour(130, 112, 92, 90),
                            let(var(V_ENDING), 1)])],
           [screen_colour(180, 140, 80, 30, flash=True), screen_colour(108, 96, 96, 90), let(var(V_ENDING), 2)]),
        wait(90),
        erase_picture(1, 60), erase_picture(3, 60), move_picture(2, bx, by, duration=60, zoom=120),
        music(2), wait(60),
        let(q, 3),
        If([(var(V_ENDING), "==", 1, say(None, T("The beacon \\c[2]blazes\\c[0]! Pell's oil carries the flame\n"
                                                 "far out over the water.",
                                                 "灯台が\\c[2]明るく燃え上がった\\c[0]！ペルの油が\n炎を海の遠くまで運ぶ。")))],
           say(None, T("The beacon glows, faint but steady.\nIt will do until morning.",
                       "灯台がともった。弱いが、しっかりと。\n朝までもつだろう。"))),
        If([(var(V_ACCEPT), "==", 1, say("elder", T("You did it gladly, and it shows.\nThe boats will come home.",
                                                    "よろこんで行ってくれたね。\n船はみんな帰ってこられるよ。")))],
           say("elder", T("For someone who asked \"why me\", you did\nrather well. Thank you.",
                          "「なぜわたしが」と言った割に\nよくやったね。ありがとう。"))),
        when(var(V_TOLD_TOBI), "==", 1, say("child", T("I watched the whole thing! Wait till\nI tell everyone!",
                                                      "ぜんぶ見てたよ！\nみんなに話さなくちゃ！"))),
        done(),
        # the record the title screen shows
        read_save(var(V_TMP), strvar(S_RECORD), var(R_CLEARS)), let(var(V_TMP), 1, "+="),
        write_save(var(V_TMP), strvar(S_RECORD), var(R_CLEARS)),
        let(var(V_TMP), 0),
        [copy(var(V_TMP), var(V_SEEN + m), "+=") for m in (VILLAGE, HOUSE, CAVE, HILL)],
        write_save(var(V_TMP), strvar(S_RECORD), var(R_MAPS)),
        write_save(var(V_SAVES), strvar(S_RECORD), var(R_SAVES)),
        write_save(var(V_LOADS), strvar(S_RECORD), var(R_LOADS)),
        write_save(var(V_ENDING), strvar(S_RECORD), var(R_ENDING)),
        credits(),
    ]
    beacon = [When_beacon(lit)]
    maren = [say("elder", T("Go on. The beacon is waiting.", "さあ。灯台が待っているよ。")), done()]
    tobi = [say("child", T("Light it! Light it!", "つけて！つけて！")), done()]
    events = [
        exit_to(1, 9, 14, VILLAGE, 23, 6, 4), exit_to(2, 10, 14, VILLAGE, 23, 6, 4),
        event(3, "beacon", 9, 9, [page(beacon, through=False)]),
        event(4, "Maren", 12, 10, [page([], through=True),
                                   page(maren, graphic="CharaChip\\elder.png", direction=4,
                                        conditions=[(q, ">=", 2)])]),
        event(5, "Tobi", 6, 10, [page([], through=True),
                                 page(tobi, graphic="CharaChip\\child.png", direction=6,
                                      conditions=[(var(V_TOLD_TOBI), "==", 1), (q, ">=", 2)])]),
    ]
    return map_json(T("Lantern Hill", "ランタンの丘"), HILL_ROWS, events)


def When_beacon(lit):
    return If([(cdb(0, ITEM_LANTERN, 0), "==", 1, [when(var(V_QUEST), "<", 3, lit, [
        say(None, T("The beacon burns bright.", "灯台は明るく燃えている。")), done()])])],
              [say(None, T("The beacon is dark and cold. It needs a flame.",
                           "灯台は暗く冷たい。火が必要だ。")), done()])


def credits():
    lines = [
        ("\\f[36]\\c[2]" + T("Lantern Night", "ランタンの夜"), 0),
        (T("A demo of the Lantern runtime", "Lantern ランタイムのデモ"), 60),
        (T("Story, maps and scripts in Python: games/demo", "物語・マップ・スクリプト：games/demo"), 120),
        (T("Pictures drawn by a script, from shapes", "画像：スクリプトで図形から描画"), 160),
        (T("Music and sounds made by a script", "音楽と効果音：スクリプトで生成"), 200),
        (T("Built with lantern-tool", "lantern-tool でビルド"), 260),
        ("\\f[28]" + T("Thank you for playing!", "遊んでくれてありがとう！"), 340),
    ]
    out = [wait(30), show_picture(9, "Picture\\title.png", 0, 0, opacity=0),
           move_picture(9, 0, 0, duration=60, opacity=255), wait(60), erase_picture(2), erase_picture(PIC_FACE)]
    for k, (text, y) in enumerate(lines):
        out.append(show_picture(20 + k, "\\f[20]" + text if not text.startswith("\\f") else text,
                                320, 520 + y, kind=2, anchor=1))
    for k, (_, y) in enumerate(lines):
        out.append(move_picture(20 + k, 320, 80 + y, duration=360))
    out += [wait(420), music(-1, 2000), wait(120), cmd(160, [-1, 60 | (1 << 16)]), cmd(161), to_title()]
    return out


# ---- databases and the game file --------------------------------------------------------


def database(types):
    out = []
    for name, fields, entries in types:
        out.append({"name": name,
                    "fields": [{"code": code, "name": fname} for code, fname in fields],
                    "entries": [{"name": ename, "values": values} for ename, values in entries]})
    return {"format": "database", "types": out}


def user_database():
    return database([("people", [(2000, "name")], [(key, [name]) for key, name in people()])])


def changeable_database():
    return database([("items", [(1000, "count"), (2000, "name")],
                      [("bread", [0, T("bread", "パン")]), ("oil", [0, T("lamp oil", "ランプの油")]),
                       ("lantern", [0, T("Old Lantern", "古いランタン")])])])


def system_database():
    maps = [("MapData\\Map000.mps", -1, -1, -1), ("MapData\\Map001.mps", -1, -1, -1),
            ("MapData\\Map002.mps", 1, -1, -1), ("MapData\\Map003.mps", 1, -1, -1),
            ("MapData\\Map004.mps", -1, 0, -1), ("MapData\\Map005.mps", -1, 1, 0)]
    sound = [(2000, "file"), (1000, "volume"), (1001, "pitch"), (1002, "loop")]
    names = [(2000, "name")]
    types = [
        ("maps", [(2000, "file"), (1000, "music"), (1001, "sound"), (1002, "loop"), (1003, "panorama")],
         [("", [f, m, s, 0, p]) for f, m, s, p in maps]),
        ("music", sound, [("title", ["Sound\\title.mid", 90, 0, 0]), ("village", ["Sound\\village.mid", 80, 0, 0]),
                          ("hill", ["Sound\\hill.mid", 85, 0, 0])]),
        ("background sounds", sound, [("cave", ["Sound\\cave.ogg", 60, 0, 0]),
                                      ("night", ["Sound\\night.ogg", 45, 0, 0])]),
        ("sound effects", sound, [(n, ["Sound\\%s.wav" % n, v, 0, 0]) for n, v in
                                  (("decide", 70), ("cursor", 60), ("cancel", 70), ("switch", 80), ("door", 80),
                                   ("chime", 70), ("boom", 90))]),
        ("string variable names", names, []),
        ("system string names", names, []),
        ("system variable names", names, []),
        ("start", [(1000, "value")], [("map", [TITLE_MAP]), ("x", [10]), ("y", [7])]),
        ("character images", [(2000, "file")], [("", [""])]),
        ("shadows", [(2000, "file")], [("", [""])]),
        ("window images", [(2000, "image"), (1000, "frames")],
         [("wait cursor", ["SystemFile\\WaitCursor.png", 2]), ("choice frame", ["SystemFile\\Window.png", 0]),
          ("choice cursor", ["SystemFile\\Cursor.png", 1])]),
        ("rule images", [(2000, "file")], [("", [""])]),
        ("colours", [(1000, "r"), (1001, "g"), (1002, "b")],
         [("", c) for c in ([255, 255, 255], [255, 255, 255], [255, 170, 90], [140, 200, 255], [170, 230, 150])]
         + [("", [255, 255, 255])] * 9),
        ("panorama and fog", [(2000, "image"), (1000, "sx"), (1001, "sy"), (1002, "div")],
         [("night sky", ["Picture\\night_sky.png", 1, 0, 4]), ("mist", ["Fog\\mist.png", 6, 2, 1])]),
    ]
    types += [("variable names %d" % k, names, []) for k in range(10)]
    return database(types)


def tileset():
    attributes = [15] * 8 + [15 if name in BLOCKED else 0 for name in TILES]
    attributes[1] = 15  # water
    attributes[8 + TILE["crown"]] = 16
    return {"format": "tileset", "attributeBytes": 4, "tilesets": [{
        "name": "demo", "baseImage": "MapChip\\demo_tiles.png",
        "autotiles": ["MapChip\\water.png", "", "", "", "", "", ""],
        "tags": [0] * len(attributes), "attributes": attributes}]}


def game_info():
    return {"format": "game-info", "settings": [32, 8, 4, 0, 60, 1, 0, 3, 1, 0, 0, 6, 6, 0, 0],
            "strings": [T("Lantern Night", "ランタンの夜"), "0000-0001", "", "IPAGothic", "", "", "",
                        "CharaChip\\hero.png"],
            "numbers": [], "archiveKey": ""}


def sources():
    return {
        "Game.dat.json": game_info(),
        "Data/BasicData/DataBase.dat.json": user_database(),
        "Data/BasicData/CDataBase.dat.json": changeable_database(),
        "Data/BasicData/SysDataBase.dat.json": system_database(),
        "Data/BasicData/CommonEvent.dat.json": common_events(),
        "Data/BasicData/TileSetData.dat.json": tileset(),
        "Data/MapData/Map001.mps.json": title_map(),
        "Data/MapData/Map002.mps.json": village(),
        "Data/MapData/Map003.mps.json": house(),
        "Data/MapData/Map004.mps.json": cave(),
        "Data/MapData/Map005.mps.json": hill(),
    }


def main():
    global LANG
    parser = argparse.ArgumentParser(description="Write the demo game's JSON sources for lantern-tool build.")
    parser.add_argument("--lang", choices=("en", "ja"), default="en", help="language of the texts (default en)")
    parser.add_argument("out", help="source folder to write (Game.dat.json, Data/...)")
    args = parser.parse_args()
    LANG = args.lang
    for rel, doc in sources().items():
        path = os.path.join(args.out, *rel.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f, ensure_ascii=False, indent=1)
    # Game.ini as Lantern writes it, so that a fresh copy starts without the first-start notice.
    with open(os.path.join(args.out, "Game.ini"), "wb") as f:
        f.write(b"Start=0\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\nSEandBGM=3\r\nFrameSkip=0")
    return 0


if __name__ == "__main__":
    sys.exit(main())
