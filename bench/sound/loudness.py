#!/usr/bin/env python3
"""The loudness of the speaker's effects as players hear them, on both hosts.

The desktop game is played under Xvfb with SDL's disk audio driver, the page
in Chromium with its output tapped (loudness_page.js); both play the same
seed, so the same boards and the same jingle. Each effect is cut from the
capture, looped to ten seconds and measured by EBU R128 through ffmpeg's
ebur128 filter (integrated loudness, LUFS); the beep also as dBFS RMS.

  bench/sound/loudness.py --label after --desktop build/pelmorix \\
      --runner build/pelmorix-headless --data build/data --site build-web/site

Prints one line an effect and host: LABEL HOST EFFECT LUFS [dBFS].
"""
import argparse
import array
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from runner_png import read_runner_png  # noqa: E402

RATE = 48000
SEED = 1000000 + 2024
# Mouse units of the menus (the clear family, its first kind), the options
# screen (the sounds row, done) and a spot beside every board.
CLEAR, FIRST_KIND, OPTIONS, SOUNDS, DONE = (436, 46), (144, 34), (55, 193), (40, 58), (40, 188)
PAST_TABLE, BESIDE = (300, 100), (4, 4)


def runner_script(events):
    return "".join(f"at {ms} {what}\n" for ms, what in events)


def read_png(path):
    """An 8-bit indexed PNG as the runner writes it: 320 x 200 indices."""
    return read_runner_png(path)[1]


def opening_events():
    return [(15000, "click %d %d" % OPTIONS), (16000, "click %d %d" % SOUNDS), (17000, "click %d %d" % DONE),
            (18000, "click %d %d" % CLEAR), (19000, "click %d %d" % FIRST_KIND),
            (20000, "click %d %d" % PAST_TABLE), (21000, "shot board")]


