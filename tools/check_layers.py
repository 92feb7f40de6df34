#!/usr/bin/env python3
"""Checks that every #include under src/ keeps to the floors of docs/architecture.md.

A file may include headers of its own folder and of folders on lower floors;
folders from the world up may also include runtime/runtime.h. The floors and
the listed exceptions are read from the architecture page itself, so the page
and the check cannot drift apart. Exits 1 and prints one line per offending
include; `--table` prints, per folder, the folders it includes and how often.
"""
import argparse
import collections
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
CONTEXT = "runtime/runtime.h"


def read_page(page):
    floors, exceptions = {}, set()
    for line in page.read_text(encoding="utf-8").splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 3:
            continue
        if cells[0].isdigit():
            for folder in re.findall(r"`([a-z_]+)/`", cells[1]):
                floors[folder] = int(cells[0])
        else:
            pair = [re.fullmatch(r"`([^`]+)`", c) for c in cells[:2]]
            if all(pair) and pair[0].group(1).startswith("src/"):
                exceptions.add((pair[0].group(1), pair[1].group(1)))
    return floors, exceptions


def folder_of(path):
    parts = pathlib.PurePosixPath(path).parts
    return parts[0] if len(parts) > 1 else None


def scan(src):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(src.parent).as_posix()
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if m:
                yield rel, number, m.group(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent, type=pathlib.Path,
                        help="the checkout (default: the one holding this script)")
    parser.add_argument("--table", action="store_true", help="print the include counts per folder")
    args = parser.parse_args()
    floors, exceptions = read_page(args.root / "docs" / "architecture.md")
    if not floors:
        print("check_layers: no floors table found in docs/architecture.md", file=sys.stderr)
        return 1
    counts = collections.defaultdict(collections.Counter)
    bad, used = [], set()
    for rel, number, header in scan(args.root / "src"):
        me = pathlib.PurePosixPath(rel).parts[1]
        them = folder_of(header)
        if me not in floors:
            if me != "empty.cpp":
                bad.append(f"{rel}: folder {me}/ has no floor in docs/architecture.md")
            continue
        if them is None or them == me or them not in floors:
            continue
        if header != CONTEXT:
            counts[me][them] += 1
        if header == CONTEXT and floors[me] >= floors.get("map", 0):
            continue
        if floors[them] < floors[me]:
            continue
        if (rel, header) in exceptions:
            used.add((rel, header))
            continue
        bad.append(f"{rel}:{number}: {me}/ (floor {floors[me]}) includes {header} (floor {floors[them]})")
    for rel, header in sorted(exceptions - used):
        bad.append(f"docs/architecture.md: the exception {rel} -> {header} is no longer needed; remove it")
    if args.table:
        for folder in sorted(floors, key=lambda f: (floors[f], f)):
            row = ", ".join(f"{k} ({v})" for k, v in counts[folder].most_common())
            print(f"| {folder}/ | {row} |")
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
