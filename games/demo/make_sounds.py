#!/usr/bin/env python3
"""Writes the demo game's sounds into the Data/Sound folder of a built demo
(`make_sounds.py GAME_FOLDER`; `make demo` runs it after building).

Every sound is synthesised here from a few sine and noise voices, so the
repository holds no sound file, only this recipe:

  lantern_theme.wav  music 0: a slow looping melody (loop start 0)
  night_walk.wav     music 1: a second, lower loop
  wind.wav           background sound 0: filtered noise
  decide.wav         effect 0: the windows' decide sound
  cursor.wav         effect 1: the cursor sound
  cancel.wav         effect 2: the cancel sound
  step.wav           effect 3: a footstep (movement route command 46)
"""

import math
import os
import random
import struct
import sys

RATE = 22050


def wav(samples):
    """Mono 16-bit PCM WAV image of float samples in -1..1."""
    data = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000))
                    for s in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
            + b"data" + struct.pack("<I", len(data)) + data)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def note_hz(n):
    """Frequency of MIDI note n."""
    return 440.0 * 2 ** ((n - 69) / 12)


def melody(notes, beat, level=0.35):
    """A plucked tone per note (MIDI note or None for a rest)."""
    out = []
    per = int(RATE * beat)
    for n in notes:
        for i in range(per):
            if n is None:
                out.append(0.0)
                continue
            t = i / RATE
            env = math.exp(-3.0 * t) * min(1.0, i / 200)
            hz = note_hz(n)
            out.append(level * env * (math.sin(2 * math.pi * hz * t)
                                      + 0.3 * math.sin(4 * math.pi * hz * t)))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def noise(seconds, smooth, level, seed):
    rng = random.Random(seed)
    out, y = [], 0.0
    for i in range(int(RATE * seconds)):
        y += (rng.uniform(-1, 1) - y) * smooth
        out.append(y * level)
    return out


def sweep(seconds, start_hz, end_hz, level):
    out, phase = [], 0.0
    n = int(RATE * seconds)
    for i in range(n):
        hz = start_hz + (end_hz - start_hz) * i / n
        phase += 2 * math.pi * hz / RATE
        out.append(level * math.sin(phase) * (1 - i / n))
    return out


def sounds():
    theme = mix(melody([69, 72, 76, 74, 72, None, 67, 69, 72, 71, 69, None,
                        64, 67, 69, 72, 71, 67, 69, None], 0.4),
                melody([45, None, 48, None, 43, None, 45, None, 40, None],
                       0.8, 0.25))
    night = mix(melody([57, 60, 64, 62, None, 55, 57, 60, 59, None, 52,
                        None], 0.6, 0.3),
                melody([33, None, 36, None, 31, None], 1.2, 0.25))
    wind = noise(4.0, 0.02, 2.5, 7)
    # A soft rise and fall so the loop has no click.
    n = len(wind)
    wind = [s * (0.6 + 0.4 * math.sin(2 * math.pi * i / n)) for i, s in
            enumerate(wind)]
    step = [s * math.exp(-40 * i / RATE)
            for i, s in enumerate(noise(0.12, 0.3, 1.5, 3))]
    return {
        "lantern_theme.wav": theme,
        "night_walk.wav": night,
        "wind.wav": wind,
        "decide.wav": sweep(0.12, 880, 1320, 0.4),
        "cursor.wav": sweep(0.05, 1200, 1200, 0.25),
        "cancel.wav": sweep(0.15, 600, 300, 0.4),
        "step.wav": step,
    }


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_sounds.py GAME_FOLDER")
    out = os.path.join(sys.argv[1], "Data", "Sound")
    os.makedirs(out, exist_ok=True)
    for name, samples in sounds().items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(wav(samples))


if __name__ == "__main__":
    main()
