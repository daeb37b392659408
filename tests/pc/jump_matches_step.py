#!/usr/bin/env python3
"""The runner moves its clock on by whole passes of a loop that only polls;
played poll by poll (--step) every script must leave the same trace, record,
text, save file and shots, and end with the same status.

Random scripts of clicks, moves, held buttons, keys, arrows and texts over
every screen (menus, options, flat and cube boards with and without the
timer, lit boards, time-up, the name entry), many seeds, played side by side
in a few processes. A script that differs is shrunk to the fewest lines that
still differ, and its seed is printed, so that it can be played again with
    jump_matches_step.py RUNNER DATA WORK --seeds SEED:1
Fixed cases: scripts that end one loop and start another with no work
between, and scripts that once differed."""
import argparse
import concurrent.futures
import filecmp
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from play_folder import play_folder  # noqa: E402

# Ways in from the first menu, after the opening screens: a flat board of the
# clear family, the same with the timer off, a cube board, the options.
WAYS_IN = [
    [(14000, "click 400 40"), (14500, "click 140 30"), (15000, "click 300 100")],
    [(14000, "click 50 193"), (15000, "click 200 110"), (16000, "click 200 188"), (17000, "click 400 40"),
     (18000, "click 140 30")],
    [(14000, "click 330 130"), (14500, "click 196 30"), (15000, "click 300 100")],
    [(14000, "click 50 193")],
    [],
]
# Menu spots: options, its rows, the families and their first kinds, past a table.
SPOTS_X, SPOTS_Y = [50, 200, 400, 140, 330, 196, 300], [193, 110, 60, 40, 30, 130, 100, 188]
KEYS = [13, 32, 8, 97, 113, 81, 65, 122, 49]
ARROWS = [72, 80, 75, 77]


def random_script(seed):
    r = random.Random(seed)
    lines = []
    way = r.choice(WAYS_IN)
    for at, event in way:
        lines.append("at %d %s" % (at, event))
    t = way[-1][0] if way else r.choice([0, 300, 5000, 13500])
    end = t + r.randint(20000, 110000)
    while t < end:
        t += r.choice([1, 15, 20, 40, 60, 100, 300, 700, 2000, 5000, 15000])
        k, x, y = r.random(), r.randint(0, 639), r.randint(0, 199)
        if k < 0.25:
            lines.append("at %d click %d %d" % (t, x, y))
        elif k < 0.35:
            # On a board's cells.
            lines.append("at %d click %d %d" % (t, r.randint(200, 440), r.randint(40, 170)))
        elif k < 0.42:
            lines.append("at %d move %d %d" % (t, x, y))
        elif k < 0.48:
            lines.append("at %d down %s" % (t, r.choice(["left", "right"])))
        elif k < 0.54:
            lines.append("at %d up %s" % (t, r.choice(["left", "right"])))
        elif k < 0.62:
            lines.append("at %d key %d" % (t, r.choice(KEYS)))
        elif k < 0.70:
            lines.append("at %d key 0 %d" % (t, r.choice(ARROWS)))
        elif k < 0.73:
            lines.append("at %d.%03d click %d %d" % (t, r.randint(0, 999), x, y))
        elif k < 0.77:
            lines.append("at %d text %s" % (t, r.choice(["ab c", "Ann", "q", "zz9"])))
        elif k < 0.80:
            lines.append("at %d shot s%d" % (t, t))
        elif k < 0.81:
            lines.append("at %d key 27" % t)
        else:
            lines.append("at %d click %d %d" % (t, r.choice(SPOTS_X), r.choice(SPOTS_Y)))
    return "\n".join(lines) + "\n"


FIXED = [
    # A board with the timer on and the sounds on: a click off the board ends
    # the board's loop and starts the wait for the release with no work
    # between; a key lands on the poll of the clock; Esc ends it.
    ("board, sounds on", "at 14000 click 50 193\nat 14500 click 200 58\nat 15000 click 200 188\n"
     "at 16000 click 400 40\nat 16500 click 140 30\nat 17000 click 300 100\nat 18000 click 600 195\n"
     "at 19000 click 320 100\nat 21000.040 key 97\nat 23000 click 600 195\nat 26000 key 27\n"),
    # A cube board, quit with q, the name entry after a time-out.
    ("cube, name entry", "at 14000 click 330 130\nat 14500 click 196 30\nat 15000 click 300 100\n"
     "at 16000 click 320 100\nat 16300 click 330 110\nat 20000 key 113\nat 21000 click 400 40\n"
     "at 21500 click 140 30\nat 22000 click 300 100\nat 90000 click 300 100\nat 91000 click 300 100\n"
     "at 92000 click 300 100\nat 93000 text Ann\nat 94000 key 13\nat 95000 shot table\n"
     "at 96000 click 300 100\nat 97000 click 600 195\n"),
    # Keys read while the game looked for a click, handed out on later passes.
    ("keys kept, short", "at 38115 click 245 16\nat 60726 click 63 155\nat 71087 click 432 80\n"
     "at 71088 text ab c\nat 71408 click 330 46\n"),
    ("keys kept, held button",
     "at 15501 down right\nat 36183 up right\nat 36223 click 42 2\nat 41279 click 165 101\n"
     "at 41379 click 320 139\nat 98456 click 50 30\nat 98476 click 140 193\nat 98531 click 30 119\n"
     "at 104131 click 153 12\nat 104531 click 58 1\nat 104631 click 358 72\nat 104686 down right\n"
     "at 113796 key 122\nat 130617 text ab c\nat 131897 key 113\nat 134713 up right\n"
     "at 135013 click 300 100\n"),
]

