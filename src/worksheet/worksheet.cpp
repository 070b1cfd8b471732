// The worksheet loader: one page file read record by record into a Worksheet.
#include "worksheet/worksheet.h"

#include "config/configuration.h"
#include "fieldfile/colour.h"
#include "fieldfile/fieldreader.h"
#include "fieldfile/paths.h"
#include "fieldfile/random.h"
#include "fieldfile/text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kz {

QString WorksheetRecord::place() const
{
    // Record numbers count from 1 and the line is where the record begins; Loader::fail passes
    // this text to DataError as the place of the fault.
    return QStringLiteral("%1番目のレコード（%2行目）").arg(number).arg(line);
}

RecordReader worksheetRecords(FieldReader& in)
{
    // Each record is cut at kFields values whatever the line breaks, so a value may span lines and
    // one line may hold the end of one record and the start of the next.
    return RecordReader(in, WorksheetRecord::kFields);
}

bool readWorksheetValues(RecordReader& in, int& number, RecordView& record)
{
    if (!in.next(record))
        return false;
    // The count rises before the completeness check, so an error names the faulty record by its
    // own number rather than the one before it.
    ++number;
    // A record that is not whole has a count other than kFields; the message chooses between the
    // too-few and too-many wording by comparing n with kFields.
    if (!record.whole) {
        const int n = int(record.values.size());
        throw DataError(in.fileName(), QStringLiteral("%1番目のレコード（%2）").arg(number).arg(record.lines()),
                        n < WorksheetRecord::kFields
                            ? QStringLiteral("値が%1個しかありません（1つのレコードに%2個必要です）")
                                  .arg(n)
                                  .arg(WorksheetRecord::kFields)
                            : QStringLiteral("値が%1個あります（1つのレコードは%2個です）")
                                  .arg(n)
                                  .arg(WorksheetRecord::kFields));
    }
    return true;
}

bool readWorksheetRecord(RecordReader& in, WorksheetRecord& record)
{
    RecordView read;
    if (!readWorksheetValues(in, record.number, read))
        return false;
    record.line = read.firstLine;
    record.fields.clear();
    record.fields.reserve(WorksheetRecord::kFields);
    // The views are copied into owned strings so the record no longer depends on the FieldReader's
    // text, unlike readWorksheetValues.
    for (QStringView v : read.values)
        record.fields.append(v.toString());
    return true;
}

namespace {

const QString kAsterisk = QStringLiteral("*");
const QChar kWideAsterisk(u'＊');

// A number written back as text the way the number rule prints it ("12", "-3", "1.5").
QString numberText(double v)
{
    // Fifteen significant digits in 'g' form print 12.0 as "12" and 1.5 as "1.5"; label() compares
    // this text with the answer, so "1.50" or "012" do not count as numbers.
    return QString::number(v, 'g', 15);
}

// The text between two markers, empty when either is missing.
QString enclosed(const QString& s, const QString& open, const QString& close)
{
    const qsizetype a = s.indexOf(open);
    if (a < 0)
        return {};
    const qsizetype from = a + open.size();
    // The close marker is searched only after the open one, so enclosed("a<x<b>x>", "<x<", ">x>")
    // gives "b".
    const qsizetype b = s.indexOf(close, from);
    if (b < 0)
        return {};
    return s.mid(from, b - from);
}

class Loader {
public:
    Loader(const WorksheetContext& context, RandomSource& random, Worksheet& w, QString shownName)
        : m_context(context), m_random(random), m_w(w), m_shownName(std::move(shownName))
    {
    }

    void apply(const WorksheetRecord& r)
    {
        m_r = &r;
        // Title records are recognised by field 1; every other kind by field 2, which in a title
        // record holds the title text instead.
        const QString kind1 = r.field(1).trimmed();
        const QString kind = r.field(2).trimmed();
        if (kind1 == QStringLiteral("題名") || kind1 == QStringLiteral("題名順"))
            title(kind1 == QStringLiteral("題名順"));
        else if (kind == QStringLiteral("ダミー語句"))
            m_w.dummyWords = r.fields.mid(2, 5);
        else if (kind == QStringLiteral("空欄問題"))
            sentence();
        else if (kind == QStringLiteral("絵の並べ替え"))
            pictureRule();
        else if (kind == QStringLiteral("Label1"))
            label();
        else if (kind == QStringLiteral("Image1"))
            picture();
        else if (kind == QStringLiteral("Line1"))
            line(m_w.line1.data(), Worksheet::kLine1, 1);
        else if (kind == QStringLiteral("Line2"))
            line(m_w.line2.data(), Worksheet::kLine2, 2);
        else if (kind == QStringLiteral("Line3"))
            line(m_w.line3.data(), Worksheet::kLine34, 3);
        else if (kind == QStringLiteral("Line4"))
            line(m_w.line4.data(), Worksheet::kLine34, 4);
        else if (kind == QStringLiteral("Picture7"))
            markerBox();
        // Any other record is not the drill's business.
    }

