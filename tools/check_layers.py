#!/usr/bin/env python3
"""Checks that includes under src/ flow one way through the engine's layers.

Each folder has a rank; a file may include files of its own rank or lower, never a
higher one. The script compiler, VM, bytecode container and their support lists form a
leaf: they include only each other and the platform log.

  platform 0 <- scene 1 <- services 2 <- core 3 <- script/api 4
             <- levels, vignettes, frontend 5

The script host (one compiler, one executer, the event callers) belongs to the leaf: it
knows neither the world nor the script API, which hand it their hooks at start-up, so
the world can raise script events through it.

The engine's assembly (start-up, which creates the managers in order and installs the
callbacks through which lower layers reach higher ones) is the one place that sees every
layer; its files are listed in ASSEMBLY. KNOWN lists single includes that are still
waiting for their own fix, each with the reason; an entry there is reported as a note,
never as a failure, and should go as soon as its include has gone.

The entry point src/main.cpp and files outside the listed folders are not checked.

Usage: check_layers.py [SRC_DIR]   (default: the src/ folder next to tools/)
Prints each offending include as "file:line: #include "x" (from rank -> rank)" and
exits 1 when there is any; exits 0 and prints a one-line summary otherwise.
"""
import os
import re
import sys

# Longest prefix wins, so script/api is matched before a bare "script".
RANKS = {
    "platform": 0,
    "scene": 1,
    "services": 2,
    "core": 3,
    "script/api": 4,
    "levels": 5,
    "vignettes": 5,
    "frontend": 5,
}
LEAF = ("script/compiler", "script/vm", "script/bytecode", "script/support", "script/host")
# What the leaf may reach outside itself.
LEAF_ALLOWED = ("platform/logger.h",)

ASSEMBLY = ("core/app_main.cpp",)
KNOWN = {}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def classify(rel):
    """Returns ("leaf", None), ("rank", n) or (None, None) for a path relative to src/."""
    rel = rel.replace(os.sep, "/")
    for leaf in LEAF:
        if rel == leaf or rel.startswith(leaf + "/"):
            return "leaf", None
    best = None
    for folder, rank in RANKS.items():
        if rel.startswith(folder + "/") and (best is None or len(folder) > len(best[0])):
            best = (folder, rank)
    if best:
        return "rank", best[1]
    return None, None


def describe(kind, rank):
    return "leaf" if kind == "leaf" else str(rank)


def check(src):
    problems = []
    notes = []
    checked = 0
    for root, _dirs, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc", ".inc")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            kind, rank = classify(rel)
            if kind is None or rel in ASSEMBLY:
                continue
            checked += 1
            with open(path, encoding="utf-8", errors="replace") as f:
                for lineno, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    tkind, trank = classify(target)
                    if tkind is None:
                        continue  # a same-folder name or a file outside the layers
                    bad = False
                    if kind == "leaf":
                        bad = tkind != "leaf" and target not in LEAF_ALLOWED
                    elif tkind == "leaf":
                        bad = False  # every layer may use the script engine's leaf
                    else:
                        bad = trank > rank
                    if bad and (rel, target) in KNOWN:
                        notes.append('%s:%d: #include "%s" (known: %s)' % (
                            rel, lineno, target, KNOWN[(rel, target)]))
                    elif bad:
                        problems.append('%s:%d: #include "%s" (from %s -> %s)' % (
                            rel, lineno, target, describe(kind, rank),
                            describe(tkind, trank)))
    return checked, problems, notes


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    src = argv[1] if len(argv) > 1 else os.path.join(here, "..", "src")
    if not os.path.isdir(src):
        print("check_layers: no such folder: %s" % src, file=sys.stderr)
        return 2
    checked, problems, notes = check(src)
    for n in notes:
        print("note: " + n)
    for p in problems:
        print(p)
    if problems:
        print("check_layers: %d upward include(s) in %d files" % (len(problems), checked))
        return 1
    print("check_layers: %d files, includes flow one way" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
