/*
 * Writes a PDF of A4 pages with no margins at 1200 dpi, one painter for the whole document. The
 * constructor opens the file and begins the painter, newPage changes the orientation page by page,
 * and finish ends the document and checks the file.
 */
#include "paint/pdfpages.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace kz {

PdfPages::PdfPages(const QString& path, QPageLayout::Orientation firstPage) : m_path(path)
{
    // QPdfWriter says nothing when it cannot create the file: try first.
    QFile probe(path);
    // Opening the file for writing empties it. The error carries the reason the system gives.
    if (!probe.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("%1: 書き込めません（%2）").arg(path, probe.errorString());
        return;
    }
    probe.close();
    m_writer = std::make_unique<QPdfWriter>(path);
    m_writer->setResolution(kDotsPerInch);
    m_writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), firstPage, QMarginsF()));
    m_writer->setCreator(QStringLiteral("kanrenzu"));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        // Without a painter, isOpen() is false and finish() returns false.
        m_painter.reset();
        m_error = QStringLiteral("%1: PDFを作れません").arg(path);
    }
}

PdfPages::~PdfPages()
{
    // A document not closed by finish() is still ended here, without any check.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

QRectF PdfPages::pageRect() const
{
    return m_writer ? QRectF(m_writer->pageLayout().fullRectPixels(m_writer->resolution())) : QRectF();
}

void PdfPages::newPage(QPageLayout::Orientation orientation)
{
    if (!m_writer)
        return;
    // The orientation is set before newPage so that it applies to the page being started.
    m_writer->setPageOrientation(orientation);
    m_writer->newPage();
}

bool PdfPages::finish()
{
    if (!m_painter)
        return false;
    const bool ended = m_painter->end();
    m_painter.reset();
    // An ended painter that left an empty file also counts as a failure.
    if (!ended || QFileInfo(m_path).size() == 0) {
        m_error = QStringLiteral("%1: 書き込めませんでした").arg(m_path);
        return false;
    }
    return true;
}

} // namespace kz
