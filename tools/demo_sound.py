#!/usr/bin/env python3
"""Writes every sound of the demo game into OUT_DATA_DIR/Sound:

  MIDI (played through FluidSynth and the system's General MIDI font)
    title.mid      music 0: the title theme
    village.mid    music 1: the village and the house
    hill.mid       music 2: the hill and the ending
  Ogg Vorbis (encoded with oggenc from vorbis-tools)
    cave.ogg       background sound 0: low wind and water drops in the cave
    night.ogg      background sound 1: crickets on the hill
  WAV (16-bit PCM, written here)
    decide.wav, cursor.wav, cancel.wav   effects 0-2: the window sounds
    switch.wav     effect 3: a stone switch sinks
    door.wav       effect 4: the stone gate grinds open
    chime.wav      effect 5: an item found
    boom.wav       effect 6: the beacon lights

    python3 tools/demo_sound.py OUT_DATA_DIR

Every sound is made from notes, sines and seeded noise, so each run writes
the same files and the repository holds only this recipe.
"""

import array
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

RATE = 22050


# ---- MIDI --------------------------------------------------------------------


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def midi_track(channel, program, notes, volume=90):
    """notes: (MIDI note or None for a rest, length in eighths, velocity)."""
    ev = bytearray()
    ev += vlq(0) + bytes([0xC0 | channel, program])
    ev += vlq(0) + bytes([0xB0 | channel, 7, volume])
    rest = 0
    for note, eighths, vel in notes:
        ticks = eighths * 240
        if note is None:
            rest += ticks
            continue
        ev += vlq(rest) + bytes([0x90 | channel, note, vel])
        ev += vlq(ticks) + bytes([0x80 | channel, note, 0])
        rest = 0
    ev += vlq(rest) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(ev)) + bytes(ev)


def midi(tempo_bpm, tracks):
    """A format-1 file, 480 ticks a quarter; tracks: (channel, program,
    notes, volume)."""
    us = int(60_000_000 / tempo_bpm)
    meta = vlq(0) + b"\xff\x51\x03" + us.to_bytes(3, "big") + vlq(0) + b"\xff\x2f\x00"
    out = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks) + 1, 480)
    out += b"MTrk" + struct.pack(">I", len(meta)) + meta
    for t in tracks:
        out += midi_track(*t)
    return out


def phrase(text, vel=80):
    """'C4:2 E4:2 -:4' -> notes; the number after ':' is the length in eighths."""
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    out = []
    for word in text.split():
        name, length = word.split(":")
        if name == "-":
            out.append((None, int(length), 0))
            continue
        n = names[name[0]] + (1 if "#" in name else 0) - (1 if "b" in name[1:] else 0)
        out.append((12 * (int(name[-1]) + 1) + n, int(length), vel))
    return out


def music():
    title = midi(84, [
        (0, 46, phrase("A4:2 C5:2 E5:4 D5:2 C5:2 G4:4 A4:2 C5:2 B4:2 A4:2 E4:8 "
                       "F4:2 A4:2 C5:4 B4:2 A4:2 E5:4 D5:2 C5:2 B4:2 G4:2 A4:8"), 100),  # harp
        (1, 48, phrase("A2:8 F2:8 C3:8 E2:8 D2:8 F2:8 E2:8 A2:8", 60), 70),  # strings
    ])
    village = midi(112, [
        (0, 73, phrase("G4:2 A4:2 B4:2 D5:2 B4:2 A4:2 G4:4 E4:2 G4:2 A4:2 B4:2 A4:4 -:4 "
                       "G4:2 A4:2 B4:2 D5:2 E5:2 D5:2 B4:4 A4:2 B4:2 A4:2 F#4:2 G4:8"), 95),  # flute
        (1, 24, phrase("G3:4 D3:4 E3:4 B2:4 C3:4 G2:4 D3:8 G3:4 D3:4 E3:4 B2:4 C3:4 D3:4 G2:8", 70), 80),
    ])
    hill = midi(72, [
        (0, 89, phrase("D4:8 F4:8 A4:8 G4:8 F4:8 E4:8 D4:16", 60), 80),  # warm pad
        (1, 10, phrase("A5:2 -:2 D6:2 -:2 F5:4 -:4 A5:2 -:2 E6:2 -:2 C6:8 "
                       "A5:2 -:2 D6:2 -:2 F6:4 -:4 E6:4 C6:4 D6:8", 70), 90),  # music box
    ])
    return {"title.mid": title, "village.mid": village, "hill.mid": hill}


