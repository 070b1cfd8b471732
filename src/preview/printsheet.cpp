/*
 * Turns a layout choice and a worksheet preview into what one printed sheet holds and where it
 * goes. `printParameters` fixes the size factor, the left and top fractions and the reference size
 * once per print. `sheetTransform` and `sheetFontSize` then map twips and points onto a given
 * target for either half. `sheetPlan` and `windowPage` choose, from the scene's diagram, which
 * labels, texts and marker lines each half shows. `sheetSentence` writes the blank-question
 * sentences with their blanks empty or filled.
 */
#include "preview/printsheet.h"

#include "drill/sentences.h"
#include "fieldfile/colour.h"

namespace kz {

namespace {

constexpr double kA4WidthPoints = 595.2756, kA4HeightPoints = 841.8898;

// Diagram units: horizontal positions in ten-thousandths of the diagram area's width, vertical
// ones in twenty-thousandths of its height; the area is the drill page's width and twice its
// height (the page and the room for sentences below it).
constexpr double kUnitsPerTwipX = 10000.0 / Diagram::kPageWidth;
// The denominator is doubled because the diagram area holds the page and the sentence room below
// it, so 20000 units cover twice the page height.
constexpr double kUnitsPerTwipY = 20000.0 / (2.0 * Diagram::kPageHeight);

// Sheets with blank questions get a smaller diagram, 0.4 against 0.45, leaving room for the
// sentences.
double defaultFactor(bool hasBlankQuestions)
{
    return hasBlankQuestions ? 0.4 : 0.45;
}

void setLeftFractions(PrintParameters& p, bool hasBlankQuestions)
{
    // With blank questions the halves start at 7% and 57% of the target's width; without them, at
    // 3.5% and 53%.
    p.leftFraction[0] = hasBlankQuestions ? 0.07 : 0.035;
    p.leftFraction[1] = hasBlankQuestions ? 0.57 : 0.53;
}

const QChar kStar = QChar(0xFF0A);  // ＊
const QChar kOpen = QChar(0x3010);  // 【
const QChar kClose = QChar(0x3011); // 】

} // namespace

PrintParameters printParameters(PrintLayout layout, bool hasBlankQuestions)
{
    PrintParameters p;
    p.layout = layout;
    p.sizeFactor = defaultFactor(hasBlankQuestions);
    // Two pages print each half on its own portrait page, so the size grows 2.1 times and both
    // halves take the same 7% margin. For example, 0.45 × 2.1 = 0.945.
    if (layout == PrintLayout::TwoPages) {
        p.sizeFactor *= 2.1;
        p.leftFraction[0] = p.leftFraction[1] = 0.07;
    } else {
        setLeftFractions(p, hasBlankQuestions);
    }
    p.topFraction = 0.01 + 0.06;
    // The reference size shrinks as the factor grows. One page with blank questions gives 106 /
    // 0.4 = 265 and 104 / 0.4 = 260, halved to 130 for landscape.
    p.referenceWidth = 106 / p.sizeFactor;
    p.referenceHeight = 104 / p.sizeFactor;
    if (p.landscape())
        p.referenceHeight /= 2;
    return p;
}

QRectF SheetTransform::page() const
{
    return map(QRect(0, 0, Diagram::kPageWidth, Diagram::kPageHeight));
}

SheetTransform sheetTransform(const PrintParameters& p, SheetHalf half, QSizeF target, double unitsPerPoint)
{
    SheetTransform t;
    // `leftFraction` is indexed by the half's enum value: 0 for the question sheet and 1 for the
    // answer sheet.
    t.left = target.width() * p.leftFraction[int(half)];
    t.top = target.height() * p.topFraction;
    // x' = left + x × width / reference width / 100, y' = top + y × height / reference height / 200
    t.sx = kUnitsPerTwipX * target.width() / p.referenceWidth / 100;
    t.sy = kUnitsPerTwipY * target.height() / p.referenceHeight / 200;
    t.perPoint = unitsPerPoint;
    return t;
}

double sheetFontSize(const PrintParameters& p, double points, QSizeF target)
{
    // A landscape page also scales by its width-to-height ratio. For example, 12 pt × 0.4 × 842 /
    // 595 ≈ 6.8, against 12 × 0.945 ≈ 11.3 on two pages.
    if (p.layout == PrintLayout::OnePage)
        return points * p.sizeFactor * target.width() / target.height();
    return points * p.sizeFactor;
}

double baseFontSize(const PrintParameters&)
{
    return 40;
}

QString sheetSentence(const QString& sentence, SheetHalf half)
{
    // The group character after "【" says how the drill asks a blank; paper shows the answer.
    QString out;
    // Each blank piece is wrapped in 【】. The question sheet holds two full-width spaces in the
    // brackets and the answer sheet holds the piece's text; other pieces pass through unchanged.
    for (const SentencePiece& piece : parseSentence(sentence).pieces) {
        if (!piece.blank)
            out += piece.text;
        else
            out += kOpen + (half == SheetHalf::Question ? QStringLiteral("　　") : piece.text) + kClose;
    }
    return out;
}

QStringList sheetSentences(const QStringList& blankQuestions, SheetHalf half)
{
    QStringList out;
    // `mid` caps the list at 20 sentences and returns all of them when there are fewer.
    for (const QString& s : blankQuestions.mid(0, kSheetSentences))
        out << sheetSentence(s, half);
    return out;
}

namespace {

// A dummy label, whichever width its star is written in: never on paper.
bool starred(const QString& caption)
{
    return caption.startsWith(kStar) || caption.startsWith(u'*');
}

} // namespace

SheetPlan sheetPlan(const PreviewScene& scene, SheetHalf half)
{
    SheetPlan plan;
    plan.title = scene.title;
    Diagram all = scene.diagram();
    plan.diagram.pictures = all.pictures;
    plan.diagram.lines = all.lines;
    plan.diagram.boxes = all.boxes;
    for (DiagramLabel l : all.labels) {
        if (starred(l.text))
            continue;
        if (l.border) {
            // A bordered label is printed opaque on white, whatever background it had in the
            // preview.
            l.opaque = true;
            l.backColour = colour::kWhite;
        }
        // Only blue texts survive on the question sheet; every other label keeps its box but loses
        // its text.
        if (l.textColour != colour::kBlue && half == SheetHalf::Question)
            l.text.clear();
        plan.diagram.labels << l;
    }
    plan.sentences = sheetSentences(scene.blankQuestions, half);
    return plan;
}

Diagram windowPage(const PreviewScene& scene, SheetHalf half, bool eraseLines)
{
    // The changes are made to a copy, so the caller's scene stays as it was.
    PreviewScene s = scene;
    for (int i = 1; i <= PreviewScene::kLabels; ++i) {
        PreviewLabel& l = s.labels[i];
        // Labels already hidden are skipped, so their marker lines keep whatever visibility they
        // had.
        if (!l.shown)
            continue;
        const bool blue = l.textColour == colour::kBlue;
        if (starred(l.caption) || l.backColour == colour::kRed)
            l.shown = false;
        if (half == SheetHalf::Question) {
            if (eraseLines)
                s.markerLineShown[i] = false;
            if (!blue)
                l.caption.clear();
        }
    }
    return s.diagram();
}

} // namespace kz
