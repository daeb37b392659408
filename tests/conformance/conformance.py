#!/usr/bin/env python3
"""Plays the input timelines of table.txt on one host's PC and checks what the
game saw of each, from the PC's record of the session.

  conformance.py headless RUNNER DATA_DIR WORK_DIR
  conformance.py desktop GAME DATA_DIR WORK_DIR [RUNNER]   (needs Xvfb, xdotool and xwd)

A case's shots ("input at MS shot NAME") are taken on the desktop from its
window and compared with the runner's shots of the same timeline: every
pixel of the picture the same, but for the driver's arrow where the
timeline last put the pointer.

Ends with a line "N passed, N failed".
"""
import concurrent.futures
import ctypes
import ctypes.util
import os
import re
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from runner_png import read_runner_png  # noqa: E402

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
    r = subprocess.run([runner, "--script", "script.txt", "--record", "record.txt", "--shots", "shots",
                        "--clock", "1000000"], cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
    return r.returncode


def shot_names(case):
    return [(float(line.split()[1]), line.split()[3]) for line in case["input"] if line.split()[2] == "shot"]


def read_png(path):
    """The runner's shot: 320 x 200 colours 0xRRGGBB, from its indexed PNG."""
    palette, rows = read_runner_png(path)
    return [[palette[i] for i in line] for line in rows]


def read_xwd(path):
    """A window shot by xwd: (width, height, rows of 0xRRGGBB)."""
    d = open(path, "rb").read()
    word = lambda at: struct.unpack(">I", d[at:at + 4])[0]  # noqa: E731
    header, w, h, order, bits, line = word(0), word(16), word(20), word(28), word(44), word(48)
    masks, colours = [word(56), word(60), word(64)], word(76)
    if bits != 32:
        raise ValueError("xwd: %d bits a pixel" % bits)
    start = header + colours * 12
    fmt = ("<" if order == 0 else ">") + "%dI" % w
    rows = []
    for y in range(h):
        values = struct.unpack(fmt, d[start + y * line:start + y * line + 4 * w])
        row = []
        for v in values:
            rgb = 0
            for m in masks:
                shift = (m & -m).bit_length() - 1
                rgb = rgb << 8 | ((v & m) >> shift)
            row.append(rgb)
        rows.append(row)
    return w, h, rows


def picture_rect(w, h):
    """Where the window shows the picture, as the desktop places it."""
    if w * 3 > h * 4:
        rw, rh = max(1, (h * 4 + 1) // 3), h
    else:
        rw, rh = w, max(1, (w * 3 + 2) // 4)
    return (w - rw) // 2, (h - rh) // 2, rw, rh


def pointer_at(case, ms):
    """Where the timeline last put the pointer by the time, in picture pixels."""
    at = None
    for line in case["input"]:
        words = line.split()
        if float(words[1]) <= ms and words[2] in ("move", "click"):
            at = (int(words[3]) // 2, int(words[4]))
    return at


def shot_differences(case, desktop_dir, runner_dir):
    """Each desktop shot against the runner's, pixel by pixel, sampled at the
    middle of where each picture pixel shows; the arrow's 16 x 16 square at
    the pointer is left out."""
    problems = []
    for ms, name in shot_names(case):
        xwd, png = os.path.join(desktop_dir, name + ".xwd"), os.path.join(runner_dir, "shots", name + ".png")
        if not os.path.exists(xwd) or not os.path.exists(png):
            problems.append("shot %s: missing" % name)
            continue
        w, h, window = read_xwd(xwd)
        want = read_png(png)
        rx, ry, rw, rh = picture_rect(w, h)
        arrow = pointer_at(case, ms)
        wrong = []
        for y in range(200):
            for x in range(320):
                if arrow and arrow[0] <= x < arrow[0] + 16 and arrow[1] <= y < arrow[1] + 16:
                    continue
                got = window[ry + (2 * y + 1) * rh // 400][rx + (2 * x + 1) * rw // 640]
                if got != want[y][x]:
                    wrong.append((x, y))
        if wrong:
            xs, ys = [p[0] for p in wrong], [p[1] for p in wrong]
            problems.append("shot %s at %.0f: %d pixels differ from the runner's, within x %d-%d, y %d-%d" %
                            (name, ms, len(wrong), min(xs), max(xs), min(ys), max(ys)))
    return problems


# The desktop: the game in an X server of its own, its window's picture 4:3
# in the middle, and the timeline played on the game's own clock through one
# connection to the server that stays open (a program started for every
# event came tens of milliseconds late under load, after the time the
# timeline needs an event to land in).
class display_server:
    def __init__(self):
        read, write = os.pipe()
        # The server ends with the thread that started it, however the run ends.
        lead = ["setpriv", "--pdeathsig", "TERM"] if shutil.which("setpriv") else []
        self.process = subprocess.Popen(
            lead + ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            c = os.read(read, 1)
            if not c:
                break
            number += c
        os.close(read)
        self.name = ":" + number.decode().strip() if number.strip() else None

    def close(self):
        self.process.terminate()
        self.process.wait()


class injector:
    """Pointer, buttons and keys through the XTEST extension, on one connection."""

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.t = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                                 ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        self.t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                ctypes.c_ulong]
        self.t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.d = self.x.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open the display " + display)
        self.root = self.x.XDefaultRootWindow(self.d)

    def window_origin(self, window):
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x.XTranslateCoordinates(self.d, int(window), self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(child))
        return x.value, y.value

    def key(self, name, down):
        code = self.x.XKeysymToKeycode(self.d, self.x.XStringToKeysym(name.encode()))
        self.t.XTestFakeKeyEvent(self.d, code, 1 if down else 0, 0)

    def send(self, steps, origin, size):
        for step in steps:
            if step[0] == "move":
                x, y = window_point(size, step[1], step[2])
                self.t.XTestFakeMotionEvent(self.d, -1, origin[0] + x, origin[1] + y, 0)
            elif step[0] in ("mousedown", "mouseup"):
                self.t.XTestFakeButtonEvent(self.d, int(step[1]), 1 if step[0] == "mousedown" else 0, 0)
            elif step[0] == "key":
                self.key(step[1], True)
                self.key(step[1], False)
        self.x.XFlush(self.d)

    def sync(self):
        """Until the server has taken every event sent."""
        self.x.XSync(self.d, 0)

    def close(self):
        self.x.XCloseDisplay(self.d)


def xdo(display, *args):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True,
                          env=dict(os.environ, DISPLAY=display)).stdout


def find_window(display, pid):
    # A loaded machine may take many seconds to start a sanitized game.
    end = time.monotonic() + 30
    while time.monotonic() < end:
        out = xdo(display, "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", "^Pelmorix$").split()
        if out:
            return out[0]
        time.sleep(0.05)
    return None


def window_size(display, window):
    geo = xdo(display, "getwindowgeometry", "--shell", window)
    g = dict(line.split("=") for line in geo.split() if "=" in line)
    return int(g["WIDTH"]), int(g["HEIGHT"])


def window_point(size, x, y):
    w, h = size
    vw = min(w, h * 4 // 3)
    vh = vw * 3 // 4
    vx, vy = (w - vw) // 2, (h - vh) // 2
    return int(vx + (x // 2 + 0.5) * vw / 320), int(vy + (y + 0.5) * vh / 200)


KEYSYMS = {27: "Escape", 32: "space", 13: "Return", 8: "BackSpace"}
EXTENDED = {72: "Up", 80: "Down", 75: "Left", 77: "Right"}


def keysym(code):
    return KEYSYMS.get(code, chr(code))


def desktop_actions(case):
    """The timeline as (ms, steps), events at one time together."""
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
            steps.append(["key", keysym(int(args[0])) if args[0] != "0" else EXTENDED[int(args[1])]])
        if verb == "shot":
            steps.append(["shot", args[0]])
        if verb == "text":
            # A key every 5 ms, as a quick typist's burst.
            for i, ch in enumerate(line.split(" text ", 1)[1].strip()):
                actions.append((ms + 5 * i, [["key", keysym(ord(ch))]]))
        if actions and actions[-1][0] == ms:
            actions[-1][1].extend(steps)
        elif steps:
            actions.append((ms, steps))
        if verb == "click":
            actions.append((ms + 20, [["mouseup", "1"]]))
    actions.sort(key=lambda a: a[0])
    return actions


# An event sent this much after its time on the game's clock tells nothing
# about the game: the case is played again.
LATE_MS = 15
# A shot may be taken this late.
SHOT_LATE_MS = 100


def game_zero(stderr_path, limit):
    """The game's clock at 0, on this machine's calendar clock, from the line
    that the game writes with its first frame."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        for line in open(stderr_path, encoding="utf-8", errors="replace"):
            m = re.match(r"pelmorix: first frame at (\d+) us since the epoch, (\d+) us after start", line)
            if m:
                return (int(m.group(1)) - int(m.group(2))) / 1e6
        time.sleep(0.01)
    return None


def play_desktop(game, case, d, display):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", DISPLAY=display, PELMORIX_TIMING="1")
    out = open(os.path.join(d, "stdout.txt"), "w")
    err_path = os.path.join(d, "stderr.txt")
    err = open(err_path, "w")
    # The runner's clock, so the same boards: a press that lit a board of
    # another seed would take the timeline elsewhere.
    p = subprocess.Popen([game, "--record", "record.txt", "--clock", "1000000"], cwd=d, stdout=out, stderr=err,
                         env=env)
    try:
        window = find_window(display, p.pid)
        zero = game_zero(err_path, 30) if window else None
        if zero is None:
            return "no window", 0
        size = window_size(display, window)
        send = injector(display)
        origin = send.window_origin(window)
        late = 0
        for ms, steps in desktop_actions(case):
            delay = zero + ms / 1000 - time.time()
            if delay > 0:
                time.sleep(delay)
            shots = [step for step in steps if step[0] == "shot"]
            if shots:
                # A shot tells what the window shows at its time, which the
                # timelines keep for at least a tenth of a second either side.
                for step in shots:
                    subprocess.run(["xwd", "-silent", "-id", window, "-out", os.path.join(d, step[1] + ".xwd")],
                                   env=dict(os.environ, DISPLAY=display), check=False)
                late = max(late, (time.time() - zero) * 1000 - ms - (SHOT_LATE_MS - LATE_MS))
                continue
            late = max(late, (time.time() - zero) * 1000 - ms)
            send.send(steps, origin, size)
        send.close()
        try:
            return p.wait(timeout=30), late
        except subprocess.TimeoutExpired:
            return "still running", late
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


def run_desktop(game, case, data, work, runner):
    server = display_server()
    if not server.name:
        return ["the X server did not start"]
    try:
        for attempt in range(3):
            d = fresh(work, case["name"], data)
            status, late = play_desktop(game, case, d, server.name)
            if late <= LATE_MS:
                problems = check(case, os.path.join(d, "record.txt"), status)
                if shot_names(case) and not problems:
                    if not runner:
                        return ["the case takes shots: the runner is needed to compare them"]
                    r = fresh(work, case["name"] + " runner", data)
                    run_headless(runner, case, r)
                    problems = shot_differences(case, d, r)
                return problems
            print("     (%s: an event went %.0f ms late; played again)" % (case["name"], late), flush=True)
        return ["this machine was too busy to play the timeline on time: an event went %.0f ms late" % late]
    finally:
        server.close()


def main():
    host, program, data, work = sys.argv[1:5]
    runner = sys.argv[5] if len(sys.argv) > 5 else None
    if host == "desktop" and not all(shutil.which(t) for t in ("Xvfb", "xdotool", "xwd")):
        print("no Xvfb, xdotool or xwd: the desktop's conformance is not run")
        print("0 passed, 0 failed")
        return 0
    cases = read_table(os.path.join(HERE, "table.txt"))

    def run(case):
        if host == "headless":
            d = fresh(work, case["name"], data)
            return check(case, os.path.join(d, "record.txt"), run_headless(program, case, d))
        return run_desktop(program, case, data, work, runner)

    # The cases side by side, each game with its own X server.
    with concurrent.futures.ThreadPoolExecutor(max_workers=JOBS) as pool:
        results = list(pool.map(run, cases))
    passed = failed = 0
    for case, problems in zip(cases, results):
        if problems:
            failed += 1
            print("FAIL %s (%s): %s" % (case["name"], host, "; ".join(problems)))
        else:
            passed += 1
            print("ok   %s (%s)" % (case["name"], host))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


# As many as the test's PROCESSORS in CMakeLists.txt.
JOBS = 4


if __name__ == "__main__":
    sys.exit(main())
