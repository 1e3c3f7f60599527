#!/usr/bin/env python3
"""Checks that a document of the tree names only paths that exist in it.

  check_named_paths.py ROOT DOCUMENT [--linked-from FILE]

A path is a link target, or a code span without blanks that holds a '/' or ends in a source
file's extension. One with a '/' must exist below ROOT, or below ROOT/src, as the includes write
it; a '*' in it must match at least one file. A bare file name must be the name of some file of
the tree. Paths below build/ are what a build makes and are not looked for. With --linked-from,
FILE must link to DOCUMENT. Prints each fault with its line; exit code 1 when there is one.
"""
import argparse
import glob
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".h", ".def", ".py", ".sh", ".md", ".txt", ".ini", ".rc", ".cmake",
                  ".nsi", ".in", ".manifest")
SKIPPED_DIRS = {".git", "build"}


def tree_names(root):
    names = set()
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS]
        names.update(files)
    return names


def named_paths(text):
    """(line, path) for every path the Markdown text names."""
    for number, line in enumerate(text.splitlines(), 1):
        for target in re.findall(r"\]\(([^)#\s]+)", line):
            if "://" not in target:
                yield number, target
        for span in re.findall(r"`([^`]+)`", line):
            if re.search(r"\s", span) or span.startswith("-"):
                continue
            if "/" in span or span.endswith(SOURCE_ENDINGS):
                yield number, span


def exists(root, path, names):
    if path.startswith("build/"):
        return True
    if "/" not in path.rstrip("/"):
        return path.rstrip("/") in names or os.path.exists(os.path.join(root, path))
    for base in (root, os.path.join(root, "src")):
        candidate = os.path.join(base, path)
        if "*" in path:
            if glob.glob(candidate):
                return True
        elif os.path.exists(candidate):
            return True
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("document")
    parser.add_argument("--linked-from")
    args = parser.parse_args()
    with open(args.document, encoding="utf-8") as f:
        text = f.read()
    names = tree_names(args.root)
    faults = ["%s:%d: names %s, which the tree does not hold" % (args.document, line, path)
              for line, path in named_paths(text) if not exists(args.root, path, names)]
    if args.linked_from:
        with open(args.linked_from, encoding="utf-8") as f:
            target = os.path.relpath(args.document, os.path.dirname(os.path.abspath(args.linked_from)))
            if "](%s)" % target not in f.read():
                faults.append("%s: does not link to %s" % (args.linked_from, target))
    for fault in faults:
        print(fault)
    if not any(True for _ in named_paths(text)):
        faults.append("no paths")
        print("%s: names no path at all; is it the right file?" % args.document)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
