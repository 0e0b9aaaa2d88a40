#!/usr/bin/env python3
"""Checks the include structure of the game application, the sound engine and the platform layer.

1. The folders of each tree in LAYERS (src/script, src/platform) are stacked: a file may include
   headers of its own folder and of the folders below it, never of a folder on its level or above;
   every file stands in one of the listed folders.
2. No include circles between modules (a module is a header with its source file) in the trees of
   CIRCLE_FREE, directly or through others.

Usage: check_layers.py [SRC]   (SRC defaults to the src folder beside tools/). Exit 1 on a finding.
"""
import os
import re
import sys

# Each tree's folders from the top; folders on one line are on one level and may not include
# each other.
SCRIPT_LAYERS = [
    ["app"],                  # start-up and shutdown, window procedure, commands, menus, run environment
    ["screens", "dialogs"],   # title, album, replay, backlog, manual, endings, save and load; settings
    ["story"],                # game run, story run, node runner, page break, choices, selection screen
    ["present"],              # scene, pictures, sounds, volumes, screen effects, screen parts
    ["text"],                 # message text, views, window and reveal
    ["base"],                 # frame function, waits, input map, options, switches, speeds, configuration
    ["save"],                 # save database "save.dat", its records and slots
]
PLATFORM_LAYERS = [
    ["qt", "sdl", "headless"],  # back ends: the desktop toolkit, the audio output, the event script
    ["display", "fonts"],       # the display device, the presenter, the letterbox; fonts and font list
    ["window"],                 # windows and their queue, menus, accelerators, dialogs, message boxes, bitmaps
    ["input", "audio"],         # keyboard and mouse state, key codes; the audio device and mixer
    ["system"],                 # files, paths, profile, instance lock, clock, signals, debug output, text codecs
]
LAYERS = {"script": SCRIPT_LAYERS, "platform": PLATFORM_LAYERS}
CIRCLE_FREE = ["script", "sound", "platform"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_includes(src):
    """{path under src: [(line, included path)]} for every header and source file of CIRCLE_FREE."""
    files = {}
    for tree in CIRCLE_FREE:
        for folder, _, names in os.walk(os.path.join(src, tree)):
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


def upward_includes(files):
    levels = {tree: {folder: depth for depth, row in enumerate(rows) for folder in row}
              for tree, rows in LAYERS.items()}
    findings = []
    for path, includes in sorted(files.items()):
        parts = path.split("/")
        tree = parts[0]
        if tree not in levels:
            continue
        level = levels[tree]
        if len(parts) < 3:
            findings.append(f"{path}: stands directly in {tree}, outside its layer folders")
            continue
        here = parts[1]
        if here not in level:
            findings.append(f"{path}: folder {tree}/{here} is not in the layer list")
            continue
        for line, target in includes:
            tparts = target.split("/")
            if tparts[0] != tree or len(tparts) < 3 or tparts[1] == here:
                continue
            there = tparts[1]
            if there not in level or level[there] <= level[here]:
                findings.append(f"{path}:{line}: upward include of {target} ({tree}/{here} may use only "
                                f"the folders below it)")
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
    findings = upward_includes(files) + include_circles(files)
    for finding in findings:
        print(finding)
    if findings:
        return 1
    print("layers: includes run downward, no circles")
    return 0


if __name__ == "__main__":
    sys.exit(main())
