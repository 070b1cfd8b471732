#pragma once
// Printing a worksheet: the question sheet and the answer sheet, side by side on one landscape
// page or on two portrait pages, and their reduced preview. What each sheet holds, where it goes
// on its target and at which sizes are decided here; src/paint draws it.

#include "preview/previewscene.h"
#include "worksheet/diagram.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace kz {

enum class SheetHalf { Question = 0, Answer = 1 };
enum class PrintLayout { OnePage, TwoPages };

// The sizes and places of the printed sheets. The print panel's reduced preview ("表示") is the
// printed page drawn smaller, so that it shows what prints: the same sizes, the same lines.
struct PrintParameters {
    PrintLayout layout = PrintLayout::OnePage;
    double sizeFactor = 0.4;
    double leftFraction[2] = {0.07, 0.57}; // question, answer
    double topFraction = 0.07;
    double referenceWidth = 0, referenceHeight = 0;
    bool landscape() const { return layout == PrintLayout::OnePage; }
};

// Always computed from the worksheet afresh, so a second press of "印刷" prints the same sizes.
PrintParameters printParameters(PrintLayout layout, bool hasBlankQuestions);

// Where one sheet's diagram goes on a target of `target` size (device units) and how big its
// texts are there.
struct SheetTransform {
    double left = 0, top = 0;   // the drill page's top-left corner on the target
    double sx = 1, sy = 1;      // target units per twip
    double perPoint = 1;        // target units per point of a font size
    QPointF map(double x, double y) const { return QPointF(left + x * sx, top + y * sy); }
    QRectF map(const QRect& r) const { return QRectF(map(r.x(), r.y()), QSizeF(r.width() * sx, r.height() * sy)); }
    // The whole drill page on the target.
    QRectF page() const;
};
SheetTransform sheetTransform(const PrintParameters& p, SheetHalf half, QSizeF target, double unitsPerPoint);

// Font sizes in points of the target page: a label's size, and the title's base size.
double sheetFontSize(const PrintParameters& p, double points, QSizeF target);
double baseFontSize(const PrintParameters& p);

// Sentences of the blank questions as printed: every "【" group answer "】" as "【　　】" on the
// question sheet and as "【" answer "】" on the answer sheet, cut before the first "＊".
QString sheetSentence(const QString& sentence, SheetHalf half);
inline constexpr int kSheetSentences = 20;    // printed at most
inline constexpr int kSentenceLines = 10;     // lines of one sentence at most
QStringList sheetSentences(const QStringList& blankQuestions, SheetHalf half);

// One sheet: the title, the diagram as that half shows it, the sentences below.
struct SheetPlan {
    QString title;
    Diagram diagram;
    QStringList sentences;
};
// Labels whose caption begins with "＊" (or "*") are left out; the question sheet leaves every label
// whose text is not blue empty (the blanks, as the drill asks them) and the answer sheet fills
// them; a single border becomes a white box with a black border.
SheetPlan sheetPlan(const PreviewScene& scene, SheetHalf half);

// The window printed as it shows ("印刷" beside the preview): the answer page hides "＊" labels
// and labels on red; the question page also empties every label that is not blue and, when
// `eraseLines` ("ラインを消す"), leaves the marker lines out.
Diagram windowPage(const PreviewScene& scene, SheetHalf half, bool eraseLines);

} // namespace kz
