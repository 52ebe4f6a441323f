#!/usr/bin/env python3
"""The libraries below common/ stand in floors: each one uses only libraries below it.

Reads every CMakeLists.txt below common/ (the library targets of a folder and the zrn_* targets
each one links: the DEPS and PUBLIC_LIBS of zrn_library, add_library, target_link_libraries) and
every #include "..." of the sources there, and fails when

  - the DEPS of the libraries form a cycle, or
  - a library uses a library that is not below it: a folder includes a header of another folder,
    or links it, while the DEPS lead from the other folder back to it or not to it at all.

Today's tree still has such arrows: each one stands in the known list (cmake/LayerCheckKnown.txt)
as "<folder> -> <folder>: <why>", and the DEPS edges listed there count as going up. An arrow that
is not listed fails, and so does a listed arrow that is gone, so the list only shrinks.

Needs no build: ./run test runs it first. --floors prints the floors of today's tree.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
TARGET = re.compile(r"\bzrn_\w+")
COMMAND = re.compile(r"[A-Za-z_]\w*\s*\(")
KNOWN_LINE = re.compile(r"^(\S+)\s*->\s*(\S+)\s*:\s*(\S.*)$")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".inl")


def cmake_commands(text):
    """The commands of a CMake file as (name, [arguments]), comments and quotes handled."""
    commands = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "#":
            i = text.find("\n", i)
            if i < 0:
                break
            continue
        m = COMMAND.match(text, i)
        if not m:
            i += 1
            continue
        name = m.group(0).split("(")[0].strip().lower()
        i = m.end()
        args, word, depth = [], "", 1
        while i < n and depth:
            c = text[i]
            if c == '"':
                end = i + 1
                while end < n and text[end] != '"':
                    end += 2 if text[end] == "\\" else 1
                word += text[i + 1:end]
                i = end + 1
                continue
            if c == "#":
                i = text.find("\n", i)
                i = n if i < 0 else i
                continue
            if c == "(":
                depth += 1
            elif c == ")":
                depth -= 1
                if not depth:
                    break
            if c.isspace() or c in "()":
                if word:
                    args.append(word)
                word = ""
            else:
                word += c
            i += 1
        if word:
            args.append(word)
        commands.append((name, args))
        i += 1
    return commands


class Tree:
    """The libraries of one source tree: folders (relative to common/), links and includes."""

    def __init__(self, root):
        self.common = os.path.join(root, "common")
        self.target_folder = {}  # zrn_* target -> folder
        self.links = defaultdict(set)  # target -> zrn_* names it links
        self.link_site = {}  # (target, linked) -> "file" for messages
        self.folders = set()
        for dirpath, dirnames, filenames in os.walk(self.common):
            dirnames.sort()
            if "CMakeLists.txt" in filenames:
                self._read_cmake(dirpath)
        # Folder -> folder arrows with where each comes from.
        self.deps = defaultdict(set)
        self.evidence = defaultdict(list)
        for target, linked in self.links.items():
            for other in sorted(linked):
                a, b = self.target_folder[target], self.target_folder.get(other)
                if b is None or a == b:
                    continue
                self.deps[a].add(b)
                self.evidence[(a, b)].append("%s links %s" % (self.link_site[(target, other)], other))
        self.includes = defaultdict(set)
        self._read_sources()

    def _read_cmake(self, dirpath):
        folder = os.path.relpath(dirpath, self.common).replace(os.sep, "/")
        path = os.path.join(dirpath, "CMakeLists.txt")
        with open(path, encoding="utf-8") as f:
            commands = cmake_commands(f.read())
        shown = os.path.relpath(path, os.path.dirname(self.common))
        for name, args in commands:
            if not args:
                continue
            target = args[0]
            if name in ("zrn_library", "add_library") and TARGET.fullmatch(target):
                self.target_folder[target] = folder
                self.folders.add(folder)
            if name in ("zrn_library", "target_link_libraries") and TARGET.fullmatch(target):
                for arg in args[1:]:
                    for other in TARGET.findall(arg):
                        self.links[target].add(other)
                        self.link_site.setdefault((target, other), shown)

    def folder_of(self, relative):
        """The library folder that holds a path relative to common/ (the deepest one), or None."""
        parts = relative.split("/")
        for k in range(len(parts) - 1, 0, -1):
            folder = "/".join(parts[:k])
            if folder in self.folders:
                return folder
        return None

    def _read_sources(self):
        for dirpath, dirnames, filenames in os.walk(self.common):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                relative = os.path.relpath(path, self.common).replace(os.sep, "/")
                a = self.folder_of(relative)
                if a is None:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for m in INCLUDE.finditer(text):
                    header = m.group(1)
                    # A header beside the source is its own folder's.
                    if os.path.exists(os.path.join(dirpath, header)):
                        header = os.path.relpath(os.path.join(dirpath, header), self.common).replace(os.sep, "/")
                    b = self.folder_of(header)
                    if b is None or b == a:
                        continue
                    self.includes[a].add(b)
                    line = text.count("\n", 0, m.start()) + 1
                    self.evidence[(a, b)].append('common/%s:%d includes "%s"' % (relative, line, m.group(1)))


def read_known(path):
    """The known arrows: {(a, b): reason}, and the faults of the file itself."""
    known, faults = {}, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            m = KNOWN_LINE.match(line)
            if not m:
                faults.append('%s:%d: not "<folder> -> <folder>: <why>": %s' % (path, number, line))
            elif (m.group(1), m.group(2)) in known:
                faults.append("%s:%d: listed twice: %s -> %s" % (path, number, m.group(1), m.group(2)))
            else:
                known[(m.group(1), m.group(2))] = m.group(3)
    return known, faults


def cycles(nodes, edges):
    """The strongly connected parts of more than one node (Tarjan), each as a sorted list."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return found


