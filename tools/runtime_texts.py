#!/usr/bin/env python3
"""The runtime's own texts and their gettext catalogs (po/).

Every string literal under src/ that holds a non-ASCII character is a text
the runtime can show (a message box, an error notice, the title bar, the
test-play screens), unless NOT_SHOWN lists it. Catalog keys are the texts as
the player sees them in UTF-8, with carriage returns dropped (gettext keys
cannot hold them; the lookup drops them too).

    runtime_texts.py --root DIR --pot       rewrite po/lantern.pot from the code
    runtime_texts.py --root DIR --check     exit 1 when po/lantern.pot is stale or
                                            a catalog in po/ lacks a text
    runtime_texts.py --root DIR --table OUT write the C++ table of the keys
                                            (the lookup matches formatted texts
                                            against them)
"""
import argparse
import pathlib
import re
import sys

DOMAIN = "lantern"

# Literals that are data, not texts the runtime shows the player: names of
# fonts and keys that games ask for or read, defaults that stand in for
# game data, and bytes written into Game.ini.
NOT_SHOWN = {
    "src/platform/fonts/font_catalog.cpp": None,  # font names the game asks for
    "src/platform/fonts/font_names.cpp": None,
    "src/presentation/text/text_fonts.h": None,
    "src/presentation/text/text_fonts.cpp": {"ＭＳ ゴシック"},
    "src/platform/sdl/sdl_text_entry.cpp": {"ＭＳ ゴシック"},
    "src/input/key_config.cpp": None,  # key names scripts read
    "src/data/game_info.cpp": {"新規ゲーム名"},  # the title of a game without one
    "src/map/map_data.cpp": {"なし"},  # the header of a map before it is read
    "src/map/map_data.h": None,
    "src/shell/launch_settings.cpp": None,  # the comment inside Game.ini
    "src/platform/headless/input_script.cpp": None,  # the bytes of a byte-order mark
    "src/shell/diagnostics.cpp": {"■", "★"},  # the marks of the load bar
}

SPEC = re.compile(r"%(?:%|[-+ 0#]*\d*(?:\.\d+)?[hlLqjzt]*[diouxXcs])")
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0"}


