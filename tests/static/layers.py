#!/usr/bin/env python3
"""The include layers of ARCHITECTURE.md, checked on the source tree.

ARCHITECTURE.md holds one table of layers (between the `layers:begin` and `layers:end` marks): each
row names a layer's folders (or single files), top row first. A file may include the files of its
own folder and of any folder in a lower row; folders that share a row never include one another.
The same table draws the picture under it, so the picture and the check cannot drift apart.

  layers.py check [SOURCE_DIR]      every include between folders, against the table
  layers.py graph [SOURCE_DIR]      the include arrows between folders, with their counts
  layers.py diagram [SOURCE_DIR]    the picture drawn from the table (as ARCHITECTURE.md shows it)
"""
import os
import re
import sys

BEGIN, END = "<!-- layers:begin -->", "<!-- layers:end -->"
PICTURE_BEGIN, PICTURE_END = "<!-- picture:begin -->", "<!-- picture:end -->"


def read_layers(root):
    """The table's rows, top first: a list of (units, text), a unit being a folder ("src/map/") or a
    file ("src/main.cpp")."""
    text = open(os.path.join(root, "ARCHITECTURE.md"), encoding="utf-8").read()
    if BEGIN not in text or END not in text:
        sys.exit("ARCHITECTURE.md has no layer table (%s ... %s)" % (BEGIN, END))
    table = text.split(BEGIN, 1)[1].split(END, 1)[0]
    rows = []
    for line in table.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 2 or not cells[0] or set(cells[0]) <= set("-: ") or cells[0] == "layer":
            continue
        units = re.findall(r"`([^`]+)`", cells[1])
        if not units:
            sys.exit("layer row without folders: " + line)
        rows.append((units, cells[0], cells[2] if len(cells) > 2 else ""))
    return rows


def unit_of(path, rows):
    """The table unit a source path (relative to the tree) belongs to, and its row; None when the
    path is on no row."""
    best = None
    for rank, (units, _, _) in enumerate(rows):
        for u in units:
            if path == u or (u.endswith("/") and path.startswith(u)):
                if best is None or len(u) > len(best[0]):
                    best = (u, rank)
    return best


def sources(root):
    for d, _, files in os.walk(os.path.join(root, "src")):
        for f in sorted(files):
            if f.endswith((".cpp", ".h")):
                yield os.path.relpath(os.path.join(d, f), root)


def includes(root, path):
    """(line number, included path relative to the tree) for each project include of `path`."""
    for n, line in enumerate(open(os.path.join(root, path), encoding="utf-8", errors="replace"), 1):
        m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
        if m:
            yield n, "src/" + m.group(1)


def check(root):
    rows = read_layers(root)
    bad, unplaced = [], []
    for path in sources(root):
        here = unit_of(path, rows)
        if here is None:
            unplaced.append(path)
            continue
        for n, inc in includes(root, path):
            there = unit_of(inc, rows)
            if there is None:
                if not os.path.exists(os.path.join(root, inc)):
                    continue  # a system header spelled with quotes
                unplaced.append(inc)
                continue
            if there[0] == here[0]:
                continue
            if there[1] <= here[1]:
                how = "the same row" if there[1] == here[1] else "a higher row"
                bad.append("%s:%d includes %s (%s)" % (path, n, inc[4:], how))
    for p in sorted(set(unplaced)):
        print("on no layer of ARCHITECTURE.md: " + p)
    for b in bad:
        print("include against the layers: " + b)
    return 1 if bad or unplaced else 0


def graph(root):
    rows = read_layers(root)
    arrows = {}
    for path in sources(root):
        here = unit_of(path, rows)
        for _, inc in includes(root, path):
            there = unit_of(inc, rows)
            if here and there and here[0] != there[0]:
                key = (here[0], there[0])
                arrows[key] = arrows.get(key, 0) + 1
    against = 0
    for (a, b), n in sorted(arrows.items()):
        up = unit_of(b, rows)[1] <= unit_of(a, rows)[1]
        against += up
        print("%-16s -> %-16s %3d%s" % (a, b, n, "   AGAINST THE LAYERS" if up else ""))
    print("%d arrows between folders, %d against the layers" % (len(arrows), against))
    return 0


def picture(root):
    """The picture of the table: one line per row, top first, joined by a bar."""
    rows = read_layers(root)
    lines = []
    for i, (units, _, says) in enumerate(rows):
        names = "  ".join(u.rstrip("/").replace("src/", "") for u in units)
        lines.append("%-34s %s" % (names, says))
        if i + 1 < len(rows):
            lines.append("  |")
    return "\n".join(lines)


def diagram(root):
    print(picture(root))
    return 0


def picture_matches(root):
    text = open(os.path.join(root, "ARCHITECTURE.md"), encoding="utf-8").read()
    if PICTURE_BEGIN not in text or PICTURE_END not in text:
        print("ARCHITECTURE.md has no picture (%s ... %s)" % (PICTURE_BEGIN, PICTURE_END))
        return 1
    shown = text.split(PICTURE_BEGIN, 1)[1].split(PICTURE_END, 1)[0].strip().strip("`").strip()
    if shown != picture(root).strip():
        print("ARCHITECTURE.md's picture is not the one its layer table draws; it should read:")
        print(picture(root))
        return 1
    return 0


if __name__ == "__main__":
    verb = sys.argv[1] if len(sys.argv) > 1 else "check"
    root = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..")
    if verb == "check":
        sys.exit(check(root) or picture_matches(root))
    if verb == "graph":
        sys.exit(graph(root))
    if verb == "diagram":
        sys.exit(diagram(root))
    sys.exit(__doc__)
