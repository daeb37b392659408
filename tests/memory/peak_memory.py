#!/usr/bin/env python3
"""Plays a flat board with a click every 300 ms for ten minutes and for two
hours in the runner, and fails when the longer session's peak resident memory
is more than 15 % above the shorter one's: nothing may be kept per input."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from play_folder import play_folder  # noqa: E402


def clicks_script(minutes):
    # Options: the timer off, so the board never times out; then the clear
    # family's first kind, and clicks on the board until Esc.
    lines = ["at 14000 click 50 193", "at 15000 click 200 110", "at 16000 click 200 188",
             "at 17000 click 400 40", "at 18000 click 140 30"]
    t, end = 19000, 19000 + minutes * 60000
    while t < end:
        lines.append("at %d click 320 100" % t)
        t += 300
    lines.append("at %d key 27" % (t + 1000))
    return "\n".join(lines) + "\n"


def peak_kb(peak_rss, runner, data, work, name, script, limit_ms=None):
    d = os.path.join(work, name)
    play_folder(data, d, script)
    env = dict(os.environ)
    # Under AddressSanitizer freed blocks wait in quarantine: let them go.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0"
    # The peak of a process counts what it was forked with: a small parent
    # of its own runs the runner, not this interpreter.
    args = [peak_rss, runner, "--script", "script.txt"] + (["--limit", str(limit_ms)] if limit_ms else [])
    run = subprocess.run(args, cwd=d, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=500)
    words = run.stdout.decode().split()
    expected = "124" if limit_ms else "0"  # a run cut short by the limit ends with 124
    if run.returncode != 0 or len(words) < 2 or words[-1] != expected:
        sys.exit("the %s session failed: %s %s" % (name, words[-2:], run.stderr.decode(errors="replace")))
    return int(words[-2])  # kilobytes


def compare(what, short, long):
    print("peak resident memory, %s: %d KB after 10 minutes of clicks, %d KB after 2 hours (%+.1f %%)"
          % (what, short, long, 100.0 * (long - short) / short))
    return long <= short * 1.15


def main():
    peak_rss, runner, data, work = sys.argv[1:5]
    whole_scripts = "--whole-scripts" in sys.argv[5:]
    two_hours = clicks_script(120)
    ok = True
    # The same script, cut after ten minutes of clicks and played whole:
    # what the play itself keeps.
    cut = peak_kb(peak_rss, runner, data, work, "cut", two_hours, limit_ms=19000 + 10 * 60000)
    long = peak_kb(peak_rss, runner, data, work, "whole", two_hours)
    ok &= compare("one two-hour script", cut, long)
    # A script of ten minutes against one of two hours: the script's own
    # keeping too (without the sanitizers, whose allocator keeps what a
    # long script's reading used).
    if whole_scripts:
        short = peak_kb(peak_rss, runner, data, work, "short", clicks_script(10))
        ok &= compare("a script of each length", short, long)
    if not ok:
        sys.exit("the two-hour session took more than 15 % more memory than the ten-minute one")


if __name__ == "__main__":
    main()