def strip_comments(code):
    """The code with comments blanked; string and character literals kept."""
    out, i, n = [], 0, len(code)
    while i < n:
        c = code[i]
        if code.startswith("//", i):
            j = code.find("\n", i)
            i = n if j < 0 else j
        elif code.startswith("/*", i):
            j = code.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif c in "\"'":
            if c == '"' and i > 0 and code[i - 1] == "R":  # raw strings hold no runtime text
                j = code.find(')"', i)
                i = n if j < 0 else j + 2
                continue
            j = i + 1
            while j < n and code[j] != c:
                j += 2 if code[j] == "\\" else 1
            out.append(code[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def unescape(body):
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        e = body[i + 1]
        if e in "uU":
            width = 4 if e == "u" else 8
            out.append(chr(int(body[i + 2:i + 2 + width], 16)))
            i += 2 + width
        elif e == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(chr(int(m.group(0), 16)))
            i += 2 + len(m.group(0))
        else:
            out.append(ESCAPES.get(e, e))
            i += 2
    return "".join(out)


# Adjacent literals ("a" "b") are one text, as the compiler joins them.
LITERALS = re.compile(r'(?:u8)?"((?:[^"\\\n]|\\.)*)"(?:\s*(?:u8)?"((?:[^"\\\n]|\\.)*)")*')
ONE = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def key_of(text):
    return text.replace("\r", "")


def extract(root):
    """{key: [places]} of every runtime text in the code under root/src."""
    texts = {}
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        rel = path.relative_to(root).as_posix()
        skip = NOT_SHOWN.get(rel, set())
        if rel in NOT_SHOWN and skip is None:
            continue
        code = strip_comments(path.read_text(encoding="utf-8"))
        for m in LITERALS.finditer(code):
            text = "".join(unescape(p) for p in ONE.findall(m.group(0)))
            if all(ord(ch) < 128 for ch in text) or text in skip:
                continue
            line = code.count("\n", 0, m.start()) + 1
            texts.setdefault(key_of(text), []).append("%s:%d" % (rel, line))
    return texts


def po_quote(text):
    s = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    parts = s.split("\n")
    if len(parts) == 1:
        return '"%s"' % s
    lines = [p + "\\n" for p in parts[:-1]] + ([parts[-1]] if parts[-1] else [])
    return '""\n' + "\n".join('"%s"' % p for p in lines)


def write_pot(root, texts):
    out = ['# The runtime\'s own texts, keyed by the text as shown (UTF-8, no carriage returns).',
           '# Written by tools/runtime_texts.py --pot from the code; do not edit.',
           'msgid ""', 'msgstr ""',
           '"Content-Type: text/plain; charset=UTF-8\\n"', '"Content-Transfer-Encoding: 8bit\\n"', '']
    for key in sorted(texts):
        out.append("#: " + " ".join(texts[key]))
        if SPEC.search(key):
            out.append("#, c-format")
        out.append("msgid " + po_quote(key))
        out.append('msgstr ""')
        out.append("")
    (root / "po" / (DOMAIN + ".pot")).write_text("\n".join(out), encoding="utf-8")


def read_po(path):
    """{msgid: msgstr} of a .po or .pot file (the header entry left out)."""
    entries, cur, field = {}, None, None

    def finish():
        if cur and cur.get("msgid"):
            entries[cur["msgid"]] = cur.get("msgstr", "")

    for raw in path.read_text(encoding="utf-8").splitlines():
        line = raw.strip()
        m = re.match(r'(msgid|msgstr)\s+"(.*)"$', line)
        if m:
            if m.group(1) == "msgid":
                finish()
                cur = {}
            field = m.group(1)
            cur[field] = unescape(m.group(2))
        elif line.startswith('"') and cur is not None and field:
            cur[field] += unescape(line[1:-1])
        elif not line or line.startswith("#"):
            field = None if not line else field
    finish()
    return entries


def check(root, texts):
    problems = []
    pot = read_po(root / "po" / (DOMAIN + ".pot"))
    for key in sorted(set(texts) - set(pot)):
        problems.append("po/lantern.pot lacks %r (%s): run tools/runtime_texts.py --pot" % (key, texts[key][0]))
    for key in sorted(set(pot) - set(texts)):
        problems.append("po/lantern.pot still holds %r, which the code no longer has" % key)
    for po in sorted((root / "po").glob("*.po")):
        entries = read_po(po)
        for key in sorted(texts):
            if not entries.get(key):
                problems.append("%s has no translation of %r (%s)" % (po.relative_to(root), key, texts[key][0]))
        for key, value in entries.items():
            if key in texts and [s for s in SPEC.findall(key) if s != "%%"] != \
                    [s for s in SPEC.findall(value) if s != "%%"]:
                problems.append("%s: the translation of %r must keep its placeholders in order" %
                                (po.relative_to(root), key))
    return problems


def cpp_quote(text):
    return '"' + "".join(
        "\\\\" if ch == "\\" else '\\"' if ch == '"' else "\\n" if ch == "\n" else ch for ch in text) + '"'


def write_table(pot_path, out_path):
    keys = sorted(read_po(pot_path))
    body = ["// The keys of po/lantern.pot, written by tools/runtime_texts.py --table.",
            "#include <string_view>", "#include <span>", "", "namespace lantern {", "namespace {",
            "constexpr std::string_view kKeys[] = {"]
    body += ["    %s," % cpp_quote(k) for k in keys]
    body += ["};", "}  // namespace", "",
             "std::span<const std::string_view> RuntimeTextKeys() { return kKeys; }", "",
             "}  // namespace lantern", ""]
    out_path.parent.mkdir(parents=True, exist_ok=True)
    text = "\n".join(body)
    if not out_path.exists() or out_path.read_text(encoding="utf-8") != text:
        out_path.write_text(text, encoding="utf-8")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    ap.add_argument("--pot", action="store_true", help="rewrite po/lantern.pot from the code")
    ap.add_argument("--check", action="store_true", help="check po/ against the code")
    ap.add_argument("--table", type=pathlib.Path, metavar="OUT", help="write the C++ table of the keys")
    args = ap.parse_args()
    if args.table:
        write_table(args.root / "po" / (DOMAIN + ".pot"), args.table)
        return 0
    texts = extract(args.root)
    if args.pot:
        write_pot(args.root, texts)
        print("po/lantern.pot: %d texts" % len(texts))
    if args.check:
        problems = check(args.root, texts)
        for p in problems:
            print(p)
        if problems:
            return 1
        print("po/: %d texts, every catalog complete" % len(texts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
