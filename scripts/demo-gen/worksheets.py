"""The demo worksheets: three contents of school material (geography, plants, Edo period)."""
from sheet import BLUE, GREY, RED, Page

PREFIX_GEO = "12345-0003"
MAP_LEFT, MAP_TOP = 600, 600


def map_point(lon, lat):
    """Twips on the drill area of a place on the sketch map (pictures.py: 480 × 520 px)."""
    from pictures import to_px
    x, y = to_px(lon, lat)
    return MAP_LEFT + round(x * 15), MAP_TOP + round(y * 15)


def marker_at(lon, lat, colour=None):
    x, y = map_point(lon, lat)
    text = "%d*%d" % (x - 120, y - 120)
    return text + ("*%d" % colour if colour is not None else "")


def seven_regions():
    p = Page(PREFIX_GEO + "日本の七地方.txt", "日本の七地方")
    p.image(1, MAP_LEFT, MAP_TOP, 7200, 7800, "日本地図.png")
    p.label(1, 8300, 4100, "日本の７地方区分", given=True, font=14, font_override=16)
    regions = [
        ("北海道地方", (142.9, 43.4), "全国の面積の約５分の１をしめる", None),
        ("東北地方", (140.6, 39.3), "６つの県からなる", None),
        ("関東地方", (139.9, 36.1), "首都東京がある", RED),
        ("中部地方", (137.8, 36.2), "\\北陸・中央高地・東海に分けられる", None),
        ("近畿地方", (135.6, 34.7), "京都や奈良に古い都があった", None),
        ("中国・四国地方", (132.6, 34.9), "*", None),
        ("九州地方", (130.7, 32.4), "沖縄県もふくめる", RED),
    ]
    for i, (name, (lon, lat), comment, colour) in enumerate(regions):
        p.label(2 + i, 12000, 1500 + i * 1000, name, width=2160, comment=comment,
                marker=marker_at(lon, lat, colour))
    p.label(9, 14000, 10800, "＊東海地方")
    p.label(10, 14000, 11000, "＊北陸地方")
    p.label(11, 8400, 7900, "都道府県の数", given=True)
    p.label(12, 10800, 7900, "４７", width=1000, font_override=14)
    p.label(13, 8400, 9100, "内わけ", given=True)
    x = 9480
    for number, text, given, width in ((14, "１", False, 600), (15, "都", True, 480),
                                       (16, "１", False, 600), (17, "道", True, 480),
                                       (18, "２", False, 600), (19, "府", True, 480),
                                       (20, "４３", False, 840), (21, "県", True, 480)):
        p.label(number, x, 9100, text, given=given, width=width)
        x += width + 120
    for i in range(7):
        p.line1(1 + i, 1, 2 + i)
    p.line1(8, 11, 12)
    p.line1(9, 13, 14)
    # Dummy boxes at sea: offered in the marker stage but belonging to no region.
    for slot, (lon, lat) in zip((41, 42, 43, 44), ((134.0, 38.6), (141.8, 34.2), (129.6, 35.2), (144.6, 40.6))):
        x, y = map_point(lon, lat)
        p.box(slot, x - 120, y - 120)
    return p


TOHOKU = [  # prefecture, capital, left, top, note shown after the answer
    ("青森県", "青森市", 5400, 1500, "りんごの生産量が日本一"),
    ("秋田県", "秋田市", 2400, 4000, "竿燈まつりが有名"),
    ("岩手県", "盛岡市", 8400, 4000, "北海道の次に面積が広い"),
    ("山形県", "山形市", 2400, 6500, "さくらんぼの生産量が日本一"),
    ("宮城県", "仙台市", 8400, 6500, "東北地方で人口が最も多い"),
    ("福島県", "福島市", 5400, 9000, "ももの生産がさかん"),
]
TOHOKU_NEIGHBOURS = [(0, 1), (0, 2), (1, 3), (2, 4), (3, 5), (4, 5)]


