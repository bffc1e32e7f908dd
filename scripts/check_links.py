#!/usr/bin/env python3
"""Checks that the build states its graph: each source folder links, by name, exactly the
libraries of the folders whose headers it includes, and no library links another that
links it back, directly or further round.

The graph is CMake's own: the tree is configured into a scratch folder (the tests, the
benchmarks and the fuzz targets included) with a code-model query, which names every
target's sources, and a Graphviz file, which names every target's direct links. A folder's
includes are the `#include "folder/file.h"` lines of the files directly inside it.

Usage: scripts/check_links.py [SOURCE_DIR]; exit status 1 when anything is off.
"""

import glob
import json
import os
import re
import subprocess
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', re.MULTILINE)
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"', re.MULTILINE)
SOURCE_ENDINGS = (".cpp", ".cc", ".h", ".hpp")
LIBRARY_TYPES = ("STATIC_LIBRARY", "SHARED_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY")


def configure(source, scratch):
    query = os.path.join(scratch, ".cmake", "api", "v1", "query")
    os.makedirs(query)
    open(os.path.join(query, "codemodel-v2"), "w").close()
    dot = os.path.join(scratch, "graph.dot")
    command = ["cmake", "-S", source, "-B", scratch, "-DV6_TESTS=ON", "-DV6_BENCH=ON",
               "-DV6_FUZZ=ON", "--graphviz=" + dot]
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("check_links: configuring failed:\n" + run.stdout + run.stderr)
    return dot


def read_targets(source, scratch):
    """Each target's name, type and the source folders of its compiled files."""
    reply = os.path.join(scratch, ".cmake", "api", "v1", "reply")
    index = json.load(open(max(glob.glob(os.path.join(reply, "index-*.json")))))
    model = json.load(open(os.path.join(reply, index["reply"]["codemodel-v2"]["jsonFile"])))
    targets = {}
    for ref in model["configurations"][0]["targets"]:
        t = json.load(open(os.path.join(reply, ref["jsonFile"])))
        folders = set()
        for s in t.get("sources", []):
            path = s["path"]
            if os.path.isabs(path):  # generated in the build folder: no folder of ours
                continue
            folders.add(os.path.dirname(path))
        targets[t["name"]] = (t["type"], folders)
    return targets


def read_links(dot):
    text = open(dot).read()
    names = dict(NODE.findall(text))
    return [(names[a], names[b]) for a, b in EDGE.findall(text)]


def folder_includes(source, folder):
    found = set()
    for name in sorted(os.listdir(os.path.join(source, folder))):
        if not name.endswith(SOURCE_ENDINGS):
            continue
        text = open(os.path.join(source, folder, name), encoding="utf-8", errors="replace").read()
        for header in INCLUDE.findall(text):
            if "/" in header:
                found.add((os.path.dirname(header), name))
    return found


def find_cycle(graph):
    """One cycle of the directed graph as a list of its nodes, or None."""
    state = {}
    path = []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                cycle = visit(nxt)
                if cycle:
                    return cycle
        path.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def main():
    source = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                             os.path.join(os.path.dirname(__file__), ".."))
    with tempfile.TemporaryDirectory(prefix="v6-links-") as scratch:
        dot = configure(source, scratch)
        targets = read_targets(source, scratch)
        links = read_links(dot)

    problems = []
    folder_of = {}  # library -> its source folder
    targets_in = {}  # folder -> the targets built from it
    for name, (kind, folders) in targets.items():
        if len(folders) > 1:
            problems.append(f"{name} is built from several folders: {', '.join(sorted(folders))}")
        for folder in folders:
            targets_in.setdefault(folder, set()).add(name)
            if kind in LIBRARY_TYPES:
                folder_of[name] = folder
    library_folders = set(folder_of.values())

    graph = {}
    for a, b in links:
        if a in folder_of and b in folder_of:
            graph.setdefault(a, set()).add(b)

    for folder in sorted(targets_in):
        linked = {folder_of[b] for a, b in links if a in targets_in[folder] and b in folder_of}
        linked.discard(folder)
        included = {}
        for header_folder, name in folder_includes(source, folder):
            if header_folder != folder and header_folder in library_folders:
                included.setdefault(header_folder, name)
        where = folder or "(top)"
        for missing in sorted(set(included) - linked):
            problems.append(f"{where}/ includes {missing}/ ({included[missing]}) "
                            f"but does not link its library")
        for extra in sorted(linked - set(included)):
            problems.append(f"{where}/ links the library of {extra}/ but includes none of it")

    cycle = find_cycle(graph)
    if cycle:
        problems.append("libraries link each other: " + " -> ".join(cycle))

    if problems:
        for p in problems:
            print("check_links: " + p, file=sys.stderr)
        sys.exit(1)
    print(f"check_links: {len(targets_in)} folders link what they include; "
          f"the {len(folder_of)} libraries link one way")


if __name__ == "__main__":
    main()
