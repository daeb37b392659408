#!/usr/bin/env python3
"""Plays the input timelines of table.txt on one host's PC and checks what the
game saw of each, from the PC's record of the session.

  conformance.py headless RUNNER DATA_DIR WORK_DIR
  conformance.py desktop GAME DATA_DIR WORK_DIR     (needs DISPLAY and xdotool)

Ends with a line "N passed, N failed".
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def read_table(path):
    cases, case = [], None
    for raw in open(path, encoding="utf-8"):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        word, _, rest = line.partition(" ")
        if word == "case":
            case = {"name": rest, "input": [], "seen": [], "quiet": [], "exit": None}
            cases.append(case)
        elif word == "input":
            case["input"].append(rest)
        elif word == "seen":
            case["seen"].append(parse_seen(rest))
        elif word == "quiet":
            a, b = rest.split()
            case["quiet"].append((float(a), float(b)))
        elif word == "exit":
            case["exit"] = int(rest)
        else:
            raise SystemExit("table.txt: unknown line: " + line)
    return cases


def parse_seen(text):
    words = text.split()
    seen = {"after": None, "before": None, "at": None}
    i = 0
    event = []
    while i < len(words) and words[i] not in ("after", "before", "at"):
        event.append(words[i])
        i += 1
    seen["event"] = " ".join(event)
    while i < len(words):
        if words[i] == "at":
            seen["at"] = (int(words[i + 1]), int(words[i + 2]))
            i += 3
        else:
            seen[words[i]] = float(words[i + 1])
            i += 2
    return seen


def read_record(path):
    """The events the game saw, with the pointer where it was, and the tones."""
    events, tones, pos = [], [], None
    for raw in open(path, encoding="utf-8"):
        line = raw.strip()
        comment = line.startswith("# at ")
        if comment:
            line = line[2:]
        if not line.startswith("at "):
            continue
        _, ms, rest = line.split(" ", 2)
        t = float(ms)
        if comment:
            if rest.startswith("tone ") and rest != "tone off":
                tones.append(t)
        elif rest.startswith("move "):
            x, y = rest.split()[1:3]
            pos = (int(x), int(y))
        else:
            events.append((t, rest, pos))
    return events, tones


def check(case, record_path, status):
    problems = []
    if not os.path.exists(record_path):
        return ["no record was written"]
    events, tones = read_record(record_path)
    for i, want in enumerate(case["seen"]):
        if i >= len(events):
            problems.append("expected %s, the game saw no more" % want["event"])
            break
        t, event, pos = events[i]
        if event != want["event"]:
            problems.append("event %d: expected %s, saw %s at %.3f" % (i + 1, want["event"], event, t))
            break
        if want["after"] is not None and t < want["after"]:
            problems.append("%s seen at %.3f, before %.0f" % (event, t, want["after"]))
        if want["before"] is not None and t > want["before"]:
            problems.append("%s seen at %.3f, after %.0f" % (event, t, want["before"]))
        # Two mouse units a pixel column: a window point lands on either.
        if want["at"] is not None and (pos is None or (pos[0] // 2, pos[1]) != (want["at"][0] // 2, want["at"][1])):
            problems.append("%s seen at %s, not %s" % (event, pos, want["at"]))
    if len(events) > len(case["seen"]) and not problems:
        extra = events[len(case["seen"])]
        problems.append("the game also saw %s at %.3f" % (extra[1], extra[0]))
    for a, b in case["quiet"]:
        loud = [t for t in tones if a <= t <= b]
        if loud:
            problems.append("a tone at %.3f, between %.0f and %.0f" % (loud[0], a, b))
    if case["exit"] is not None and status != case["exit"]:
        problems.append("exit status %s, expected %d" % (status, case["exit"]))
    return problems


def fresh(work, name, data):
    d = os.path.join(work, "".join(c if c.isalnum() else "_" for c in name))
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    for f in ("pelmorix.img", "pelmorix.pcs"):
        shutil.copy(os.path.join(data, f), d)
    return d


def run_headless(runner, case, d):
    with open(os.path.join(d, "script.txt"), "w") as f:
        f.write("\n".join(case["input"]) + "\n")
    r = subprocess.run([runner, "--script", "script.txt", "--record", "record.txt"], cwd=d,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
    return r.returncode


# The desktop: the window the game opens, its picture 4:3 in the middle, and
# the timeline played with xdotool against the wall clock from the start.
def xdo(*args):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True).stdout


def find_window(pid):
    for _ in range(100):
        out = xdo("search", "--all", "--onlyvisible", "--pid", str(pid), "--name", "^Pelmorix$").split()
        if out:
            return out[0]
        time.sleep(0.05)
    return None


def window_size(window):
    geo = xdo("getwindowgeometry", "--shell", window)
    g = dict(line.split("=") for line in geo.split() if "=" in line)
    return int(g["WIDTH"]), int(g["HEIGHT"])


def window_point(size, x, y):
    w, h = size
    vw = min(w, h * 4 // 3)
    vh = vw * 3 // 4
    vx, vy = (w - vw) // 2, (h - vh) // 2
    return str(int(vx + (x // 2 + 0.5) * vw / 320)), str(int(vy + (y + 0.5) * vh / 200))


KEYSYMS = {27: "Escape"}


def desktop_actions(case):
    """The timeline as (ms, [xdotool words]), events at one time in one call."""
    actions = []
    for line in case["input"]:
        words = line.split()
        ms, verb, args = float(words[1]), words[2], words[3:]
        steps = []
        if verb in ("move", "click"):
            steps.append(["move", int(args[0]), int(args[1])])
        if verb in ("down", "click"):
            steps.append(["mousedown", "1" if verb == "click" or args[0] == "left" else "3"])
        if verb == "up":
            steps.append(["mouseup", "1" if args[0] == "left" else "3"])
        if verb == "key":
            steps.append(["key", KEYSYMS.get(int(args[0]), chr(int(args[0])))])
        if verb == "text":
            steps.append(["type", "--delay", "5", line.split(" text ", 1)[1].strip()])
        if actions and actions[-1][0] == ms:
            actions[-1][1].extend(steps)
        else:
            actions.append((ms, steps))
        if verb == "click":
            actions.append((ms + 20, [["mouseup", "1"]]))
    actions.sort(key=lambda a: a[0])
    return actions


def run_desktop(game, case, d):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    out = open(os.path.join(d, "stdout.txt"), "w")
    start = time.monotonic()
    # The runner's clock, so the same boards: a press that lit a board of
    # another seed would take the timeline elsewhere.
    p = subprocess.Popen([game, "--record", "record.txt", "--clock", "1000000"], cwd=d, stdout=out,
                         stderr=subprocess.STDOUT, env=env)
    window = find_window(p.pid)
    if window is None:
        p.kill()
        return "no window"
    size = window_size(window)
    for ms, steps in desktop_actions(case):
        delay = start + ms / 1000 - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        words = []
        for step in steps:
            if step[0] == "move":
                x, y = window_point(size, step[1], step[2])
                words += ["mousemove", "--window", window, x, y]
            else:
                words += step
        subprocess.run(["xdotool"] + words, stderr=subprocess.DEVNULL)
    try:
        return p.wait(timeout=30)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        return "still running"


def main():
    host, program, data, work = sys.argv[1:5]
    if host == "desktop" and (not os.environ.get("DISPLAY") or not shutil.which("xdotool")):
        print("no display or no xdotool: the desktop's conformance is not run")
        print("0 passed, 0 failed")
        return 0
    passed = failed = 0
    for case in read_table(os.path.join(HERE, "table.txt")):
        d = fresh(work, case["name"], data)
        status = run_headless(program, case, d) if host == "headless" else run_desktop(program, case, d)
        problems = check(case, os.path.join(d, "record.txt"), status)
        if problems:
            failed += 1
            print("FAIL %s (%s): %s" % (case["name"], host, "; ".join(problems)))
        else:
            passed += 1
            print("ok   %s (%s)" % (case["name"], host))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
