#!/usr/bin/env python3
"""Measures the speaker effects in a capture of the desktop game's sound.

The capture is what SDL's disk audio driver writes: signed 16-bit mono at
48 kHz. Every burst of tone is found where the level crosses half the
speaker's amplitude; its zero crossings give the pitch. The report names the
option beeps, the press sweep (checked edge by edge against 75 steps of 2 ms)
and the ten falling tones of a lost series.

usage: analyse_speaker.py CAPTURE.raw
"""
import array
import sys

RATE = 48000
AMPLITUDE = 0.25 * 32767
HALF = AMPLITUDE / 2


def read(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder == "big":
        samples.byteswap()
    return samples


def bursts(w):
    """(start, end, crossings) in samples, start and end interpolated."""
    found = []
    n = len(w)
    i = 1
    while i < n:
        if abs(w[i]) < HALF or abs(w[i - 1]) >= HALF:
            i += 1
            continue
        last = i
        j = i + 1
        while j < n and j - last < 24:  # the wave's own edges dip briefly
            if abs(w[j]) >= HALF:
                last = j
            j += 1

        def cross(k):
            a, b = abs(w[k - 1]), abs(w[k])
            return (k - 1) + (HALF - a) / (b - a)

        crossings = []
        for k in range(i, last):
            if (w[k] > 0) != (w[k + 1] > 0):
                crossings.append(k + w[k] / (w[k] - w[k + 1]))
        found.append((cross(i), cross(last + 1) if last + 1 < n else float(last), crossings))
        i = last + 2
    return found


def pitch(start, crossings):
    """A tone that starts after silence starts on a fresh cycle, at start."""
    if not crossings:
        return None
    return RATE * len(crossings) / (2 * (crossings[-1] - start))


def sweep_deviation(start, crossings, step_samples):
    """Largest distance of a crossing from where 75 steps would put it."""
    ideal = []
    phase = 0.0
    for step in range(75):
        rate = (200 + 4 * step) / RATE
        t = start + step * step_samples
        left = step_samples
        while left > 0:
            edge = 0.5 if phase < 0.5 else 1.0
            need = (edge - phase) / rate
            if need > left:
                phase += left * rate
                break
            t += need
            left -= need
            ideal.append(t)
            phase = 0.0 if edge == 1.0 else 0.5
    if len(ideal) != len(crossings):
        return len(ideal), None
    return len(ideal), max(abs(a - b) for a, b in zip(ideal, crossings))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    w = read(sys.argv[1])
    found = bursts(w)
    ms = lambda samples: samples * 1000.0 / RATE
    print(f"capture: {len(w) / RATE:.1f} s, {len(found)} bursts of tone")
    peak = max((abs(v) for v in w), default=0)
    print(f"peak level: {peak} ({peak / 32767:.3f} of full scale)")
    for start, end, crossings in found:
        f = pitch(start, crossings)
        print(f"  at {start / RATE:8.3f} s: {ms(end - start):8.2f} ms, " + (f"{f:7.1f} Hz" if f else "   -- Hz"))

    beeps = [b for b in found if abs(ms(b[1] - b[0]) - 200) < 20 and pitch(b[0], b[2]) and abs(pitch(b[0], b[2]) - 200) < 10]
    for start, end, crossings in beeps:
        print(f"option beep: {ms(end - start):.2f} ms at {pitch(start, crossings):.2f} Hz (200 ms at 200 Hz)")

    sweeps = [b for b in found if abs(ms(b[1] - b[0]) - 150) < 15]
    for start, end, crossings in sweeps:
        step = (end - start) / 75
        edges, worst = sweep_deviation(start, crossings, step)
        first = RATE / (2 * (crossings[1] - crossings[0])) if len(crossings) > 1 else 0
        last = RATE / (2 * (crossings[-1] - crossings[-2])) if len(crossings) > 1 else 0
        if worst is None:
            verdict = f"{len(crossings)} crossings where 75 steps give {edges}: steps lost or merged"
        elif worst < 2:
            verdict = f"every crossing within {worst:.2f} samples of 75 even steps: all 75 kept"
        else:
            verdict = f"{edges} crossings as 75 steps give, up to {worst:.1f} samples off even steps: uneven waits"
        print(
            f"press sweep: {ms(end - start):.2f} ms (150), steps of {ms(step):.3f} ms (2), "
            f"{first:.0f} Hz rising to {last:.0f} Hz (200 to 496); {verdict}"
        )

    # Ten falling tones: 100, 90, ... 10 ms, pauses of half as long.
    durations = [ms(b[1] - b[0]) for b in found]
    for i in range(len(found) - 9):
        if all(abs(durations[i + k] - (100 - 10 * k)) < 3 for k in range(10)):
            tones = found[i : i + 10]
            print("lost tones: 10 of 10")
            print("  tones (ms):  " + " ".join(f"{ms(e - s):6.2f}" for s, e, _ in tones))
            print("  expected:    " + " ".join(f"{100 - 10 * k:6d}" for k in range(10)))
            print("  pauses (ms): " + " ".join(f"{ms(tones[k + 1][0] - tones[k][1]):6.2f}" for k in range(9)))
            print("  expected:    " + " ".join(f"{50 - 5 * k:6d}" for k in range(9)))
            print("  pitch (Hz):  " + " ".join(f"{pitch(s, c) or 0:6.1f}" for s, _, c in tones))
            print("  expected:    " + " ".join(f"{190 - 15 * k:6d}" for k in range(10)))
            break
    else:
        print("lost tones: not found")


if __name__ == "__main__":
    main()
