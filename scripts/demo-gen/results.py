"""Results files: a few weeks of plausible attempts, 44-byte records ending 2026-12-11."""
import datetime
import random
import struct

from roster import ORG_CODE, grade_of, roster_entries

RECORD = struct.Struct("<ddhhi5s5s5s5s")
assert RECORD.size == 44
EPOCH = datetime.date(1899, 12, 30)
FIRST_DAY = datetime.date(2026, 11, 16)
LAST_DAY = datetime.date(2026, 12, 11)


def record(day, seconds_of_day, student, level, result):
    return RECORD.pack(float((day - EPOCH).days), seconds_of_day / 86400.0, student, level, result,
                       ORG_CODE.encode("ascii"), b" " * 5, b"0    ", b"\0" * 5)


def history(targets, grades, seed):
    """Records of one content. `targets`: 目標Time per level; `grades`: grades that study it."""
    rng = random.Random(seed)
    students = [(e[0], rng.uniform(0.55, 1.35)) for e in roster_entries()
                if e[5] == 0 and grade_of(e[1]) in grades]
    progress = {n: 1 for n, _ in students}
    good = {n: 0 for n, _ in students}
    records = []
    day = FIRST_DAY
    while day <= LAST_DAY:
        if day.weekday() != 6:  # the classroom is closed on Sundays
            visitors = rng.sample(students, k=min(len(students), rng.randint(6, 12)))
            for student, skill in visitors:
                clock = rng.randint(16 * 3600 + 1800, 20 * 3600)
                for _ in range(rng.randint(1, 4)):
                    level = progress[student]
                    target = targets[level - 1]
                    roll = rng.random()
                    if roll < 0.03:
                        result = 5000
                    elif roll < 0.045:
                        result = 6000
                    elif roll < 0.055:
                        result = 99999
                    else:
                        result = max(15, int(target * skill * rng.uniform(0.75, 1.3)))
                    records.append((day, clock, student, level, result))
                    clock += rng.randint(240, 900)
                    if result <= target:
                        good[student] += 1
                        if good[student] >= 3 and level < len(targets):
                            progress[student] += 1
                            good[student] = 0
        day += datetime.timedelta(days=1)
    # The teacher tried the first levels once each on the last day.
    for level in (1, 2):
        records.append((LAST_DAY, 21 * 3600 + 600 * level, 1, level, int(targets[level - 1] * 0.6)))
    records.sort(key=lambda r: (r[0], r[1]))
    return b"".join(record(*r) for r in records)
