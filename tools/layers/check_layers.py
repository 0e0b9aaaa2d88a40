#!/usr/bin/env python3
"""Checks the include structure of every source tree under src/.

1. The trees of src/ are stacked (TREE_LAYERS): a file may include headers of its own tree and of
   the trees below it, never of a tree on its level or above; every tree under src/ is listed.
2. The folders of each tree are stacked the same way (FOLDER_LAYERS): a file may include headers of
   its own folder and of the folders below it; every file stands in one of the listed folders.
   "." stands for the files directly in src/ or directly in a tree.
3. No include circles between modules (a module is a header with its source file), directly or
   through others.
4. Only the program's entry (ENTRY_TREES) and the back ends themselves include a back end
   (BACKEND_FOLDERS): the game and the engine run on whichever back end the entry installs.

A tree or folder that is not listed is a finding, so that nothing is left out of the check.

Usage: check_layers.py [SRC]   (SRC defaults to the src folder beside tools/). Exit 1 on a finding.
"""
import os
import re
import sys

# Names on one line are on one level and may not include each other. Each list runs from the top.
TREE_LAYERS = [
    ["."],                               # the program's entry
    ["run"],                             # the run around the game: the desktop and headless runs, records
    ["script"],                          # the game application
    ["dxdraw", "sound", "textscript"],   # display and drawing; the sound engine; the script engine
    ["lib"],                             # engine base, archives, XML reader, SQLite wrapper
    ["platform"],                        # our stand-in for the operating system
]
SCRIPT_LAYERS = [
    ["app"],                  # start-up and shutdown, window procedure, commands, menus, run environment
    ["screens", "dialogs"],   # title, album, replay, backlog, manual, endings, save and load; settings
    ["story"],                # game run, story run, node runner, page break, choices, selection screen
    ["present"],              # scene, pictures, sounds, volumes, screen effects, screen parts
    ["text"],                 # message text, views, window and reveal
    ["base"],                 # frame function, waits, input map, options, switches, speeds, configuration
    ["save"],                 # save database "save.dat", its records and slots
]
DXDRAW_LAYERS = [
    ["window"],               # window frame, display set-up, input devices
    ["picture", "text"],      # picture files and loading into surfaces; glyphs
    ["surface"],              # images, surfaces, the screen surface, sprites, quads
    ["view"],                 # view tree, drawing views, transforms, hover
    ["geometry", "raster"],   # rectangle helpers and the dirty-rectangle list; pixel kernels
]
LIB_LAYERS = [
    ["archive", "xml", "sqlite"],  # archives; the XML reader; the SQLite wrapper
    ["."],                         # wide text, errors, utilities, lists, pools, tasks
]
PLATFORM_LAYERS = [
    ["qt", "sdl", "headless"],  # back ends: the desktop toolkit, the audio output, the event script
    ["backend"],                # the back-end interface that fills the seams below
    ["display", "fonts"],       # the display device, the presenter, the letterbox; fonts and font list
    ["dialog"],                 # dialogs with their controls and templates, message boxes, the button ids
    ["window"],                 # windows and their queue, menus, accelerators, bitmaps
    ["input", "audio"],         # keyboard and mouse state, key codes; the audio device and mixer
    ["system"],                 # files, paths, profile, instance lock, clock, signals, debug output, text codecs
]
FOLDER_LAYERS = {
    ".": [["."]],
    "run": [["."]],
    "script": SCRIPT_LAYERS,
    "dxdraw": DXDRAW_LAYERS,
    "sound": [["."]],
    "textscript": [["."]],
    "lib": LIB_LAYERS,
    "platform": PLATFORM_LAYERS,
}
assert {tree for row in TREE_LAYERS for tree in row} == set(FOLDER_LAYERS), "every tree needs its folder stack"
# The back ends' folders, and the trees of the program's entry, which alone pick and install one.
BACKEND_FOLDERS = {("platform", "qt"), ("platform", "sdl"), ("platform", "headless")}
ENTRY_TREES = {".", "run"}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.MULTILINE)


def levels(rows):
    """{name: depth} of a layer list; a greater depth stands lower."""
    return {name: depth for depth, row in enumerate(rows) for name in row}


def read_includes(src):
    """{path under src: [(line, included path)]} for every header and source file under src."""
    files = {}
    for folder, _, names in os.walk(src):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            text = open(path, encoding="utf-8").read()
            found = []
            for match in INCLUDE.finditer(text):
                found.append((text.count("\n", 0, match.start()) + 1, match.group(1)))
            files[os.path.relpath(path, src).replace(os.sep, "/")] = found
    return files


def place(path):
    """The tree and the folder of a path under src ("." for the files directly in either)."""
    parts = path.split("/")
    tree = parts[0] if len(parts) > 1 else "."
    folder = parts[1] if len(parts) > 2 else "."
    return tree, folder


def unlisted(path):
    """Why a file stands outside the listed trees and folders, or None."""
    tree, folder = place(path)
    if tree not in FOLDER_LAYERS:
        return f"{path}: tree {tree} is not in the layer list"
    if folder not in levels(FOLDER_LAYERS[tree]):
        if folder == ".":
            return f"{path}: stands directly in {tree}, outside its layer folders"
        return f"{path}: folder {tree}/{folder} is not in the layer list"
    return None


def upward_includes(files):
    tree_level = levels(TREE_LAYERS)
    findings = []
    for path, includes in sorted(files.items()):
        outside = unlisted(path)
        if outside:
            findings.append(outside)
            continue
        tree, folder = place(path)
        for line, target in includes:
            if target not in files or unlisted(target):
                continue  # a header from outside src, or one that is a finding of its own
            there_tree, there_folder = place(target)
            if there_tree != tree:
                if tree_level[there_tree] <= tree_level[tree]:
                    findings.append(f"{path}:{line}: upward include of {target} (the tree {tree} may use "
                                    f"only the trees below it)")
                continue
            folder_level = levels(FOLDER_LAYERS[tree])
            if there_folder != folder and folder_level[there_folder] <= folder_level[folder]:
                findings.append(f"{path}:{line}: upward include of {target} ({tree}/{folder} may use only "
                                f"the folders below it)")
    return findings


def backend_includes(files):
    findings = []
    for path, includes in sorted(files.items()):
        if unlisted(path):
            continue
        here = place(path)
        if here[0] in ENTRY_TREES or here in BACKEND_FOLDERS:
            continue
        for line, target in includes:
            if target in files and place(target) in BACKEND_FOLDERS:
                findings.append(f"{path}:{line}: includes the back end {target} (only the program's entry and the "
                                f"back ends include a back end)")
    return findings


def include_circles(files):
    def module(path):
        return os.path.splitext(path)[0]

    graph = {}
    for path, includes in files.items():
        edges = graph.setdefault(module(path), set())
        for _, target in includes:
            if target in files and module(target) != module(path):
                edges.add(module(target))
    # Tarjan's strongly connected components, without recursion.
    index, low, on_stack, stack, circles = {}, {}, set(), [], []
    counter = 0
    for root in sorted(graph):
        if root in index:
            continue
        work = [(root, iter(sorted(graph[root])))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    circles.append("include circle: " + ", ".join(sorted(component)))
    return circles


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "src")
    files = read_includes(src)
    findings = upward_includes(files) + backend_includes(files) + include_circles(files)
    for finding in findings:
        print(finding)
    if findings:
        return 1
    print("layers: includes run downward, no circles")
    return 0


if __name__ == "__main__":
    sys.exit(main())
