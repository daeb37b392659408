#!/usr/bin/env python3
"""Holds the game's sources to their layers.

tools/check_layers.py [--src DIR] [--readme FILE]
  (DIR defaults to the src/ beside tools/, FILE to the README beside it)

Fails, naming every fault, when a file under src/
- includes a header that is neither the game's own (a quoted path from src/,
  such as "flat/board.h") nor one of the C++ standard library: SDL,
  emscripten, POSIX headers such as <unistd.h> and the backends' headers all
  stay in backends/, behind platform/;
- includes a header of a folder that stands above its own in the README's
  Layout (its lines "- `src/FOLDER` ...", from the top down);
- lives in a folder the Layout does not list;
- or when the folders of src/ include one another in a circle.

platform/ holds the contracts the backends implement (the PC, the host's
files): every folder calls them, so it stands below all the folders and
includes nothing but the standard library, whatever the README says.
"""

import argparse
import os
import re
import sys

PLATFORM = "platform"
LAYOUT_LINE = re.compile(r"^- `src/([A-Za-z0-9_]+)`")

STANDARD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp
csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception
execution expected filesystem format forward_list fstream functional future initializer_list iomanip
ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex new
numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view
syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
utility valarray variant vector version
""".split())

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*(.*?)\s*(//.*|/\*.*)?$')


def read_includes(path):
    """(line number, text after #include) for every include line."""
    found = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                found.append((number, m.group(1)))
    return found


def layer_of(name):
    """The layer a game file belongs to: its folder."""
    return name.split("/")[0]


def read_order(readme):
    """The folders of src/ from the top down, as the README's Layout lists
    them, with platform/ below them all."""
    order = []
    with open(readme, encoding="utf-8") as f:
        for line in f:
            m = LAYOUT_LINE.match(line)
            if m and m.group(1) not in order and m.group(1) != PLATFORM:
                order.append(m.group(1))
    return order + [PLATFORM]


def find_circle(edges):
    """One circle of the folder graph as a list of layers, or None."""
    state = {}
    path = []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                circle = visit(nxt)
                if circle:
                    return circle
        path.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            circle = visit(node)
            if circle:
                return circle
    return None


def check(src, order):
    faults = []
    rank = {layer: n for n, layer in enumerate(order)}
    unlisted = set()
    edges = {}  # layer -> {layer: first include that makes the edge}
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for file in sorted(files):
            if not file.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(folder, file)
            name = os.path.relpath(path, src).replace(os.sep, "/")
            if "/" not in name:
                continue  # nothing but folders holds game code
            for number, target in read_includes(path):
                where = f"src/{name}:{number}"
                if target.startswith("<") and target.endswith(">"):
                    header = target[1:-1]
                    if header not in STANDARD:
                        faults.append(f"{where}: includes {target}, which is not a C++ standard header; "
                                      "host services reach the game only through platform/")
                    continue
                if not (target.startswith('"') and target.endswith('"')):
                    faults.append(f"{where}: an include this check cannot read: {target}")
                    continue
                header = target[1:-1]
                if ".." in header.split("/") or not os.path.isfile(os.path.join(src, header)):
                    faults.append(f"{where}: includes {target}, which is not a game header under src/ "
                                  "(backend and host headers stay in backends/)")
                    continue
                a, b = layer_of(name), layer_of(header)
                if a == PLATFORM and b != PLATFORM:
                    faults.append(f"{where}: platform/ includes the game's {target}; "
                                  "the contracts with the backends stand below every folder")
                    continue
                if a != b:
                    edges.setdefault(a, {}).setdefault(b, f"src/{name} includes {target}")
                    if a in rank and b in rank and rank[b] < rank[a]:
                        faults.append(f"{where}: src/{a} includes {target}, from src/{b}, which stands above it "
                                      "in the README's Layout; includes run down that list")
            layer = layer_of(name)
            if layer not in rank and layer not in unlisted:
                unlisted.add(layer)
                faults.append(f"src/{name}: the folder src/{layer} is not in the README's Layout, "
                              "so it has no place in the order of layers")
    circle = find_circle(edges)
    if circle:
        steps = [edges[a][b] for a, b in zip(circle, circle[1:])]
        faults.append("the folders of src/ include one another in a circle: " + " -> ".join(circle) + "\n  " +
                      "\n  ".join(steps))
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Holds src/ to its layers and away from host headers.")
    parser.add_argument("--src", default=os.path.join(here, "..", "src"))
    parser.add_argument("--readme", default=os.path.join(here, "..", "README.md"))
    args = parser.parse_args()
    if not os.path.isdir(args.src):
        print(f"check_layers: no folder {args.src}", file=sys.stderr)
        return 2
    if not os.path.isfile(args.readme):
        print(f"check_layers: no file {args.readme}", file=sys.stderr)
        return 2
    faults = check(args.src, read_order(args.readme))
    for fault in faults:
        print(f"check_layers: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
