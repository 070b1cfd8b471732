#pragma once
// The print panel of the worksheet preview: the layout ("問題答えを1枚に" / "2枚に分けて"),
// "表示" (the reduced preview of both sheets), "印刷" (A4 through the print dialog, or a PDF the
// teacher names on a PC without a printer) and "もどる".

#include "paint/sheetpaint.h"
#include "preview/printsheet.h"

#include <QWidget>
#include <functional>

class QPrinter;
class QRadioButton;

namespace kz {

// The reduced preview of both sheets, drawn by the printer's own drawing on a landscape A4 page.
class SheetPairView : public QWidget {
    Q_OBJECT
public:
    explicit SheetPairView(QWidget* parent = nullptr);
    // Draws `scene` (nullptr: an empty page).
    void showSheets(const PreviewScene* scene);
    // The reduced page inside the widget.
    QRectF pageRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const PreviewScene* m_scene = nullptr;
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

signals:
    void closed();       // "もどる"

private:
    const PreviewScene* m_scene = nullptr;
    QRadioButton* m_one = nullptr;
    QRadioButton* m_two = nullptr;
    SheetPairView* m_view = nullptr;
    PrintParameters m_lastPrint;
    paint::PictureCache m_pictures;
};

// Prints on `printer` (full page, device pixels) through `draw`, which gets the pages; false
// when the printer could not be painted on.
bool printOn(QPrinter& printer, const std::function<void(paint::PageSink&)>& draw);

} // namespace kz
