#!/usr/bin/env python3
"""Holds the game's sources to their layers.

tools/check_layers.py [--src DIR] [--readme FILE] [--backends DIR] [--names DIR ...]
  (the src/ and backends/ beside tools/, the README beside them; the names
  are those of src/, backends/, tools/, tests/ and bench/)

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

And when a file under backends/ includes, by a quoted name, a header of
another backend folder or of the game that BACKENDS below does not give it:
the PC and the POSIX file services implement platform/ and know nothing
else; a host (the runner, the desktop, the page) takes the PC, the file
services and the game's start, and the page the score file's exchange and
the arrows' aim (what the screen shown asks of the player) too.
A quoted name without a folder is found as the builds find it: beside the
file, then in backends/pc, then in backends/posix.

And when two source files of the project share a name, or a header is
named like one in the system's include folders (<png.h>): an include, a
reader or a tool may take the one for the other.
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


def source_files(top):
    """(path, name from top) of every source file in a folder under top, in order."""
    for folder, dirs, files in os.walk(top):
        dirs.sort()
        for file in sorted(files):
            path = os.path.join(folder, file)
            name = os.path.relpath(path, top).replace(os.sep, "/")
            if file.endswith(SOURCE_ENDINGS) and "/" in name:
                yield path, name


def check(src, order):
    faults = []
    rank = {layer: n for n, layer in enumerate(order)}
    unlisted = set()
    edges = {}  # layer -> {layer: first include that makes the edge}
    for path, name in source_files(src):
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


# What each folder of backends/ may include besides its own headers: the
# folders of backends/ and the game's headers (paths under src/; a folder
# ends in "/"). README's Layout says why.
HOSTS_TAKE = ({"pc", "posix"}, {"platform/", "shell/startup.h"})
BACKENDS = {
    "pc": (set(), {"platform/pc.h"}),
    "posix": (set(), {"platform/files.h"}),
    "headless": HOSTS_TAKE,
    "sdl": HOSTS_TAKE,
    "web": (HOSTS_TAKE[0], HOSTS_TAKE[1] | {"records/score_exchange.h", "input/pointer_keys.h"}),
}
# Where a quoted name without a folder is found, after the file's own folder.
BACKEND_INCLUDE_PATH = ("pc", "posix")


def allowed_game_header(header, allowed):
    return any(header == a or (a.endswith("/") and header.startswith(a)) for a in allowed)


def check_backends(backends, src):
    faults = []
    for path, name in source_files(backends):
        own = name.split("/")[0]
        if own not in BACKENDS:
            faults.append(f"backends/{name}: the folder backends/{own} has no rule of what it may include")
            continue
        folders, game = BACKENDS[own]
        for number, target in read_includes(path):
            where = f"backends/{name}:{number}"
            if not (target.startswith('"') and target.endswith('"')):
                continue  # the system's, SDL's and emscripten's headers are the backends' to use
            header = target[1:-1]
            if "/" in header:
                if ".." in header.split("/") or not os.path.isfile(os.path.join(src, header)):
                    faults.append(f"{where}: includes {target}, which is no game header under src/")
                elif not allowed_game_header(header, game):
                    faults.append(f"{where}: backends/{own} includes the game's {target}; it takes only "
                                  f"{', '.join(sorted(game))} of the game")
                continue
            here = os.path.dirname(path)
            if os.path.isfile(os.path.join(here, header)):
                continue
            # Where it is: on the builds' path, or (a fault) in another host's folder.
            places = list(BACKEND_INCLUDE_PATH) + sorted(set(BACKENDS) - set(BACKEND_INCLUDE_PATH))
            found = next((f for f in places if os.path.isfile(os.path.join(backends, f, header))), None)
            if found is None:
                faults.append(f"{where}: includes {target}, which no folder of backends/ holds")
            elif found != own and found not in folders:
                faults.append(f"{where}: backends/{own} includes {target} of backends/{found}, "
                              "which it may not use")
    return faults


NAMED_ENDINGS = SOURCE_ENDINGS + (".c", ".js", ".py")


def system_headers():
    """The headers an include of a bare name may find in the system's folders."""
    names = set()
    folders = ["/usr/include", "/usr/local/include", "/usr/include/SDL2"]
    if os.path.isdir("/usr/include"):
        folders += [os.path.join("/usr/include", d) for d in os.listdir("/usr/include") if d.endswith("-linux-gnu")]
    for folder in folders:
        if os.path.isdir(folder):
            names.update(f for f in os.listdir(folder) if f.endswith((".h", ".hpp")))
    return names


def check_names(folders, system):
    faults = []
    seen = {}
    for top in folders:
        if not os.path.isdir(top):
            continue
        root = os.path.dirname(os.path.abspath(top))
        for folder, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")) and d != "node_modules")
            for file in sorted(files):
                if not file.endswith(NAMED_ENDINGS):
                    continue
                name = os.path.relpath(os.path.join(folder, file), root).replace(os.sep, "/")
                if file in seen:
                    faults.append(f"{name}: shares its name with {seen[file]}")
                else:
                    seen[file] = name
                if file in system:
                    faults.append(f"{name}: named like the system's <{file}>")
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Holds src/ and backends/ to their layers, and names apart.")
    parser.add_argument("--src", default=os.path.join(here, "..", "src"))
    parser.add_argument("--readme", default=os.path.join(here, "..", "README.md"))
    parser.add_argument("--backends", default=os.path.join(here, "..", "backends"))
    parser.add_argument("--names", nargs="*",
                        default=[os.path.join(here, "..", d) for d in ("src", "backends", "tools", "tests", "bench")])
    args = parser.parse_args()
    if not os.path.isdir(args.src):
        print(f"check_layers: no folder {args.src}", file=sys.stderr)
        return 2
    if not os.path.isfile(args.readme):
        print(f"check_layers: no file {args.readme}", file=sys.stderr)
        return 2
    faults = check(args.src, read_order(args.readme))
    if os.path.isdir(args.backends):
        faults += check_backends(args.backends, args.src)
    faults += check_names(args.names, system_headers())
    for fault in faults:
        print(f"check_layers: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