OUTPUTS = ["trace.txt", "record.txt", "out.txt", "pelmorix.dat"]


def run(runner, data, d, script, step):
    play_folder(data, d, script)
    args = [runner, "--script", "script.txt", "--trace", "trace.txt", "--record", "record.txt", "--shots", "shots"]
    with open(os.path.join(d, "out.txt"), "w") as out:
        r = subprocess.run(args + (["--step"] if step else []), cwd=d, stdout=out, stderr=subprocess.DEVNULL,
                           timeout=240)
    return r.returncode


def differences(a, b):
    found = []
    for name in OUTPUTS:
        pa, pb = os.path.join(a, name), os.path.join(b, name)
        if os.path.exists(pa) != os.path.exists(pb) or (os.path.exists(pa) and not filecmp.cmp(pa, pb, False)):
            found.append(name)
    shots_a, shots_b = os.path.join(a, "shots"), os.path.join(b, "shots")
    names = sorted(set(os.listdir(shots_a) if os.path.isdir(shots_a) else []) |
                   set(os.listdir(shots_b) if os.path.isdir(shots_b) else []))
    for name in names:
        pa, pb = os.path.join(shots_a, name), os.path.join(shots_b, name)
        if not (os.path.exists(pa) and os.path.exists(pb) and filecmp.cmp(pa, pb, False)):
            found.append("shots/" + name)
    return found


def compare(runner, data, folder, script):
    """What differs between the two runs of the script, [] when nothing."""
    a, b = folder + "-step", folder + "-jump"
    status_a, status_b = run(runner, data, a, script, True), run(runner, data, b, script, False)
    found = differences(a, b)
    if status_a != status_b:
        found.append("exit status %d, stepping %d" % (status_b, status_a))
    return found


def shrink(runner, data, folder, script):
    """The fewest lines of the script that still play differently, found by
    dropping ever smaller runs of lines."""
    lines = script.splitlines()
    size = max(1, len(lines) // 2)
    while size >= 1:
        i, dropped = 0, False
        while i < len(lines):
            trial = lines[:i] + lines[i + size:]
            if trial and compare(runner, data, folder, "\n".join(trial) + "\n"):
                lines, dropped = trial, True
            else:
                i += size
        if not dropped:
            size //= 2
    return "\n".join(lines) + "\n"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("runner")
    p.add_argument("data")
    p.add_argument("work")
    p.add_argument("--seeds", default="0:1000", help="FIRST:COUNT of the random scripts")
    p.add_argument("--jobs", type=int, default=4)
    o = p.parse_args()
    first, count = (int(v) for v in o.seeds.split(":"))
    cases = [(name, script) for name, script in FIXED]
    cases += [("seed %d" % seed, random_script(seed)) for seed in range(first, first + count)]

    def one(index):
        name, script = cases[index]
        return index, compare(o.runner, o.data, os.path.join(o.work, str(index)), script)

    failed = []
    with concurrent.futures.ThreadPoolExecutor(o.jobs) as pool:
        for index, found in pool.map(one, range(len(cases))):
            if found:
                failed.append(index)
                print("%s: differs in %s" % (cases[index][0], ", ".join(found)), flush=True)
            else:
                # Only a script that differs keeps its folders, to look at.
                for side in ("-step", "-jump"):
                    subprocess.run(["rm", "-rf", os.path.join(o.work, str(index)) + side])
    for index in failed[:3]:
        name, script = cases[index]
        small = shrink(o.runner, o.data, os.path.join(o.work, "shrunk-%d" % index), script)
        print("%s, shrunk (played in %s-*):\n%s" % (name, os.path.join(o.work, "shrunk-%d" % index), small),
              flush=True)
    if failed:
        sys.exit(1)
    print("%d scripts played alike, %d fixed and seeds %d to %d" %
          (len(cases), len(FIXED), first, first + count - 1))


if __name__ == "__main__":
    main()
