#!/usr/bin/env python3
"""Synthesises the game's sound clips into data/sounds/ (OGG Vorbis).

Everything is made from sine partials, filtered noise and envelopes, with a
fixed random seed, then encoded by sox. Run: python3 tools/sounds/make_sounds.py
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "sounds")


def note_freq(name):
    """'C5', 'F#4' -> Hz (A4 = 440)."""
    names = {"C": -9, "C#": -8, "D": -7, "D#": -6, "E": -5, "F": -4, "F#": -3, "G": -2,
             "G#": -1, "A": 0, "A#": 1, "B": 2}
    pitch, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((names[pitch] + 12 * (octave - 4)) / 12)


class Track:
    """A mono buffer that notes are added into; wraps notes around when looping."""

    def __init__(self, seconds, loop=False):
        self.n = int(seconds * RATE)
        self.buf = [0.0] * self.n
        self.loop = loop

    def add(self, start, samples, gain=1.0):
        s = int(start * RATE)
        for k, v in enumerate(samples):
            idx = s + k
            if idx >= self.n:
                if not self.loop:
                    break
                idx %= self.n  # the tail of a late note rings on into the loop's start
            self.buf[idx] += v * gain


def envelope(k, n, attack, release):
    a = int(attack * RATE)
    r = int(release * RATE)
    if k < a:
        return k / max(a, 1)
    if k > n - r:
        return max(0.0, (n - k) / max(r, 1))
    return 1.0


def pluck(freq, dur, bright=1.0):
    """A soft plucked string: a few harmonics, the higher ones fading faster."""
    n = int(dur * RATE)
    out = []
    partials = [(1, 1.0, 3.0), (2, 0.45 * bright, 5.0), (3, 0.22 * bright, 7.5), (4, 0.1 * bright, 10.0)]
    for k in range(n):
        t = k / RATE
        v = 0.0
        for h, amp, decay in partials:
            v += amp * math.exp(-decay * t) * math.sin(2 * math.pi * freq * h * t)
        out.append(v * envelope(k, n, 0.004, 0.05))
    return out


def bell(freq, dur, decay=4.0):
    """A glassy bell: inharmonic partials with a quick attack."""
    n = int(dur * RATE)
    out = []
    partials = [(1.0, 1.0, 1.0), (2.76, 0.4, 1.7), (5.4, 0.18, 2.6), (8.93, 0.07, 3.5)]
    for k in range(n):
        t = k / RATE
        v = 0.0
        for ratio, amp, d in partials:
            v += amp * math.exp(-decay * d * t) * math.sin(2 * math.pi * freq * ratio * t)
        out.append(v * envelope(k, n, 0.002, 0.03))
    return out


def pad(freqs, dur):
    """A warm chord: two slightly detuned sines a note, slow in and out."""
    n = int(dur * RATE)
    out = []
    for k in range(n):
        t = k / RATE
        v = 0.0
        for f in freqs:
            v += math.sin(2 * math.pi * f * t) + 0.6 * math.sin(2 * math.pi * f * 1.004 * t + 1.0)
            v += 0.15 * math.sin(2 * math.pi * f * 2 * t)
        out.append(v / len(freqs) * envelope(k, n, 0.35, 0.6))
    return out


def bass(freq, dur):
    n = int(dur * RATE)
    out = []
    for k in range(n):
        t = k / RATE
        v = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
        out.append(v * math.exp(-1.6 * t) * envelope(k, n, 0.01, 0.08))
    return out


def noise(dur, rng, cutoff=0.1):
    """Low-passed white noise (one-pole filter); cutoff in 0..1."""
    n = int(dur * RATE)
    out, y = [], 0.0
    for _ in range(n):
        y += cutoff * (rng.uniform(-1, 1) - y)
        out.append(y)
    return out


def normalise(buf, peak=0.85):
    top = max(abs(v) for v in buf) or 1.0
    return [v * peak / top for v in buf]


def write(name, buf, quality=4):
    os.makedirs(OUT, exist_ok=True)
    data = normalise(buf)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", int(v * 32767)) for v in data))
        target = os.path.join(OUT, name + ".ogg")
        subprocess.run(["sox", "-R", wav, "-C", str(quality), target], check=True)
    print(f"{name}.ogg  {len(data) / RATE:.2f} s")


def music():
    """32 s: sixteen bars at 120 beats a minute, C – Am – F – G twice, a melody on top."""
    beat = 0.5
    bar = 4 * beat
    track = Track(16 * bar, loop=True)
    chords = [("C3", ["C4", "E4", "G4"]), ("A2", ["A3", "C4", "E4"]),
              ("F2", ["F3", "A3", "C4"]), ("G2", ["G3", "B3", "D4"])]
    melody_a = ["E5", "G5", "C6", "G5", "E5", "D5", "C5", "D5"]
    melody_b = ["A5", "G5", "E5", "C5", "D5", "E5", "G5", "E5"]
    for b in range(16):
        root, chord = chords[(b // 2) % 4]
        t0 = b * bar
        if b % 2 == 0:
            track.add(t0, pad([note_freq(n) for n in chord], 2 * bar + 0.4), 0.22)
        for q in range(4):
            track.add(t0 + q * beat, bass(note_freq(root), beat * 0.95), 0.35 if q % 2 == 0 else 0.22)
            # a gentle arpeggio of the chord on the off-beats
            track.add(t0 + q * beat + beat / 2, pluck(note_freq(chord[(q + b) % 3]) * 2, 0.45, 0.6), 0.12)
        tune = melody_a if (b // 4) % 2 == 0 else melody_b
        for q in range(2):
            name = tune[(b % 4) * 2 + q]
            track.add(t0 + q * 2 * beat, pluck(note_freq(name), 1.1), 0.2)
    write("SndBGM2", track.buf, quality=3)


def merge_notes():
    """Ten rising notes, one for each value a merge can make; the star's is the brightest."""
    scale = ["C5", "D5", "E5", "G5", "A5", "C6", "D6", "E6", "G6", "A6"]
    names = ["DM_CGS_32", "DM_CGS_32_5", "DM_CGS_32_10", "DM_CGS_32_15", "DM_CGS_32_20",
             "DM_CGS_32_25", "DM_CGS_32_30", "DM_CGS_32_35", "DM_CGS_32_40", "DM_CGS_32_45"]
    for k, (name, n) in enumerate(zip(names, scale)):
        f = note_freq(n)
        track = Track(0.6)
        track.add(0, pluck(f, 0.6, 0.8), 0.8)
        track.add(0, bell(f * 2, 0.6, 5.0), 0.25 + 0.02 * k)
        write(name, track.buf)