def tohoku(variant):
    """Variant 1 asks the capitals, variant 2 the prefectures."""
    digit = "１２"[variant - 1]
    p = Page("12345-0005東北地方の県＊%s＊.txt" % digit, "東北地方の県＊%s＊" % digit)
    p.label(1, 600, 400, "東北地方の県と県庁所在地", given=True, font=14)
    for i, (pref, capital, left, top, note) in enumerate(TOHOKU):
        p.label(2 + i, left, top, pref, given=(variant == 1), width=1440,
                comment=note if variant == 2 else "*")
        p.label(8 + i, left + 1700, top, capital, given=(variant == 2), width=1440,
                comment=note if variant == 1 else "*")
    if variant == 1:
        p.label(14, 14000, 10800, "＊新潟市")
        p.label(15, 14000, 11000, "＊水戸市")
    else:
        p.label(14, 14000, 10800, "＊新潟県")
        p.label(15, 14000, 11000, "＊茨城県")
    p.label(16, 600, 5300, "日本海", given=True, border=0, back_style=0)
    p.label(17, 12600, 7600, "太平洋", given=True, border=0, back_style=0)
    for i in range(6):
        p.line2(1 + i, 2 + i, 8 + i, colour=0, width=2)
    for slot, (a, b) in enumerate(TOHOKU_NEIGHBOURS, start=7):
        p.line2(slot, 2 + a, 2 + b, colour=GREY, width=1)
    return p


CAPITALS_EAST = [  # region, prefecture, capital, order code, comment
    ("北海道地方", "北海道", "札幌市", "1000", "北海道の道庁所在地"),
    ("東北地方", "岩手県", "盛岡市", "20", "*"),
    ("東北地方", "宮城県", "仙台市", "2000", "東北地方で最大の都市"),
    ("関東地方", "茨城県", "水戸市", "30", "*"),
    ("関東地方", "栃木県", "宇都宮市", "40", "*"),
    ("関東地方", "群馬県", "前橋市", "1050", "*"),
    ("関東地方", "埼玉県", "さいたま市", "60", "\\２００１年に浦和・大宮・与野の３市が合併してできた"),
    ("関東地方", "神奈川県", "横浜市", "70", "市の人口は日本一"),
    ("中部地方", "山梨県", "甲府市", "80", "*"),
]
CAPITALS_WEST = [
    ("中部地方", "石川県", "金沢市", "10", "*"),
    ("中部地方", "愛知県", "名古屋市", "20", "中部地方で最大の都市"),
    ("近畿地方", "三重県", "津市", "30", "読みは「つ」の１音だけ"),
    ("近畿地方", "滋賀県", "大津市", "40", "*"),
    ("近畿地方", "兵庫県", "神戸市", "40", "*"),
    ("中国・四国地方", "島根県", "松江市", "60", "*"),
    ("中国・四国地方", "香川県", "高松市", "70", "*"),
    ("中国・四国地方", "愛媛県", "松山市", "80", "*"),
    ("九州地方", "沖縄県", "那覇市", "90", "*"),
]


def capitals(rows, file_name, title, next_page, dummies):
    p = Page(file_name, title, ordered=True, next_page=next_page)
    p.label(1, 600, 300, "県名と県庁所在地名がちがう都道県", given=True, font=14)
    regions = []
    for region, *_ in rows:
        if region not in regions:
            regions.append(region)
    first_row = {r: min(i for i, row in enumerate(rows) if row[0] == r) for r in regions}
    last_row = {r: max(i for i, row in enumerate(rows) if row[0] == r) for r in regions}
    for k, region in enumerate(regions):
        mid = (first_row[region] + last_row[region]) / 2
        p.label(2 + k, 600, round(1400 + mid * 1050), region, given=True, width=2160)
    for i, (region, pref, capital, order, comment) in enumerate(rows):
        top = 1400 + i * 1050
        p.label(10 + i, 4200, top, pref, given=True, width=1680)
        p.label(20 + i, 7800, top, capital, width=2400, order=order, comment=comment)
    p.label(30, 14000, 10800, "＊" + dummies[0])
    p.label(31, 14000, 11000, "＊" + dummies[1])
    for i in range(len(rows)):
        p.line34("Line3", 1 + i, 10 + i, 20 + i, colour=0, width=2)
        p.line34("Line3", 11 + i, 2 + regions.index(rows[i][0]), 10 + i, colour=GREY, width=1)
    return p