# ---- sampled sounds --------------------------------------------------------------


def wav(samples):
    data = array.array("h", (int(max(-1.0, min(1.0, s)) * 32000) for s in samples))
    if sys.byteorder != "little":
        data.byteswap()
    data = data.tobytes()
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone(seconds, hz_from, hz_to, level, decay, harmonics=(1.0,)):
    out, phase = [], 0.0
    n = int(RATE * seconds)
    for i in range(n):
        hz = hz_from + (hz_to - hz_from) * i / n
        phase += 2 * math.pi * hz / RATE
        env = math.exp(-decay * i / RATE) * min(1.0, i / 60.0)
        out.append(level * env * sum(a * math.sin((k + 1) * phase) for k, a in enumerate(harmonics)))
    return out


def noise(seconds, smooth, level, seed, decay=0.0):
    rng = random.Random(seed)
    out, y = [], 0.0
    for i in range(int(RATE * seconds)):
        y += (rng.uniform(-1, 1) - y) * smooth
        out.append(y * level * math.exp(-decay * i / RATE))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, s in enumerate(t):
            out[i] += s
    return out


def place(length, pieces):
    """Sum of (start second, samples) into a track of `length` seconds."""
    out = [0.0] * int(RATE * length)
    for start, samples in pieces:
        at = int(RATE * start)
        for i, s in enumerate(samples[:len(out) - at]):
            out[at + i] += s
    return out


def effects():
    chime = mix(tone(0.6, 1320, 1320, 0.3, 5, (1, 0.3)), place(0.6, [(0.1, tone(0.5, 1760, 1760, 0.25, 6))]))
    return {
        "decide.wav": tone(0.12, 880, 1320, 0.4, 10),
        "cursor.wav": tone(0.05, 1200, 1200, 0.25, 20),
        "cancel.wav": tone(0.15, 600, 300, 0.4, 10),
        "switch.wav": mix(noise(0.25, 0.3, 1.2, 3, 18), tone(0.25, 180, 90, 0.5, 12)),
        "door.wav": mix(noise(1.0, 0.05, 2.0, 9, 2.5), tone(1.0, 70, 50, 0.4, 2)),
        "chime.wav": chime,
        "boom.wav": mix(noise(1.2, 0.08, 2.5, 13, 3), tone(1.2, 90, 40, 0.6, 3)),
    }


def ambience():
    rng = random.Random(21)
    wind = noise(6.0, 0.015, 2.0, 7)
    drops = [(rng.uniform(0.2, 5.5), tone(0.2, 1500 + rng.randrange(600), 900, 0.2, 25)) for _ in range(7)]
    cave = mix(wind, place(6.0, drops))
    chirps = []
    for k in range(12):
        at = k * 0.5 + rng.uniform(0, 0.1)
        for j in range(3):
            chirps.append((at + j * 0.06, tone(0.04, 4200, 4300, 0.08, 30)))
    night = mix(noise(6.0, 0.01, 0.6, 8), place(6.0, chirps))
    return {"cave.ogg": cave, "night.ogg": night}


def encode_ogg(samples, path):
    with tempfile.NamedTemporaryFile(suffix=".wav", delete=False) as f:
        f.write(wav(samples))
        src = f.name
    try:
        subprocess.run(["oggenc", "-Q", "-q", "2", "--serial", "1", "-o", path, src], check=True)
    except FileNotFoundError:
        sys.exit("demo_sound.py: oggenc is missing; run `make deps` (Debian package vorbis-tools)")
    finally:
        os.unlink(src)


def main(argv):
    if len(argv) != 2 or argv[1] in ("-h", "--help"):
        sys.stderr.write("usage: demo_sound.py OUT_DATA_DIR\n")
        return 0 if len(argv) == 2 else 2
    out = os.path.join(argv[1], "Sound")
    os.makedirs(out, exist_ok=True)
    for name, data in music().items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    for name, samples in effects().items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(wav(samples))
    for name, samples in ambience().items():
        encode_ogg(samples, os.path.join(out, name))
    print("wrote the demo's sounds into %s" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