def explosion(rng):
    dur = 1.1
    track = Track(dur)
    n = int(dur * RATE)
    thump = []
    phase = 0.0
    for k in range(n):
        t = k / RATE
        f = 40 + 110 * math.exp(-7 * t)  # a pitch that drops like a blast
        phase += 2 * math.pi * f / RATE
        thump.append(math.sin(phase) * math.exp(-4.5 * t))
    track.add(0, thump, 1.0)
    rumble = noise(dur, rng, 0.08)
    track.add(0, [v * math.exp(-3.5 * k / RATE) * 3 for k, v in enumerate(rumble)], 0.9)
    crack = noise(0.12, rng, 0.6)
    track.add(0, [v * math.exp(-30 * k / RATE) for k, v in enumerate(crack)], 0.5)
    track.add(0.02, bell(note_freq("C6"), 0.9, 3.0), 0.25)  # the sparkle of the star
    write("SndMergeTen2", track.buf)


def shimmer(rng):
    """The light sweeping across the board: a rising run of glassy notes over a soft hiss."""
    dur = 1.9
    track = Track(dur)
    run = ["C6", "E6", "G6", "A6", "C7", "D7", "E7", "G7", "A7", "C8"]
    for k, n in enumerate(run):
        track.add(0.05 + k * 0.13, bell(note_freq(n), 0.7, 4.0), 0.3)
    hiss = noise(dur, rng, 0.5)
    track.add(0, [v * 0.15 * math.sin(math.pi * k / len(hiss)) for k, v in enumerate(hiss)])
    write("SndShineAllTiles0", track.buf)


def shuffle(rng):
    """Cards being riffled: short swishes of filtered noise."""
    dur = 0.9
    track = Track(dur)
    for k in range(6):
        length = 0.09 + 0.03 * rng.random()
        swish = noise(length, rng, 0.35)
        m = len(swish)
        track.add(0.03 + k * 0.12, [v * math.sin(math.pi * j / m) ** 2 for j, v in enumerate(swish)], 1.0)
        track.add(0.03 + k * 0.12, pluck(note_freq("C5") * (1 + k * 0.06), 0.12, 0.2), 0.15)
    write("SndJokerShuffle1", track.buf)


def win_jingle():
    track = Track(2.0)
    for k, n in enumerate(["C5", "E5", "G5", "C6"]):
        track.add(k * 0.12, pluck(note_freq(n), 0.8), 0.6)
    track.add(0.5, pad([note_freq(n) for n in ["C5", "E5", "G5"]], 1.4), 0.35)
    track.add(0.5, bell(note_freq("C7"), 1.2, 2.5), 0.25)
    track.add(0.5, pluck(note_freq("E6"), 1.4), 0.4)
    write("SndJingleWin4", track.buf)


def lose_jingle():
    track = Track(2.0)
    for k, n in enumerate(["G4", "F#4", "F4", "E4"]):
        track.add(k * 0.28, pluck(note_freq(n), 0.7, 0.5), 0.6)
    track.add(1.12, pad([note_freq(n) for n in ["A3", "C4", "E4"]], 0.85), 0.35)
    write("SndJingleLose2", track.buf)


def button():
    track = Track(0.12)
    track.add(0, bell(1320, 0.1, 14.0), 0.8)
    track.add(0, pluck(660, 0.06, 0.3), 0.4)
    write("SndButtonPressed1", track.buf)


def refused():
    """A short low "uh-uh": two muffled falling notes, for a press the game turns down."""
    track = Track(0.36)
    for k, n in enumerate(["D#3", "A#2"]):
        track.add(k * 0.16, pluck(note_freq(n), 0.18, 1.6), 0.8)
        track.add(k * 0.16, pluck(note_freq(n) * 1.006, 0.18, 1.6), 0.5)
    write("SndRefused", track.buf)


def coins(rng):
    """A shower of coins: many bright pings, thinning out towards the end."""
    dur = 2.2
    track = Track(dur)
    t = 0.0
    while t < 1.8:
        f = rng.choice([2093.0, 2349.3, 2637.0, 3136.0]) * (1 + 0.01 * rng.uniform(-1, 1))
        track.add(t, bell(f, 0.35, 9.0), 0.3 + 0.2 * rng.random())
        t += 0.03 + 0.08 * rng.random() * (1 + t)
    write("SndCoinsLong", track.buf)


def main():
    rng = random.Random(20261223)
    music()
    merge_notes()
    explosion(rng)
    shimmer(rng)
    shuffle(rng)
    win_jingle()
    lose_jingle()
    button()
    refused()
    coins(rng)


if __name__ == "__main__":
    sys.exit(main())
