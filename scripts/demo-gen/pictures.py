"""Draws the demo pictures (a sketch map of Japan, parts of a flower, plant groups) as PNG files."""
import math
import os

from raster import Canvas

WHITE = (255, 255, 255)
SEA = (214, 236, 250)
GREEN = (60, 150, 60)
DARK_GREEN = (30, 100, 40)
LIGHT_GREEN = (150, 205, 110)
YELLOW = (250, 215, 40)
BROWN = (130, 85, 40)
GREY = (90, 90, 90)
BLACK = (0, 0, 0)

# Sketch map of Japan: 480 × 520 pixels, shown at 15 twips a pixel (7200 × 7800 twips).
MAP_W, MAP_H = 480, 520
LON0, LAT0, KX, KY = 128.5, 45.9, 26.67, 33.4

REGION_COLOURS = {
    "北海道": (190, 215, 250), "東北": (200, 235, 190), "関東": (250, 210, 200),
    "中部": (250, 240, 180), "近畿": (225, 205, 245), "中国・四国": (250, 220, 170),
    "九州": (200, 240, 235),
}

HOKKAIDO = [(141.0, 41.4), (140.0, 42.2), (139.8, 42.6), (140.4, 43.3), (141.4, 43.3), (141.6, 44.3),
            (141.8, 45.4), (142.3, 45.3), (143.5, 44.2), (145.3, 44.3), (145.2, 43.6), (145.8, 43.3),
            (144.3, 42.9), (143.3, 42.0), (141.8, 42.6), (140.9, 42.5), (141.2, 41.8)]
HONSHU = [(140.9, 41.5), (141.5, 41.4), (141.5, 40.5), (142.0, 39.6), (141.6, 38.4), (141.0, 38.3),
          (140.9, 37.0), (140.6, 36.3), (140.8, 35.7), (139.9, 34.9), (139.8, 35.3), (139.1, 35.2),
          (138.8, 34.6), (138.3, 34.7), (137.0, 34.6), (136.8, 34.3), (136.3, 33.9), (135.8, 33.45),
          (135.1, 33.9), (135.2, 34.6), (134.0, 34.6), (133.0, 34.4), (132.0, 34.0), (131.0, 33.95),
          (130.9, 34.3), (131.4, 34.5), (132.6, 35.4), (133.5, 35.5), (134.5, 35.6), (135.4, 35.5),
          (136.0, 35.7), (136.3, 36.3), (136.8, 37.0), (136.9, 37.4), (137.3, 37.5), (136.9, 36.8),
          (137.4, 36.8), (138.2, 37.2), (138.8, 37.8), (139.5, 38.5), (140.0, 39.5), (140.0, 40.3),
          (139.9, 40.6), (140.3, 41.2)]
SHIKOKU = [(132.0, 33.35), (132.7, 33.9), (133.5, 34.2), (134.2, 34.3), (134.7, 34.2), (134.5, 33.8),
           (134.2, 33.25), (133.8, 33.5), (133.3, 33.4), (133.0, 32.75), (132.6, 32.8), (132.5, 33.2)]
KYUSHU = [(130.9, 33.95), (131.7, 33.6), (131.6, 33.0), (131.9, 32.8), (131.4, 31.4), (131.1, 31.0),
          (130.7, 31.0), (130.6, 31.3), (130.2, 31.3), (130.3, 32.0), (130.6, 32.6), (130.2, 32.8),
          (129.8, 32.7), (129.6, 33.1), (129.8, 33.3), (130.3, 33.6), (130.5, 33.9)]


def to_px(lon, lat):
    return ((lon - LON0) * KX, (LAT0 - lat) * KY)


def to_lonlat(x, y):
    return (LON0 + (x + 0.5) / KX, LAT0 - (y + 0.5) / KY)


def honshu_region(lon, lat):
    if lat >= 37.0 and not (lon < 139.9 and lat < 38.5):
        return "東北"
    if lat < 37.0 and lon >= 138.9:
        return "関東"
    if lat < 35.2 and 134.3 <= lon < 136.95:
        return "近畿"
    if lon >= 136.3:
        return "中部"
    if lon >= 134.3:
        return "近畿"
    return "中国・四国"


def japan_map():
    c = Canvas(MAP_W, MAP_H, SEA)
    marker = (1, 2, 3)
    c.polygon([to_px(*p) for p in HONSHU], marker)
    for y in range(MAP_H):
        for x in range(MAP_W):
            if c.px[y][x] == marker:
                c.px[y][x] = REGION_COLOURS[honshu_region(*to_lonlat(x, y))]
    c.polygon([to_px(*p) for p in HOKKAIDO], REGION_COLOURS["北海道"])
    c.polygon([to_px(*p) for p in SHIKOKU], REGION_COLOURS["中国・四国"])
    c.polygon([to_px(*p) for p in KYUSHU], REGION_COLOURS["九州"])
    # Okinawa in an inset at the top left, where the map has only sea.
    c.rect(8, 8, 110, 90, SEA)
    for x in range(8, 118):
        c.put(x, 8, GREY)
        c.put(x, 97, GREY)
    for y in range(8, 98):
        c.put(8, y, GREY)
        c.put(117, y, GREY)
    c.polygon([(70, 25), (78, 30), (66, 55), (52, 75), (46, 70), (58, 50)], REGION_COLOURS["九州"])
    c.frame(GREY)
    return c