def one_cycle(part, edges):
    """One closed path through the first node of a strongly connected part."""
    start, members = part[0], set(part)
    # Breadth first from the start back to it, inside the part.
    previous, frontier = {start: None}, [start]
    while frontier:
        following = []
        for v in frontier:
            for w in sorted(edges.get(v, ())):
                if w == start:
                    path = [start]
                    while v is not None:
                        path.append(v)
                        v = previous[v]
                    return list(reversed(path))
                if w in members and w not in previous:
                    previous[w] = v
                    following.append(w)
        frontier = following
    return part


def reachable(start, edges):
    seen, todo = set(), [start]
    while todo:
        for w in edges.get(todo.pop(), ()):
            if w not in seen:
                seen.add(w)
                todo.append(w)
    return seen


def check(tree, known):
    """The faults of the tree against the known arrows (each a headline and its lines), and the
    DEPS without the known arrows."""
    faults = []
    # The DEPS without the listed arrows: what stays must be free of cycles.
    down = {a: {b for b in bs if (a, b) not in known} for a, bs in tree.deps.items()}
    for part in cycles(tree.folders, down):
        path = one_cycle(part, down)
        lines = [e for a, b in zip(path, path[1:]) for e in tree.evidence[(a, b)] if " links " in e]
        faults.append(("the DEPS form a cycle: %s (the cycle joins %s)" % (" -> ".join(path), ", ".join(part)), lines))
    if faults:
        # Inside a cycle everything is below everything: the arrows are judged once it is gone.
        return faults, down
    below = {a: reachable(a, down) for a in tree.folders}
    arrows = set()
    for a in tree.folders:
        for b in tree.deps.get(a, set()) | tree.includes.get(a, set()):
            if b not in below[a]:
                arrows.add((a, b))
    for a, b in sorted(arrows - set(known)):
        lines = tree.evidence[(a, b)]
        more = ["and %d more" % (len(lines) - 5)] if len(lines) > 5 else []
        faults.append(("%s uses %s, which is not below it" % (a, b), lines[:5] + more))
    for a, b in sorted(set(known) - arrows):
        faults.append(("%s -> %s is in the known list but no longer goes up: remove its line" % (a, b), []))
    return faults, down


def floors(tree, down):
    """Floor of each folder: 1 for one that uses no other, else one above the highest it uses."""
    floor = {}

    def of(v, trail=()):
        if v not in floor:
            if v in trail:
                return 0  # a cycle, reported as a fault
            floor[v] = 1 + max((of(w, trail + (v,)) for w in down.get(v, ())), default=0)
        return floor[v]

    for v in tree.folders:
        of(v)
    return floor


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.dirname(here), help="the source tree (default: this one)")
    parser.add_argument("--known", help="the known list (default: cmake/LayerCheckKnown.txt of the tree)")
    parser.add_argument("--floors", action="store_true", help="print the floors and the arrows going up")
    options = parser.parse_args()
    known_path = options.known or os.path.relpath(os.path.join(options.root, "cmake", "LayerCheckKnown.txt"))
    known, faults = read_known(known_path)
    tree = Tree(options.root)
    found, down = check(tree, known)
    faults = [(fault, []) for fault in faults] + found
    if options.floors:
        floor = floors(tree, down)
        for level in sorted(set(floor.values()), reverse=True):
            print("floor %2d: %s" % (level, "  ".join(sorted(f for f in floor if floor[f] == level))))
        for (a, b), why in sorted(known.items()):
            print("up: %s -> %s: %s" % (a, b, why))
    if faults:
        print("Layer check failed: %d fault(s) in the layers of the libraries of common/"
              " (cmake/LayerCheck.py, known arrows in %s):" % (len(faults), known_path))
        for fault, lines in faults:
            print("  " + fault)
            for line in lines:
                print("      " + line)
        return 1
    print("Layer check: %d libraries, %d arrows, %d known to go up" %
          (len(tree.folders), sum(len(tree.deps[a] | tree.includes[a]) for a in tree.folders), len(known)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
