/*
 * Builds the editable preview from a loaded worksheet by copying its labels, marker boxes,
 * pictures and four line sets into 1-based slots. It then lets the preview move labels, tick lines
 * and put pictures, and turns the result into a Diagram for drawing. Lines of the second set, and
 * each label's marker line, are routed from label positions by redrawLines(). That function runs
 * once after loading, and it must run again for these lines to follow a moved label.
 */
#include "preview/previewscene.h"

#include "fieldfile/colour.h"
#include "fieldfile/random.h"
#include "fieldfile/text.h"
#include "roster/roster.h"

#include <algorithm>

namespace kz {

int palette::numberOf(long long colour)
{
    const auto it = std::find(kColours.begin(), kColours.end(), colour);
    // The palette number is 1-based and 0 means a colour outside the palette: the colour at index
    // 2 gives 3.
    return it == kColours.end() ? 0 : int(it - kColours.begin()) + 1;
}

QString PreviewPicture::name() const
{
    // lastIndexOf gives -1 when neither separator occurs, so mid(0) keeps the whole name. For
    // "a\b/c.bmp" the cut is at 3 and the result is "c.bmp".
    const qsizetype cut = std::max(file.lastIndexOf(u'\\'), file.lastIndexOf(u'/'));
    return file.mid(cut + 1);
}

namespace {

PreviewLine previewLine(const ConnectorLine& l)
{
    PreviewLine p;
    p.used = l.used;
    // A used line starts ticked, and setLineChecked changes only this copy.
    p.checked = l.used;
    p.at = l.at;
    p.colour = l.colour;
    p.paletteNumber = palette::numberOf(l.colour);
    // A width of 0 is drawn as 2.
    p.width = l.width == 0 ? 2 : l.width;
    p.fromLabel = l.fromLabel;
    p.toLabel = l.toLabel;
    p.extra = l.extra;
    return p;
}

QRect markerRect(int left, int top)
{
    return QRect(left, top, MarkerBox::kWidth, MarkerBox::kHeight);
}

} // namespace

PreviewScene PreviewScene::fromWorksheet(const Worksheet& w)
{
    PreviewScene s;
    s.fileName = w.fileName;
    s.title = w.title;
    s.nextPage = w.nextPage;
    s.dummyWords = w.dummyWords;
    // Pads the distractor words to at least five, so later reads of the first five never run past
    // the list.
    while (s.dummyWords.size() < 5)
        s.dummyWords << QString();
    s.blankQuestions = w.sentences;
    // The author line: a name of our roster only for a worksheet of our own school; another
    // school's numbers say nothing about our students.
    s.makerName = w.author;

    for (int i = 1; i <= kLabels; ++i) {
        const WordLabel& l = w.labels[i];
        if (!l.used)
            continue;
        PreviewLabel& p = s.labels[i];
        p.shown = true;
        p.rect = QRect(l.left, l.top, l.width, l.height);
        p.textColour = l.textColour;
        p.backColour = l.backColour;
        p.backStyle = l.backStyle;
        p.borderStyle = l.borderStyle;
        p.fontSize = l.labelFontSize; // the preview reads field 13; field 20 is the drill's
        p.caption = l.text;
    }
    // Boxes of "Picture7" records are placed and stay hidden; a label's own box (field 18) takes
    // its colour and is shown, with its line, when that colour is red.
    for (int i = 1; i <= kMarkers; ++i) {
        const MarkerBox& b = w.markers[i];
        if (!b.used)
            continue;
        PreviewMarker& m = s.markers[i];
        m.placed = true;
        m.rect = markerRect(b.left, b.top);
        // Only a marker whose slot is also a used label with a marker of its own gets a colour. A
        // red one shows both the box and its line.
        if (i <= kLabels && w.labels[i].used && w.labels[i].marker) {
            m.colour = w.labels[i].markerColour;
            m.shown = m.colour == colour::kRed;
            s.markerLineShown[i] = m.shown;
        }
    }
    for (int i = 1; i <= kPictures; ++i) {
        const Picture& pic = w.pictures[i];
        if (!pic.used || pic.file.isEmpty())
            continue;
        PreviewPicture& p = s.pictures[i];
        p.shown = true;
        p.rect = QRect(pic.left, pic.top, pic.width, pic.height);
        p.file = pic.file;
        p.path = pic.path;
    }
    for (int i = 1; i <= Worksheet::kLine1; ++i)
        if (w.line1[i].used) {
            s.lines1[i] = previewLine(w.line1[i]);
            // Lines of the first set are always one unit wide, whatever the file holds.
            s.lines1[i].width = 1;
        }
    for (int i = 1; i <= kLines2; ++i)
        if (w.line2[i].used)
            s.lines2[i] = previewLine(w.line2[i]);
    for (int i = 1; i <= kLines34; ++i) {
        if (w.line3Written[i].used)
            s.lines3[i] = previewLine(w.line3Written[i]);
        if (w.line4Written[i].used)
            s.lines4[i] = previewLine(w.line4Written[i]);
    }
    s.redrawLines();
    return s;
}

void PreviewScene::redrawLines()
{
    // A line end is only moved to a label that is in range and shown. Other ends keep the
    // coordinates read from the file.
    auto attached = [&](int n) { return n >= 1 && n <= kLabels && labels[n].shown; };
    for (int k = 1; k <= kLines2; ++k) {
        PreviewLine& l = lines2[k];
        if (!l.used)
            continue;
        if (attached(l.fromLabel)) {
            const QPoint c = labels[l.fromLabel].centre();
            l.at.x1 = c.x();
            l.at.y1 = c.y();
        }
        if (attached(l.toLabel)) {
            const QPoint c = labels[l.toLabel].centre();
            l.at.x2 = c.x();
            l.at.y2 = c.y();
        }
    }
    // Marker lines are routed for every placed marker beside a shown label, even hidden ones.
    // Whether they are drawn is decided by markerLineShown.
    for (int i = 1; i <= kLabels; ++i)
        if (labels[i].shown && markers[i].placed)
            markerLines[i] = edgeToEdge(labels[i].rect, markers[i].rect);
}

void PreviewScene::moveLabel(int n, int left, int top)
{
    if (n < 1 || n > kLabels || !labels[n].shown)
        return;
    // Clamping keeps both coordinates within ±kMaxTwips. The lines attached to the label are not
    // moved here.
    labels[n].rect.moveTo(std::clamp(left, -kMaxTwips, kMaxTwips), std::clamp(top, -kMaxTwips, kMaxTwips));
}

void PreviewScene::setLineChecked(int n, bool checked)
{
    if (n >= 1 && n <= kLines2 && lines2[n].used)
        lines2[n].checked = checked;
}

void PreviewScene::putPicture(int slot, const QString& path)
{
    if (slot < 1 || slot > kPictures)
        return;
    PreviewPicture& p = pictures[slot];
    // An unused slot gets a default square: slot 2 sits at (1200, 600), 1440 units a side.
    if (p.rect.isEmpty())
        p.rect = QRect(600 * slot, 600, 1440, 1440); // a slot the worksheet does not use
    p.file = path;
    p.path = path;
    p.placeholder = false;
    p.shown = true;
}

void PreviewScene::setPlaceholder(int slot, bool on)
{
    if (slot < 1 || slot > kPictures)
        return;
    PreviewPicture& p = pictures[slot];
    if (p.rect.isEmpty())
        p.rect = QRect(600 * slot, 600, 1440, 1440);
    p.placeholder = on;
    // Turning the placeholder off also hides the slot, even one that holds a picture put earlier.
    p.shown = on;
}

Diagram PreviewScene::diagram() const
{
    Diagram d;
    for (int i = 1; i <= kPictures; ++i) {
        const PreviewPicture& p = pictures[i];
        // A placeholder carries neither a path nor a name, only its rectangle and flag.
        if (p.shown)
            d.pictures << DiagramPicture{p.rect, p.placeholder ? QString() : p.path,
                                         p.placeholder ? QString() : p.name(), p.placeholder};
    }
    auto addLine = [&](const PreviewLine& l, bool shown) {
        if (shown)
            d.lines << DiagramLine{l.at, l.colour, double(l.width)};
    };
    for (const PreviewLine& l : lines1)
        addLine(l, l.used);
    for (const PreviewLine& l : lines2)
        addLine(l, l.shown());
    for (const auto* set : {&lines3, &lines4})
        for (const PreviewLine& l : *set)
            addLine(l, l.used);
    // Marker lines are always red and two units wide, after every other line and before the
    // labels.
    for (int i = 1; i <= kLabels; ++i)
        if (markerLineShown[i])
            d.lines << DiagramLine{markerLines[i], colour::kRed, 2};
    for (int i = 1; i <= kLabels; ++i) {
        const PreviewLabel& l = labels[i];
        if (l.shown)
            d.labels << DiagramLabel{i, l.rect, l.caption, l.textColour, l.backColour, l.backStyle == 1,
                                     l.borderStyle == 1, l.fontSize};
    }
    for (int i = 1; i <= kMarkers; ++i) {
        const PreviewMarker& m = markers[i];
        if (m.shown)
            d.boxes << DiagramBox{m.rect, colour::kRed, true, m.colour};
    }
    return d;
}

PreviewScene loadPreview(const WorksheetContext& context, const QString& fileName)
{
    // The numbers drawn for numeric distractors do not show in the preview.
    SeededRandom random(0);
    return PreviewScene::fromWorksheet(loadWorksheet(context, fileName, random));
}

} // namespace kz