    void finish();

private:
    int integer(int field) const { return text::leadingInt(m_r->field(field)); }
    // A coordinate or size in twips; refused beyond kMaxTwips.
    int twips(int field) const { return twipsValue(m_r->field(field), QStringLiteral("%1番目の値").arg(field)); }
    // leadingIntWithin yields nothing outside ±kMaxTwips; fail then throws, so the dereference
    // below is reached only with a value.
    int twipsValue(const QString& value, const QString& what) const
    {
        const auto v = text::leadingIntWithin(value, -kMaxTwips, kMaxTwips);
        if (!v)
            fail(QStringLiteral("%1「%2」は座標や大きさとして大きすぎます（-%3～%3 の範囲で書いてください）")
                     .arg(what, value)
                     .arg(kMaxTwips));
        return *v;
    }
    double number(int field) const { return text::leadingNumber(m_r->field(field)); }
    // The number is rounded to the nearest integer: "255.6" gives 256.
    long long colourValue(int field) const { return std::llround(number(field)); }

    [[noreturn]] void fail(const QString& message) const
    {
        throw DataError(m_shownName, m_r->place(), message);
    }

    // The slot number in field 3, checked against 1..capacity.
    int slot(int value, int capacity, const QString& what) const
    {
        if (value < 1 || value > capacity)
            fail(QStringLiteral("%1の番号 %2 は 1～%3 の範囲にありません").arg(what).arg(value).arg(capacity));
        return value;
    }

    void title(bool ordered);
    void sentence();
    void pictureRule();
    void label();
    void picture();
    void line(ConnectorLine* set, int capacity, int setNumber);
    void markerBox();