def capitals_east():
    return capitals(CAPITALS_EAST, "12345-0007県庁所在地.txt", "県名とちがう県庁所在地　その１",
                    "県庁所在地その２", ("青森市", "千葉市"))


def capitals_west():
    return capitals(CAPITALS_WEST, "12345-0007県庁所在地その２.txt", "県名とちがう県庁所在地　その２",
                    "*", ("福井市", "高知市"))


def flower():
    p = Page("12345-0012花のつくり.txt", "花のつくり")
    p.picture_rule("最初")
    parts = ["がく", "花弁", "おしべ", "めしべ"]
    for i, part in enumerate(parts):
        left = 600 + i * 2400
        p.image(1 + i, left, 600, 1440, 1440, part + ".png")
        p.label(1 + i, left, 2160, part, given=True, width=1440)
    p.image(5, 11400, 600, 1440, 1440, "アブラナの花.png", dummy=True)
    p.label(5, 11040, 2160, "アブラナの花", given=True, width=2160)
    p.label(6, 2400, 2800, "外側　→　内側", given=True, border=0, back_style=0)
    pairs = [  # given text, answer, comment, display steps
        ("めしべの先", "柱頭", "ねばりけがあり花粉がつきやすい", "*"),
        ("めしべのもとのふくらみ", "子房", "\\受粉すると果実になる", "*"),
        ("子房の中の小さな粒", "胚珠", "受粉すると種子になる", "*"),
        ("おしべの先の小さな袋", "やく", "*", "*"),
        ("やくの中にある粉", "花粉", "*", "*"),
    ]
    for i, (given, answer, comment, steps) in enumerate(pairs):
        top = 4000 + i * 1400
        p.label(7 + i, 600, top, given, given=True, width=3120)
        p.label(12 + i, 4200, top, answer, width=1440, comment=comment, steps=steps)
    growth = [
        ("花粉が柱頭につくこと", "受粉", "虫や風などが花粉を運ぶ", "12"),
        ("受粉したあとの子房", "果実", "*", "2"),
        ("受粉したあとの胚珠", "種子", "*", "2"),
        ("胚珠が子房の中にある植物", "被子植物", "アブラナやサクラなど", "*"),
    ]
    for i, (given, answer, comment, steps) in enumerate(growth):
        top = 4000 + i * 1750
        p.label(17 + i, 7200, top, given, given=True, width=3600, steps=steps)
        p.label(21 + i, 11400, top, answer, width=1920, comment=comment, steps=steps)
    p.label(25, 14000, 10800, "＊胞子")
    p.label(26, 14000, 11000, "＊花たく")
    p.dummy_words(["胞子", "花たく", "葉脈", "根毛", "道管"])
    for i in range(5):
        p.line2(1 + i, 7 + i, 12 + i, colour=0, width=2)
    for i in range(4):
        p.line2(6 + i, 17 + i, 21 + i, colour=0, width=2)
    return p


