"""Short generated PCM WAV files for the sound cues (8000 Hz, 16 bit, mono)."""
import math
import os
import struct
import wave

RATE = 8000

# Cue name → file names (without ".wav") in the list file; each file: notes (Hz, seconds).
CUES = [
    ("正解音1", ["ピンポン1", "ピンポン2", "ピンポン3"]),
    ("正解音2", ["ピン"]),
    ("間違い音1", ["ブー1", "ブー2"]),
    ("間違い音2", ["ブー1"]),
    ("最高音1", ["ファンファーレ1"]),
    ("最高音2", ["ファンファーレ1", "ファンファーレ2"]),
    ("自己最高音1", ["やったね1"]),
    ("自己最高音2", ["やったね1", "やったね2", "やったね3"]),
    ("自己最高音3", ["やったね3"]),
    ("不合格音1", ["ざんねん"]),
]
SOUNDS = {
    "ピンポン1": [(880, 0.1), (660, 0.15)],
    "ピンポン2": [(988, 0.1), (784, 0.15)],
    "ピンポン3": [(1047, 0.1), (880, 0.15)],
    "ピン": [(1319, 0.1)],
    "ブー1": [(110, 0.3)],
    "ブー2": [(98, 0.25)],
    "ファンファーレ1": [(523, 0.1), (659, 0.1), (784, 0.2)],
    "ファンファーレ2": [(587, 0.1), (740, 0.1), (880, 0.2)],
    "やったね1": [(659, 0.1), (784, 0.15)],
    "やったね2": [(698, 0.1), (880, 0.15)],
    "やったね3": [(784, 0.1), (988, 0.15)],
    "ざんねん": [(392, 0.15), (330, 0.25)],
    "最高1": [(523, 0.08), (659, 0.08), (784, 0.08), (1047, 0.16)],
    "合格": [(784, 0.1), (784, 0.1), (1047, 0.2)],
}


def samples(notes):
    out = bytearray()
    for freq, seconds in notes:
        n = int(RATE * seconds)
        for i in range(n):
            envelope = min(1.0, i / 80.0, (n - i) / 200.0)
            value = 0.4 * envelope * math.sin(2 * math.pi * freq * i / RATE)
            if freq < 200:  # a buzzer: add an odd harmonic
                value += 0.2 * envelope * math.sin(2 * math.pi * 3 * freq * i / RATE)
            out += struct.pack("<h", int(value * 32767))
    return bytes(out)


def write_sounds(folder):
    for name, notes in SOUNDS.items():
        with wave.open(os.path.join(folder, name + ".wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(samples(notes))


def list_text():
    """新音ファイル.txt: a heading line (not a cue name, so skipped), then one section per cue."""
    lines = ["関連図ドリルの音"]
    for cue, files in CUES:
        lines.append(cue)
        lines.extend(files)
        lines.append("*")
    return "".join(line + "\n" for line in lines)
