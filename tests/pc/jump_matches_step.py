#!/usr/bin/env python3
"""The runner moves its clock on by whole passes of a loop that only polls;
played poll by poll (--step) every script must leave the same trace, record,
text, save file and shots. Scripts of random input over every screen, and a
few that end one loop and start another with no work between."""
import filecmp
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from play_folder import play_folder  # noqa: E402


def random_script(seed):
    r = random.Random(seed)
    t = r.choice([0, 300, 5000, 13500])
    lines, end = [], r.randint(60000, 200000)
    # Menu spots: options, its rows, the families and their first kinds, past a table.
    spots_x, spots_y = [50, 200, 400, 140, 330, 196, 300], [193, 110, 60, 40, 30, 130, 100, 188]
    while t < end:
        t += r.choice([1, 15, 20, 40, 100, 300, 700, 2000, 5000, 15000])
        k, x, y = r.random(), r.randint(0, 639), r.randint(0, 199)
        if k < 0.45:
            lines.append("at %d click %d %d" % (t, x, y))
        elif k < 0.55:
            lines.append("at %d move %d %d" % (t, x, y))
        elif k < 0.62:
            lines.append("at %d down %s" % (t, r.choice(["left", "right"])))
        elif k < 0.69:
            lines.append("at %d up %s" % (t, r.choice(["left", "right"])))
        elif k < 0.77:
            lines.append("at %d key %d" % (t, r.choice([13, 8, 97, 113, 81, 65, 32, 122])))
        elif k < 0.80:
            lines.append("at %d.%03d click %d %d" % (t, r.randint(0, 999), x, y))
        elif k < 0.83:
            lines.append("at %d text ab c" % t)
        elif k < 0.86:
            lines.append("at %d shot s%d" % (t, t))
        elif k < 0.87:
            lines.append("at %d key 0 72" % t)
        else:
            lines.append("at %d click %d %d" % (t, r.choice(spots_x), r.choice(spots_y)))
    return "\n".join(lines) + "\n"


# A board with the timer on and the sounds on: a click off the board ends the
# board's loop and starts the wait for the release with no work between; a key
# lands on the poll of the clock; Esc ends it.
crafted = [
    "at 14000 click 50 193\nat 14500 click 200 58\nat 15000 click 200 188\nat 16000 click 400 40\n"
    "at 16500 click 140 30\nat 17000 click 300 100\nat 18000 click 600 195\nat 19000 click 320 100\n"
    "at 21000.040 key 97\nat 23000 click 600 195\nat 26000 key 27\n",
    # A cube board, quit with q, the name entry after a time-out.
    "at 14000 click 330 130\nat 14500 click 196 30\nat 15000 click 300 100\nat 16000 click 320 100\n"
    "at 16300 click 330 110\nat 20000 key 113\nat 21000 click 400 40\nat 21500 click 140 30\n"
    "at 22000 click 300 100\nat 90000 click 300 100\nat 91000 click 300 100\nat 92000 click 300 100\n"
    "at 93000 text Ann\nat 94000 key 13\nat 95000 shot table\nat 96000 click 300 100\nat 97000 click 600 195\n",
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


def main():
    runner, data, work = sys.argv[1:4]
    scripts = [("crafted %d" % i, s) for i, s in enumerate(crafted)]
    scripts += [("random %d" % seed, random_script(seed)) for seed in (3, 8, 11, 17, 23, 42)]
    failed = False
    for i, (name, script) in enumerate(scripts):
        a, b = os.path.join(work, "%d-step" % i), os.path.join(work, "%d-jump" % i)
        status_a, status_b = run(runner, data, a, script, True), run(runner, data, b, script, False)
        found = differences(a, b)
        if status_a != status_b:
            found.append("exit status %d, stepping %d" % (status_b, status_a))
        if found:
            failed = True
            print("%s (%s): differs in %s" % (name, b, ", ".join(found)))
    if failed:
        sys.exit(1)
    print("%d scripts played alike" % len(scripts))


if __name__ == "__main__":
    main()
