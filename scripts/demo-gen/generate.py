#!/usr/bin/env python3
"""Regenerates demo/tree: worksheets, roster, tables and catalogue as UTF-8 text with LF (the
install script turns them into code page 932 with CR LF), pictures, sounds and results files.
Run from anywhere: python3 scripts/demo-gen/generate.py"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

import pictures  # noqa: E402
import results  # noqa: E402
import roster  # noqa: E402
import sounds  # noqa: E402
import worksheets  # noqa: E402

TREE = os.path.join(HERE, "..", "..", "demo", "tree")


def write_text(relative, text):
    path = os.path.join(TREE, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text.encode("cp932")  # every character must exist in code page 932
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def write_bytes(relative, data):
    path = os.path.join(TREE, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    if os.path.isdir(TREE):
        shutil.rmtree(TREE)
    shared = "共有/"
    program = shared + "関連図/"
    data = program + "data/"
    write_text(shared + "共通データ.txt", roster.common_text())
    write_text(shared + "新名簿.txt", roster.roster_text())
    write_text(shared + "音フォルダ/新音ファイル.txt", sounds.list_text())
    sounds.write_sounds(os.path.join(TREE, shared, "音フォルダ"))

    contents = worksheets.contents()
    catalogue = [worksheets.CATALOGUE_TITLE]
    for name, sheets in contents:
        catalogue.append(name)
        catalogue.extend(s.file_name for s in sheets)
        catalogue.append("＊＊＊＊＊")
    write_text(data + "関連図目次.txt", "".join('"%s"\n' % v for v in catalogue))
    for page in worksheets.all_pages():
        write_text(data + page.file_name, page.text())
    os.makedirs(os.path.join(TREE, data), exist_ok=True)
    pictures.write_pictures(os.path.join(TREE, data))

    grades = {1: range(5, 10), 2: range(7, 10)}
    for number, (name, sheets) in enumerate(contents, start=1):
        counts = [s.blank_count() for s in sheets]
        write_text(program + "タイム回数データ%d.txt" % number,
                   roster.level_table_text(counts, 30 if number != 2 else 60))
        if sheets:
            targets = [10 * counts[(level + 1) // 2 - 1] for level in range(1, 2 * len(sheets) + 1)]
            write_bytes(program + "成績累積データ%d.dat" % number,
                        results.history(targets, grades[number], seed=number))


if __name__ == "__main__":
    main()
