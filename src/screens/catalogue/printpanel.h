#pragma once
// The print panel of the worksheet preview: the layout ("問題答えを1枚に" / "2枚に分けて"),
// "表示" (the reduced preview of the pages the chosen layout prints), "印刷" (A4 through the print
// dialog, or a PDF the teacher names on a PC without a printer, as a note on the panel says) and
// "もどる".

#include "paint/sheetpaint.h"
#include "preview/printsheet.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace kz {

// The reduced preview: the printed A4 pages drawn smaller by the printer's own drawing. A
// spread is what lies side by side: the landscape page of the one-page layout, or the question
// page beside the answer page of the two-page layout; sentences continued on further pages make
// further spreads.
class SheetPairView : public QWidget {
    Q_OBJECT
public:
    explicit SheetPairView(QWidget* parent = nullptr);
    // Draws `scene` in `layout` from its first spread (nullptr: an empty page).
    void showSheets(const PreviewScene* scene, PrintLayout layout);
    int spreadCount() const;
    int spread() const { return m_spread; }
    void showSpread(int spread);
    // The pages as laid out for printing (empty when nothing is shown).
    const std::optional<paint::SheetPages>& pages() const { return m_pages; }
    // The reduced pages of the spread inside the widget.
    std::vector<QRectF> pageRects() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<paint::SheetPages> m_pages;
    int m_spread = 0;
    paint::PictureCache m_pictures;
};

class PrintPanel : public QWidget {
    Q_OBJECT
public:
    explicit PrintPanel(QWidget* parent = nullptr);

    // The worksheet to print (owned by the preview; nullptr when none is shown).
    void setScene(const PreviewScene* scene);
    PrintLayout layout() const;
    // The parameters of the last print (for the teacher's notes and tests).
    const PrintParameters& lastPrint() const { return m_lastPrint; }

    void showSheets();   // "表示"
    void print();        // "印刷"
    SheetPairView* view() const { return m_view; }

signals:
    void closed();       // "もどる"

private:
    void showSpreadLine();

    const PreviewScene* m_scene = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_spreadLine = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QRadioButton* m_one = nullptr;
    QRadioButton* m_two = nullptr;
    SheetPairView* m_view = nullptr;
    PrintParameters m_lastPrint;
    paint::PictureCache m_pictures;
};

// Prints on `printer` (full page, device pixels) through `draw`, which gets the pages, and tells
// the teacher how it ended (reportPrintOutcome); false when it did not go out.
bool printOn(QWidget* parent, QPrinter& printer, const std::function<void(paint::PageSink&)>& draw);

} // namespace kz
