#pragma once
// A PDF of A4 pages, written without a printer or a display (kanrenzu-tool, and the screens'
// output when a PC has no printer goes through QPrinter instead). Each page may have its own
// orientation. The painter draws in device pixels of the page (1200 dpi).

#include "paint/sheetpaint.h"

#include <QPageLayout>
#include <QString>
#include <memory>

class QPainter;
class QPdfWriter;

namespace kz {

class PdfPages : public paint::PageSink {
public:
    static constexpr int kDotsPerInch = 1200;

    // Opens `path` for writing; error() says why when it cannot.
    PdfPages(const QString& path, QPageLayout::Orientation firstPage);
    ~PdfPages() override;
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    bool isOpen() const { return m_painter != nullptr; }
    const QString& error() const { return m_error; }

    // The painter of the current page; only while isOpen().
    QPainter& painter() override { return *m_painter; }
    // The current page in device pixels.
    QRectF pageRect() const override;
    double unitsPerPoint() const override { return 1200.0 / 72; }
    // Ends the current page and starts another.
    void newPage(QPageLayout::Orientation orientation) override;
    // Ends the document; false (with error()) when the file could not be written.
    bool finish();

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
};

} // namespace kz