    const WorksheetContext& m_context;
    RandomSource& m_random;
    Worksheet& m_w;
    // Set by apply to the record being applied, which loadWorksheet reuses for each record, so it
    // is valid only during one apply call.
    const WorksheetRecord* m_r = nullptr;
    QString m_shownName;
    std::vector<int> m_labelOrder; // labels in file order (a label read twice counts once)
};

void Loader::title(bool ordered)
{
    QString t = m_r->field(2);
    // A variant suffix is three characters (any character, a digit, "＊"), so "光合成A3＊" becomes
    // "光合成".
    if (!t.isEmpty() && t.back() == kWideAsterisk)
        t.chop(std::min<qsizetype>(3, t.size())); // the variant suffix
    m_w.title = t;
    m_w.ordered = ordered;
    // Cleared first so that a later title record without a suffix leaves no next page from an
    // earlier one.
    m_w.nextPage.clear();
    const QString suffix = m_r->field(20).trimmed();
    // Only "題名順" titles link to a next page; an empty field 20 or "*" means the page is the last.
    if (ordered && !suffix.isEmpty() && suffix != kAsterisk)
        m_w.nextPage = nextPageName(m_w.fileName, suffix);
}

void Loader::sentence()
{
    // The 41st sentence record throws instead of being added.
    if (m_w.sentences.size() >= Worksheet::kSentences)
        fail(QStringLiteral("空欄問題は1ページに%1問までです").arg(Worksheet::kSentences));
    m_w.sentences << m_r->field(11);
}

void Loader::pictureRule()
{
    const QString rule = m_r->field(3).trimmed();
    // Any other text leaves the rule as it was, Last unless an earlier record set it.
    if (rule == QStringLiteral("最初"))
        m_w.pictureRule = PictureRule::First;
    else if (rule == QStringLiteral("最後"))
        m_w.pictureRule = PictureRule::Last;
    else if (rule == QStringLiteral("＊"))
        m_w.pictureRule = PictureRule::None;
}

void Loader::label()
{
    const int i = slot(integer(3), Worksheet::kLabels, QStringLiteral("ラベル"));
    // Erase then push: a label written twice keeps only its last place in file order and is
    // counted once by finish.
    std::erase(m_labelOrder, i);
    m_labelOrder.push_back(i);

    // A fresh label replaces the whole slot, so nothing of an earlier record for the same number
    // survives.
    WordLabel l;
    l.used = true;
    l.number = i;
    l.left = twips(4);
    l.top = twips(5);
    l.width = twips(6);
    l.textColour = colourValue(7);
    l.backColour = colourValue(8);
    l.backStyle = integer(9);
    l.given = l.textColour == colour::kBlue;

    l.text = text::trimBlanks(m_r->field(10));
    l.dummy = l.text.startsWith(u'*') || l.text.startsWith(kWideAsterisk);
    l.shown = !l.dummy;
    l.answer = l.dummy ? l.text.mid(1) : l.text;

    l.borderStyle = integer(12);
    l.fontSize = number(13);
    l.labelFontSize = l.fontSize;
    l.height = twips(14);

    // A number (written in either width) is answered in half-width form and brings two
    // distractors near its value.
    const QString half = text::toHalfWidth(l.answer);
    bool found = false;
    const double v = text::leadingNumber(half, &found);
    // The number must print back exactly as its half-width text: "１２" becomes "12", reads 12 and
    // prints "12", so it counts; "12cm" does not. Zero counts only when written as full-width "０".
    if ((found && v != 0 && numberText(v) == half) || l.answer == QStringLiteral("０")) {
        l.answer = half;
        for (int k = 0; k < 2; ++k) {
            const double r = m_random.next();
            // The offset is floor(r × 50 + 1) − 25: r = 0.5 gives 26 − 25 = +1, so an answer of 12
            // adds "13".
            l.distractors << numberText(v + std::floor(r * 50 + 1) - 25);
        }
    }

    const QString order = m_r->field(15).trimmed();
    if (order != kAsterisk) {
        const int c = text::leadingInt(order);
        // The key is the tens and hundreds digits of the number: 1230 gives 230 / 10 = 23. When
        // those are zero it falls back to the thousands: 3005 gives 5 / 10 = 0, so the key is 3.
        l.orderKey = (c % 1000) / 10;
        if (l.orderKey == 0)
            l.orderKey = c / 1000;
    }

    const QString comment = m_r->field(16);
    if (comment != kAsterisk && comment != QStringLiteral("\\"))
        l.comment = comment;

    // Field 18: "x*y" or "x*y*colour" places the label's marker box; "*" (or nothing) = none.
    const QString markerAt = m_r->field(18).trimmed();
    if (!markerAt.isEmpty() && markerAt != kAsterisk) {
        const QStringList parts = markerAt.split(u'*');
        // The box shares the markers array with "Picture7" records, so a later record for the same
        // slot moves it.
        MarkerBox& box = m_w.markers[i];
        box.used = true;
        box.left = twipsValue(parts.value(0), QStringLiteral("18番目の値の x"));
        box.top = twipsValue(parts.value(1), QStringLiteral("18番目の値の y"));
        if (parts.size() >= 3)
            l.markerColour = std::llround(text::leadingNumber(parts[2]));
        l.marker = true;
        // The line runs from centre to centre, half of kWidth and kHeight being 120 twips. Keeping
        // the coordinates within kMaxTwips keeps these sums within int.
        m_w.markerLines[i] = Segment{l.left + l.width / 2, l.top + l.height / 2,
                                     box.left + MarkerBox::kWidth / 2, box.top + MarkerBox::kHeight / 2};
    }

    const QString code = m_r->field(19);
    l.steps = enclosed(code, QStringLiteral("<hyouji<"), QStringLiteral(">hyouji>"));
    l.choiceCode = enclosed(code, QStringLiteral("<sentaku<"), QStringLiteral(">sentaku>"));

    const double override = number(20);
    // Only the drill's size changes; labelFontSize keeps field 13 for the preview and printed
    // sheets.
    if (override != 0)
        l.fontSize = override;

    m_w.labels[i] = std::move(l);
}

void Loader::picture()
{
    const int i = slot(integer(3), Worksheet::kPictures, QStringLiteral("絵"));
    Picture& p = m_w.pictures[i];
    // Counted only when the slot is first used, so a picture written twice counts once.
    if (!p.used)
        ++m_w.pictureCount;
    p = Picture{};
    p.used = true;
    p.left = twips(4);
    p.top = twips(5);
    p.width = twips(6);
    p.height = twips(7);
    p.file = m_r->field(8).trimmed();
    p.placed = p.file;
    p.dummy = m_r->field(9).trimmed() == QStringLiteral("ダミー");
    if (!p.file.isEmpty()) {
        QString why;
        // A name leading out of the data folder throws here; a file that merely does not exist is
        // still accepted.
        const auto resolved = paths::resolveInFolder(m_context.dataFolder, p.file, &why);
        if (!resolved)
            fail(QStringLiteral("絵 %1: %2").arg(i).arg(why));
        p.path = *resolved; // a missing file is shown as missing by the screen, not refused here
    }
}

void Loader::line(ConnectorLine* set, int capacity, int setNumber)
{
    const int written = integer(3);
    int n = written;
    if (setNumber >= 3 && n > 40)
        n -= 40;
    const int i = slot(n, capacity, QStringLiteral("Line%1").arg(setNumber));
    ConnectorLine l;
    l.used = true;
    l.at = Segment{twips(4), twips(5), twips(6), twips(7)};
    if (setNumber == 1) {
        l.fromLabel = integer(11);
        l.toLabel = integer(12);
    } else {
        l.colour = colourValue(8);
        l.width = integer(9);
        if (setNumber == 2) {
            if (l.width == 0)
                l.width = 2;
            l.fromLabel = integer(11);
            l.toLabel = integer(12);
            for (int k = 0; k < 4; ++k)
                l.extra[k] = twips(13 + k);
        }
    }
    set[i] = l;
    if (setNumber >= 3)
        (setNumber == 3 ? m_w.line3Written : m_w.line4Written)[written] = l;
}

void Loader::markerBox()
{
    // Unlike field 18, a "Picture7" box sets no label's marker flag and so adds nothing to
    // markerCount.
    const int i = slot(integer(3), Worksheet::kMarkers, QStringLiteral("マーカー"));
    MarkerBox& box = m_w.markers[i];
    box.used = true;
    box.left = twips(4);
    box.top = twips(5);
}

void Loader::finish()
{
    // This must run after every record, since the lists depend on the final state of all labels.
    // Given labels still add their distractors, and dummy labels add their answer but no order
    // entry.
    for (const int i : m_labelOrder) {
        const WordLabel& l = m_w.labels[i];
        if (!l.given)
            m_w.wordList << l.answer;
        m_w.wordList << l.distractors;
        if (!l.given && !l.dummy) {
            // A key of −1 (field 15 "*") is clamped to 0. On an unordered page every entry shares
            // one key, so the entries sort by label number alone.
            const QString key = m_w.ordered ? text::rightAligned(std::max(l.orderKey, 0), 3)
                                            : QStringLiteral("     1");
            m_w.orderList << key + text::rightAligned(i, 3);
        }
        if (l.marker)
            m_w.markerLabels << i;
    }
    // Plain UTF-16 order: the drill relies on it.
    std::sort(m_w.wordList.begin(), m_w.wordList.end());
    std::sort(m_w.orderList.begin(), m_w.orderList.end());
    m_w.markerCount = int(m_w.markerLabels.size());
    m_w.itemCount = int(m_w.wordList.size() + m_w.sentences.size()) + m_w.markerCount;
    // For example 20 items give floor(6.5) = 6 wrong answers.
    m_w.allowance = allowanceFor(m_w.itemCount);
    m_w.author = worksheetAuthor(m_w.fileName, m_context.common, m_context.roster);
}

} // namespace

Worksheet loadWorksheet(const WorksheetContext& context, const QString& fileName, RandomSource& random)
{
    Worksheet w;
    w.fileName = fileName;
    const QString shownName = paths::asFolder(context.dataFolder) + fileName;
    QString why;
    const auto path = paths::resolveInFolder(context.dataFolder, fileName, &why);
    // A name leading out of the data folder is refused before any file is opened.
    if (!path)
        throw DataError(shownName, {}, why);
    w.path = *path;

    FieldReader file = FieldReader::open(w.path, shownName);
    RecordReader in = worksheetRecords(file);
    Loader loader(context, random, w, shownName);
    WorksheetRecord record;
    // Records apply in file order, so a later record for the same slot overwrites an earlier one.
    while (readWorksheetRecord(in, record))
        loader.apply(record);
    loader.finish();
    return w;
}

} // namespace kz