def solving_spot(runner, data):
    """The mouse units of the cell whose press solves the seed's first board
    (easy: one random press scrambled it), found by trying the dark cells."""
    work = tempfile.mkdtemp(prefix="pelmorix-loudness-")
    for name in ("pelmorix.img", "pelmorix.pcs"):
        shutil.copy(os.path.join(data, name), work)

    def run(events):
        for name in ("pelmorix.dat", "trace.txt"):
            if os.path.exists(os.path.join(work, name)):
                os.remove(os.path.join(work, name))
        open(os.path.join(work, "script.txt"), "w").write(runner_script(events))
        subprocess.run([runner, "--script", "script.txt", "--clock", str(SEED), "--trace", "trace.txt",
                        "--shots", "shots"], cwd=work, check=False, capture_output=True)
        return open(os.path.join(work, "trace.txt")).read().splitlines()

    run(opening_events() + [(21500, "key 27")])
    rows = read_png(os.path.join(work, "shots", "board.png"))
    boxes = {}
    for y in range(200):
        for x in range(320):
            v = rows[y][x]
            if 16 <= v <= 240:
                b = boxes.setdefault(v, [x, y, x, y])
                b[0], b[1], b[2], b[3] = min(b[0], x), min(b[1], y), max(b[2], x), max(b[3], y)
    cells = {((v - 16) // 15, (v - 16) % 15): b for v, b in boxes.items()}
    (i0, j0), b0 = min(cells.items())
    w, h = b0[2] - b0[0] + 1, b0[3] - b0[1] + 1
    left, top = b0[0] - i0 * w, b0[1] - j0 * h
    cols = max(i for i, _ in cells) + 1
    rows_n = max(j for _, j in cells) + 1
    dark = [(i, j) for i in range(cols) for j in range(rows_n) if (i, j) not in cells]
    for i, j in dark + sorted(cells):
        spot = (2 * (left + i * w + w // 2), top + j * h + h // 2)
        # As the hosts play it: a sweep beside the board first.
        trace = run(opening_events() + [(21500, "click %d %d" % BESIDE), (23000, "click %d %d" % spot),
                                        (27000, "key 27")])
        after = [line for line in trace if " tone" in line and float(line.split()[0]) >= 23000]
        if len(after) > 76:  # the sweep and then the jingle
            shutil.rmtree(work)
            return spot
    shutil.rmtree(work)
    raise SystemExit("no single press solves the first board")


def effect_events(spot):
    """After the opening: the beep, the sweep beside the board, the press that
    solves it (its sweep, then the jingle)."""
    return [("beep", OPTIONS, SOUNDS), ("sweep", None, None), ("jingle", spot, None)]


def free_display():
    for n in range(140, 180):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return f":{n}"
    raise SystemExit("no free X display")


def settle(path, timeout=15):
    """The capture once it has stopped growing for half a second (the game
    closes the device after a second of silence)."""
    end, last = time.time() + timeout, -1
    while time.time() < end:
        size = os.path.getsize(path) if os.path.exists(path) else -1
        if size == last and size > 0:
            return
        last = size
        time.sleep(0.5)


def read_s16(path):
    a = array.array("h")
    with open(path, "rb") as f:
        a.frombytes(f.read())
    return [v / 32768 for v in a]


def desktop_captures(game, data, spot):
    work = tempfile.mkdtemp(prefix="pelmorix-loudness-desktop-")
    for name in ("pelmorix.img", "pelmorix.pcs"):
        shutil.copy(os.path.join(data, name), work)
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(work, "sound.raw"))
    captures = {}
    try:
        time.sleep(1)
        game_p = subprocess.Popen([game, "--clock", str(SEED)], cwd=work, env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        window = ""
        for _ in range(100):
            out = subprocess.run(["xdotool", "search", "--pid", str(game_p.pid), "--name", "^Pelmorix"], env=env,
                                 capture_output=True, text=True).stdout.split()
            if out:
                window = out[0]
                break
            time.sleep(0.2)
        geometry = subprocess.run(["xdotool", "getwindowgeometry", window], env=env, capture_output=True,
                                  text=True).stdout
        ww, wh = map(int, re.search(r"Geometry: (\d+)x(\d+)", geometry).groups())

        def click(mx, my):
            rw, rh = (wh * 4 + 1) // 3, wh
            if ww * 3 <= wh * 4:
                rw, rh = ww, (ww * 3 + 2) // 4
            rx, ry = (ww - rw) // 2, (wh - rh) // 2
            x, y = rx + (2 * (mx // 2) + 1) * rw // 640, ry + (2 * my + 1) * rh // 400
            subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], env=env)

        def capture(name, *spots):
            raw = os.path.join(work, "sound.raw")
            if os.path.exists(raw):
                os.remove(raw)
            for s in spots:
                click(*s)
                time.sleep(1.0)
            settle(raw)
            captures[name] = (read_s16(raw) if os.path.exists(raw) else [], RATE)

        time.sleep(16)
        capture("beep", OPTIONS, SOUNDS)
        capture("done", DONE)
        for s in (CLEAR, FIRST_KIND, PAST_TABLE):
            click(*s)
            time.sleep(1.2)
        capture("sweep", BESIDE)
        capture("jingle", spot)
        game_p.terminate()
        game_p.wait(timeout=20)
    finally:
        xvfb.terminate()
        shutil.rmtree(work)
    return captures


def page_captures(site, data, spot):
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    out = tempfile.mkdtemp(prefix="pelmorix-loudness-page-")
    env = dict(os.environ, NODE_PATH=os.path.join(root, "tests", "web", "node_modules"))
    subprocess.run(["node", os.path.join(here, "loudness_page.js"), site, data, out, str(SEED), "%d,%d" % spot],
                   check=True, env=env)
    captures = {}
    for name in ("beep", "sweep", "jingle"):
        a = array.array("f")
        with open(os.path.join(out, name + ".f32"), "rb") as f:
            a.frombytes(f.read())
        captures[name] = (list(a), int(open(os.path.join(out, name + ".rate")).read()))
    shutil.rmtree(out)
    return captures


def cut(samples, name, rate):
    """The effect alone: from its first sound to its last, the jingle after
    the sweep of the press that brought it."""
    peak = max((abs(v) for v in samples), default=0)
    if peak < 1e-4:
        return []
    loud = [i for i, v in enumerate(samples) if abs(v) >= peak / 20]
    first, last = loud[0], loud[-1]
    if name == "jingle":
        first += int(0.155 * rate)  # the sweep's 150 ms and its ring
    return samples[first:last + 1]


def lufs(samples, rate):
    """Integrated loudness of the samples looped to ten seconds."""
    if not samples:
        return float("nan")
    looped = (samples * (10 * rate // len(samples) + 1))[:10 * rate]
    with tempfile.NamedTemporaryFile(suffix=".wav", delete=False) as f:
        path = f.name
        pcm = array.array("h", (max(-32768, min(32767, int(round(v * 32768)))) for v in looped)).tobytes()
        f.write(b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(pcm)) + pcm)
    out = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af", "ebur128", "-f", "null", "-"],
                         capture_output=True, text=True).stderr
    os.remove(path)
    found = re.findall(r"I:\s+(-?[\d.]+) LUFS", out)
    return float(found[-1]) if found else float("nan")


def rms_dbfs(samples, rate):
    middle = samples[int(0.025 * rate):int(0.175 * rate)]
    return 10 * math.log10(sum(v * v for v in middle) / len(middle)) if middle else float("nan")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--label", required=True)
    p.add_argument("--desktop")
    p.add_argument("--site")
    p.add_argument("--runner", required=True)
    p.add_argument("--data", required=True)
    a = p.parse_args()
    for name in ("desktop", "site", "runner", "data"):
        if getattr(a, name):
            setattr(a, name, os.path.abspath(getattr(a, name)))
    spot = solving_spot(a.runner, a.data)
    hosts = []
    if a.desktop:
        hosts.append(("desktop", desktop_captures(a.desktop, a.data, spot)))
    if a.site:
        hosts.append(("page", page_captures(a.site, a.data, spot)))
    for host, captures in hosts:
        for name in ("beep", "sweep", "jingle"):
            samples, rate = captures.get(name, ([], RATE))
            effect = cut(samples, name, rate)
            extra = " %.1f dBFS" % rms_dbfs(effect, rate) if name == "beep" else ""
            print("%s %s %s %.1f LUFS%s" % (a.label, host, name, lufs(effect, rate), extra), flush=True)


if __name__ == "__main__":
    sys.exit(main())
