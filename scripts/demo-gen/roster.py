"""The demo school: common data, roster (school year 2026, start month 4) and level tables."""

SCHOOL_YEAR = 2026
ORG_CODE = "12345"
ORG_LINE = ORG_CODE + "東町教室"

# Grade g has cohort year SCHOOL_YEAR - g - 6; numbers from 2 up, the older students first.
STUDENTS_BY_GRADE = [
    (9, [("山口　大輝", "やまぐち　だいき"), ("山田　花音", "やまだ　かのん"), ("山本　拓真", "やまもと　たくま"),
         ("吉田　千尋", "よしだ　ちひろ"), ("渡辺　蒼", "わたなべ　あおい"), ("和田　美月", "わだ　みづき"),
         ("岡田　隼人", "おかだ　はやと")]),
    (8, [("前田　彩花", "まえだ　あやか"), ("松本　翔", "まつもと　しょう"), ("三浦　七海", "みうら　ななみ"),
         ("村上　颯", "むらかみ　はやて"), ("森　真央", "もり　まお")]),
    (7, [("原田　陸", "はらだ　りく"), ("平野　美咲", "ひらの　みさき"), ("藤井　健太", "ふじい　けんた"),
         ("古川　杏", "ふるかわ　あん"), ("星野　拓海", "ほしの　たくみ")]),
    (6, [("中村　優奈", "なかむら　ゆうな"), ("西田　奏太", "にしだ　かなた"), ("野口　凛", "のぐち　りん"),
         ("橋本　大翔", "はしもと　ひろと"), ("林　さくら", "はやし　さくら")]),
    (5, [("高橋　悠斗", "たかはし　ゆうと"), ("田中　結衣", "たなか　ゆい"), ("千葉　颯太", "ちば　そうた"),
         ("土屋　心春", "つちや　こはる")]),
    (4, [("佐々木　樹", "ささき　いつき"), ("清水　美桜", "しみず　みお"), ("杉山　朝陽", "すぎやま　あさひ"),
         ("鈴木　莉子", "すずき　りこ")]),
    (3, [("木村　大和", "きむら　やまと"), ("久保　葵", "くぼ　あおい"), ("小林　悠真", "こばやし　ゆうま"),
         ("斎藤　芽依", "さいとう　めい")]),
    (2, [("江口　紬", "えぐち　つむぎ"), ("大野　湊", "おおの　みなと"), ("加藤　陽菜", "かとう　ひな")]),
    (1, [("青木　陽翔", "あおき　はると"), ("石川　結菜", "いしかわ　ゆいな"), ("上田　蓮", "うえだ　れん")]),
]


def roster_entries():
    """(number, cohort, extra1, extra2, name, status, text1, text2) in file order."""
    rows = [(1, 1985, 0, 0, "先生", 0, "せんせい", "東町教室")]
    number = 2
    for grade, names in STUDENTS_BY_GRADE:
        for name, kana in names:
            school = "東町中学校" if grade >= 7 else "東町小学校"
            rows.append((number, SCHOOL_YEAR - grade - 6, 1, 0, name, 0, kana, school))
            number += 1
    rows.append((number, SCHOOL_YEAR - 8 - 6, 1, 0, "北村　健", 1, "きたむら　けん", "東町中学校"))
    rows.append((number + 1, SCHOOL_YEAR - 7 - 6, 1, 0, "坂本　瑞希", 2, "さかもと　みずき", "東町中学校"))
    return rows


def grade_of(cohort):
    return SCHOOL_YEAR - cohort - 6


def roster_text():
    out = []
    for n, cohort, e1, e2, name, status, t1, t2 in roster_entries():
        out.append('%d,%d,%d,%d,"%s",%d,"%s","%s"\n' % (n, cohort, e1, e2, name, status, t1, t2))
    return "".join(out)


def common_text():
    values = ["4", '"%s"' % ORG_LINE, "0", "0", "0", "0", "0", '""', '""', '""']
    return "".join(v + "\n" for v in values)


HEADER = ["目標Time", "最低Time", "ｸﾘｱﾎﾟｲﾝﾄ", "ｸﾘｱ回数", "ﾎﾟｲﾝﾄ倍率", "禁回", "禁点", "判期間", "禁期間", "", "", ""]


def level_table_text(blank_counts, judgment_days=30):
    """Header and 35 rows of 12 values; each of the first eleven followed by ",". Levels of the
    content's worksheets get the times the program derives (10 s a blank, floor 300)."""
    rows = [HEADER]
    for level in range(1, 36):
        w = (level + 1) // 2
        if w <= len(blank_counts):
            target = 10 * blank_counts[w - 1]
        else:
            target = 120
        minimum = max(300, 5 * target)
        multiplier = "1" if level % 2 == 1 else "1.5"
        rows.append([str(target), str(minimum), "20", "3", multiplier, "10", "300",
                     str(judgment_days), "1", "0", "0", "0"])
    return "".join(",".join(r) + "\n" for r in rows)