def sepals():
    c = Canvas(96, 96)
    for k in range(5):
        a = math.radians(-90 + 72 * k)
        tip = (48 + 42 * math.cos(a), 48 + 42 * math.sin(a))
        l = (48 + 14 * math.cos(a - 0.9), 48 + 14 * math.sin(a - 0.9))
        r = (48 + 14 * math.cos(a + 0.9), 48 + 14 * math.sin(a + 0.9))
        c.polygon([l, tip, r, (48, 48)], GREEN)
    c.ellipse(48, 48, 12, 12, LIGHT_GREEN)
    c.frame(GREY)
    return c


def petals():
    c = Canvas(96, 96)
    c.ellipse(48, 24, 13, 21, YELLOW)
    c.ellipse(48, 72, 13, 21, YELLOW)
    c.ellipse(24, 48, 21, 13, YELLOW)
    c.ellipse(72, 48, 21, 13, YELLOW)
    c.ellipse(48, 48, 8, 8, WHITE)
    c.frame(GREY)
    return c


def stamens():
    c = Canvas(96, 96)
    for x, top in ((22, 22), (38, 14), (58, 14), (74, 22), (30, 40), (66, 40)):
        c.line(x, 86, x, top + 6, LIGHT_GREEN, 3)
        c.ellipse(x, top, 6, 9, YELLOW)
    c.frame(GREY)
    return c


def pistil():
    c = Canvas(96, 96)
    c.ellipse(48, 72, 16, 18, GREEN)          # ovary
    c.ellipse(44, 70, 3, 3, WHITE)             # ovules
    c.ellipse(52, 76, 3, 3, WHITE)
    c.rect(45, 22, 6, 40, LIGHT_GREEN)         # style
    c.ellipse(48, 18, 12, 6, DARK_GREEN)       # stigma
    c.frame(GREY)
    return c


def rape_flower():
    c = Canvas(96, 96)
    c.line(48, 94, 48, 50, GREEN, 4)
    for dx, dy in ((0, -18), (0, 18), (-18, 0), (18, 0)):
        c.ellipse(48 + dx, 40 + dy, 11 if dx == 0 else 16, 16 if dx == 0 else 11, YELLOW)
    c.ellipse(48, 40, 7, 7, (230, 160, 20))
    c.frame(GREY)
    return c


def rape_plant():
    c = Canvas(96, 96)
    c.line(48, 94, 48, 26, GREEN, 4)
    c.polygon([(48, 80), (18, 64), (24, 58), (48, 70)], GREEN)
    c.polygon([(48, 66), (80, 50), (74, 44), (48, 58)], GREEN)
    for x, y in ((38, 20), (48, 12), (58, 20), (44, 28), (54, 30)):
        c.ellipse(x, y, 7, 7, YELLOW)
    c.frame(GREY)
    return c


def corn():
    c = Canvas(96, 96)
    c.line(48, 94, 48, 8, GREEN, 5)
    for y, d in ((82, -1), (68, 1), (54, -1), (40, 1)):
        c.polygon([(48, y), (48 + d * 40, y - 20), (48 + d * 42, y - 16), (48, y + 5)], LIGHT_GREEN)
    c.ellipse(60, 50, 7, 16, YELLOW)
    c.polygon([(54, 62), (60, 30), (64, 62)], GREEN)
    c.frame(GREY)
    return c


def pine():
    c = Canvas(96, 96)
    c.rect(43, 70, 10, 24, BROWN)
    c.polygon([(48, 6), (72, 38), (24, 38)], DARK_GREEN)
    c.polygon([(48, 22), (80, 58), (16, 58)], DARK_GREEN)
    c.polygon([(48, 40), (86, 76), (10, 76)], DARK_GREEN)
    c.frame(GREY)
    return c


def fern():
    c = Canvas(96, 96)
    c.line(48, 94, 48, 8, BROWN, 2)
    for i in range(9):
        y = 18 + i * 8
        n = 8 + i * 3
        c.ellipse(48 - n / 2 - 2, y, n / 2, 3, GREEN)
        c.ellipse(48 + n / 2 + 2, y, n / 2, 3, GREEN)
    c.frame(GREY)
    return c


def liverwort():
    c = Canvas(96, 96)
    c.ellipse(34, 70, 26, 12, GREEN)
    c.ellipse(62, 72, 26, 11, GREEN)
    c.ellipse(48, 62, 20, 10, LIGHT_GREEN)
    for x in (36, 60):
        c.line(x, 62, x, 30, LIGHT_GREEN, 2)
        c.ellipse(x, 28, 10, 5, DARK_GREEN)
    c.frame(GREY)
    return c


def magnifier():
    c = Canvas(96, 96)
    c.ellipse(40, 40, 28, 28, GREY)
    c.ellipse(40, 40, 22, 22, (225, 240, 250))
    c.line(60, 60, 86, 86, BROWN, 8)
    c.frame(GREY)
    return c


PICTURES = {
    "日本地図.png": japan_map, "がく.png": sepals, "花弁.png": petals, "おしべ.png": stamens,
    "めしべ.png": pistil, "アブラナの花.png": rape_flower, "アブラナ.png": rape_plant,
    "トウモロコシ.png": corn, "マツ.png": pine, "イヌワラビ.png": fern, "ゼニゴケ.png": liverwort,
    "ルーペ.png": magnifier,
}


def write_pictures(folder):
    for name, draw in PICTURES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(draw().png())