def photosynthesis():
    p = Page("12345-0012光合成と呼吸.txt", "光合成と呼吸")
    p.label(1, 5700, 500, "日光", given=True, width=1440)
    p.label(2, 600, 1800, "二酸化炭素", width=1920, comment="気孔からとり入れる")
    p.label(3, 600, 3400, "水", width=1920, comment="根から吸収され道管を通って運ばれる")
    p.label(4, 5400, 2400, "光合成", width=2040, font=16, comment="\\葉の細胞の中の葉緑体で行われる")
    p.label(5, 10200, 1800, "デンプン", width=1920, comment="ヨウ素液で青紫色になる")
    p.label(6, 10200, 3400, "酸素", width=1920, comment="気孔から出ていく")
    p.label(7, 5400, 3300, "葉緑体で行う", given=True, width=2040, border=0, back_style=0)
    p.label(8, 600, 5600, "酸素", given=True, width=1920)
    p.label(9, 600, 6800, "養分", given=True, width=1920)
    p.label(10, 5400, 6200, "呼吸", width=2040, font=16, comment="昼も夜も行う")
    p.label(11, 10200, 5600, "二酸化炭素", given=True, width=1920)
    p.label(12, 10200, 6800, "水", given=True, width=1920)
    rows = [
        ("水蒸気が出入りするすき間", "気孔", "三日月形の孔辺細胞に囲まれている"),
        ("気孔から水が水蒸気として出ること", "蒸散", "*"),
        ("根から吸収した水の通り道", "道管", "*"),
        ("葉でつくられた養分の通り道", "師管", "*"),
    ]
    for i, (given, answer, comment) in enumerate(rows):
        left = 600 if i % 2 == 0 else 7800
        top = 8600 + (i // 2) * 1200
        p.label(13 + i, left, top, given, given=True, width=4560)
        p.label(17 + i, left + 4800, top, answer, width=1440, comment=comment)
    p.label(21, 14000, 10800, "＊窒素")
    p.label(22, 14000, 11000, "＊葉脈")
    p.dummy_words(["窒素", "葉脈", "核", "細胞膜", "根毛"])
    for slot, (a, b) in enumerate(((1, 4), (2, 4), (3, 4), (4, 5), (4, 6)), start=1):
        p.line34("Line3", slot, a, b, colour=0, width=2)
    for slot, (a, b) in ((1, (8, 10)), (2, (9, 10)), (3, (10, 11)), (45, (10, 12))):
        p.line34("Line4", slot, a, b, colour=GREY, width=2)
    for slot, i in enumerate(range(4), start=4):
        p.line34("Line3", 2 + slot, 13 + i, 17 + i, colour=0, width=0)
    sentences = [
        "植物が光を受けて、デンプンなどの養分をつくるはたらきを【1光合成】という。＊呼吸＊蒸散＊",
        "光合成は、葉の細胞の中にある【1葉緑体】で行われ、【1二酸化炭素】と【1水】を材料にして、"
        "デンプンと【1酸素】ができる。＊核＊窒素＊",
        "植物のからだで、水の通り道を【2道管】、葉でつくられた養分の通り道を【2師管】といい、"
        "これらが集まった束を【2維管束】という。＊気孔＊",
        "葉の表皮にある、三日月形の【3孔辺細胞】に囲まれたすき間を【3気孔】といい、"
        "ここから水が水蒸気として出ていくことを【3蒸散】という。＊葉脈＊",
        "植物も動物と同じように、昼も夜も【1呼吸】を行い、酸素をとり入れて【1二酸化炭素】を出している。＊光合成",
        "光合成でできたデンプンは、水に溶けやすい物質に変わって【1師管】を通り、からだ全体に運ばれる。＊道管＊",
        "葉にデンプンがあるかどうかは【4ヨウ素液】で調べ、デンプンがあると【4青紫色】に変わる。＊ベネジクト液＊赤褐色＊",
        "光が強い昼間は、光合成で出す【1酸素】の量が、呼吸でとり入れる量より多い。＊窒素＊水素＊",
    ]
    for s in sentences:
        p.sentence(s)
    return p


COLUMNS = [600, 3300, 6300, 9300, 12300]


def plant_groups():
    p = Page("12345-0016植物のなかま分け.txt", "植物のなかま分け")
    p.picture_rule("最後")
    p.label(1, 6900, 300, "植物", given=True, width=1440, font=14)
    p.label(2, 2700, 1400, "種子植物", width=1920, comment="花をさかせ、種子でふえる")
    p.label(3, 10500, 1400, "種子をつくらない", given=True, width=3120)
    p.label(4, 1800, 2800, "被子植物", width=1920, comment="胚珠が子房の中にある")
    p.label(5, COLUMNS[2], 2800, "裸子植物", width=1920, comment="胚珠がむき出しになっている")
    p.label(6, COLUMNS[0], 4200, "双子葉類", width=1920, comment="\\アブラナ・サクラ・アサガオなど")
    p.label(7, COLUMNS[1], 4200, "単子葉類", width=1920, comment="イネ・トウモロコシ・ユリなど")
    p.label(8, COLUMNS[3], 4200, "シダ植物", width=1920, comment="根・茎・葉の区別がある")
    p.label(9, COLUMNS[4], 4200, "コケ植物", width=1920, comment="根・茎・葉の区別がない")
    p.label(10, COLUMNS[0], 5000, "子葉", given=True, width=960)
    p.label(11, COLUMNS[0] + 1080, 5000, "２", width=600)
    p.label(12, COLUMNS[1], 5000, "子葉", given=True, width=960)
    p.label(13, COLUMNS[1] + 1080, 5000, "１", width=600)
    p.label(14, COLUMNS[0], 5700, "網状脈", width=1920, comment="葉脈が網の目のよう")
    p.label(15, COLUMNS[1], 5700, "平行脈", width=1920, comment="葉脈が平行に並ぶ")
    p.label(16, COLUMNS[0], 6400, "主根と側根", width=1920)
    p.label(17, COLUMNS[1], 6400, "ひげ根", width=1920)
    pictures = ["アブラナ", "トウモロコシ", "マツ", "イヌワラビ", "ゼニゴケ"]
    for i, name in enumerate(pictures):
        p.image(1 + i, COLUMNS[i] + 240, 7300, 1440, 1440, name + ".png")
        p.label(18 + i, COLUMNS[i], 8860, name, given=True, width=1920)
    p.image(6, 600, 9700, 1440, 1440, "ルーペ.png", dummy=True)
    p.label(23, 2280, 10260, "観察に使うルーペ", given=True, border=0, back_style=0)
    p.label(24, 14000, 10800, "＊合弁花類")
    p.label(25, 14000, 11000, "＊藻類")
    edges = [(1, 2), (1, 3), (2, 4), (2, 5), (4, 6), (4, 7), (3, 8), (3, 9)]
    for slot, (a, b) in enumerate(edges, start=1):
        p.line2(slot, a, b, colour=0, width=2)
    for slot, (a, b) in enumerate(((10, 11), (12, 13)), start=9):
        p.line34("Line4", slot, a, b, colour=GREY, width=1)
    return p


RIVERS = [  # river, plain at its mouth or along it, comment
    ("石狩川", "石狩平野", "*"),
    ("最上川", "庄内平野", "米づくりがさかん"),
    ("北上川", "仙台平野", "*"),
    ("利根川", "関東平野", "流域面積が日本一の川"),
    ("信濃川", "越後平野", "日本一長い川"),
    ("木曽川", "濃尾平野", "輪中が見られる"),
    ("淀川", "大阪平野", "琵琶湖から流れ出る"),
    ("筑後川", "筑紫平野", "*"),
]


def rivers():
    """A worksheet from another school (code 54321): in the data folder, not in the catalogue."""
    p = Page("54321-0002日本の川と平野.txt", "日本の川と平野")
    p.label(1, 600, 300, "川とその流域の平野", given=True, font=14)
    for i, (river, plain, comment) in enumerate(RIVERS):
        top = 1300 + i * 1150
        p.label(2 + i, 1800, top, river, given=True, width=1680)
        p.label(12 + i, 5400, top, plain, width=2400, comment=comment)
        p.line2(1 + i, 2 + i, 12 + i, colour=BLUE, width=2)
    p.label(30, 14000, 10800, "＊十勝平野")
    p.label(31, 14000, 11000, "＊讃岐平野")
    return p


# The catalogue: title, then each content with its worksheets (file names as catalogued).
def contents():
    return [
        ("日本の地方と都道府県", [seven_regions(), tohoku(2), capitals_east()]),
        ("植物のつくり", [flower(), photosynthesis(), plant_groups()]),
        ("江戸時代", []),
    ]


def all_pages():
    """Every worksheet file of the data folder, catalogued or not (variant 1, the second page,
    another school's worksheet)."""
    pages = []
    for _, sheets in contents():
        pages.extend(sheets)
    pages += [tohoku(1), capitals_west(), rivers()]
    return pages


CATALOGUE_TITLE = "関連図ドリル　東町教室"
