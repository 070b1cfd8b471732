"""Builds worksheet files (records of 20 fields) from a compact description of a page."""

BLUE = 16711680          # given label text
BLACK = 0
WHITE = 16777215
PALE_YELLOW = 13434879   # background of given labels (CCFFFF: red FF, green FF, blue CC)
GREY = 8421504
RED = 255
TWIPS_PER_POINT = 20


def field(value):
    if isinstance(value, str):
        if '"' in value or "\n" in value:
            raise ValueError("a worksheet text cannot hold a double quote or a line break: " + value)
        return '"' + value + '"'
    return str(value)


class Label:
    def __init__(self, number, left, top, width, height, text, given):
        self.number, self.left, self.top = number, left, top
        self.width, self.height, self.text, self.given = width, height, text, given

    def centre(self):
        return (self.left + self.width // 2, self.top + self.height // 2)

    def edge_towards(self, x, y):
        """The point where the segment from this label's centre to (x, y) leaves the label."""
        cx, cy = self.centre()
        dx, dy = x - cx, y - cy
        if dx == 0 and dy == 0:
            return (cx, cy)
        t = min(self.width / 2 / abs(dx) if dx else 1e9, self.height / 2 / abs(dy) if dy else 1e9)
        t = min(t, 1.0)
        return (round(cx + dx * t), round(cy + dy * t))


class Page:
    def __init__(self, file_name, title, ordered=False, next_page="*"):
        self.file_name = file_name
        self.records = []
        self.labels = {}
        self.records.append(["題名順" if ordered else "題名", title] + [0] * 17 + [next_page])

    def other(self, kind, values):
        """A record of a kind other than the title: field 1 "*", field 2 the kind, fields 3 on;
        fields the kind does not use are 0, and field 10 holds "*" (not a label text)."""
        rec = ["*", kind] + list(values)
        rec += [0] * (20 - len(rec))
        if len(rec) != 20:
            raise ValueError("too many fields for " + kind)
        if kind not in ("Label1",) and rec[9] == 0:
            rec[9] = "*"
        self.records.append(rec)
        return rec

    def picture_rule(self, rule):
        self.other("絵の並べ替え", [rule])

    def dummy_words(self, words):
        assert len(words) == 5
        self.other("ダミー語句", words)

    def sentence(self, text):
        self.other("空欄問題", [0] * 7 + ["*", text])

    def label(self, number, left, top, text, given=False, width=None, font=12, order="*",
              comment="*", marker="*", steps="*", font_override=0, back=None, back_style=1,
              border=1, colour=None):
        assert 1 <= number <= 40 and number not in self.labels, number
        shown = text[1:] if text[:1] in ("*", "＊") else text
        size = font_override or font
        if width is None:
            width = len(shown) * size * TWIPS_PER_POINT + 240
        height = size * TWIPS_PER_POINT + 120
        if colour is None:
            colour = BLUE if given else BLACK
        if back is None:
            back = PALE_YELLOW if given else WHITE
        step_code = "<hyouji<" + steps + ">hyouji>" if steps != "*" else "*"
        self.other("Label1", [number, left, top, width, colour, back, back_style, text, 0, border,
                              font, height, order, comment, 0, marker, step_code, font_override])
        lab = Label(number, left, top, width, height, shown, given)
        self.labels[number] = lab
        return lab

    def _ends(self, a, b):
        la, lb = self.labels[a], self.labels[b]
        x1, y1 = la.edge_towards(*lb.centre())
        x2, y2 = lb.edge_towards(*la.centre())
        return x1, y1, x2, y2

    def line1(self, slot, a, b):
        self.other("Line1", [slot, *self._ends(a, b), 0, 0, "*", a, b])

    def line2(self, slot, a, b, colour=BLACK, width=0):
        ca, cb = self.labels[a].centre(), self.labels[b].centre()
        self.other("Line2", [slot, *self._ends(a, b), colour, width, "*", a, b, *ca, *cb])

    def line34(self, kind, slot, a, b, colour=BLACK, width=1):
        self.other(kind, [slot, *self._ends(a, b), colour, width])

    def image(self, slot, left, top, width, height, file_name, dummy=False):
        self.other("Image1", [slot, left, top, width, height, file_name, "ダミー" if dummy else "*"])

    def box(self, slot, left, top):
        self.other("Picture7", [slot, left, top])

    def text(self):
        return "".join(",".join(field(v) for v in rec) + "\n" for rec in self.records)

    def blank_count(self):
        """Blank count as the catalogue reader makes it (records after the first one that are no
        line, not light green and whose text holds no asterisk)."""
        n = 0
        for rec in self.records[1:]:
            text = str(rec[9])
            if "Line" not in rec[1] and rec[6] != 12648384 and "*" not in text and "＊" not in text:
                n += 1
        return n
