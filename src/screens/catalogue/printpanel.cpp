#include "screens/catalogue/printpanel.h"

#include "paint/sheetpaint.h"
#include "screens/kit/messages.h"
#include "screens/kit/printtarget.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kz {

namespace {

// A4 in points.
constexpr double kA4Long = 841.8898, kA4Short = 595.2756;

} // namespace

class PrinterPages : public paint::PageSink {
public:
    explicit PrinterPages(QPrinter& printer) : m_printer(printer) {}
    bool begin() { return m_painter.begin(&m_printer); }
    bool end() { return m_painter.end(); }
    QPainter& painter() override { return m_painter; }
    QRectF pageRect() const override { return m_printer.pageLayout().fullRectPixels(m_printer.resolution()); }
    double unitsPerPoint() const override { return m_printer.resolution() / 72.0; }
    void newPage(QPageLayout::Orientation orientation) override
    {
        m_printer.setPageOrientation(orientation);
        m_printer.newPage();
    }

private:
    QPrinter& m_printer;
    QPainter m_painter;
};

bool printOn(QPrinter& printer, const std::function<void(paint::PageSink&)>& draw)
{
    PrinterPages pages(printer);
    if (!pages.begin())
        return false;
    draw(pages);
    return pages.end();
}

SheetPairView::SheetPairView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sheetPreview"));
    setMinimumSize(320, 226);
}

void SheetPairView::showSheets(const PreviewScene* scene)
{
    m_scene = scene;
    update();
}

QRectF SheetPairView::pageRect() const
{
    const double s = std::min((width() - 8) / kA4Long, (height() - 8) / kA4Short);
    const QSizeF size(kA4Long * s, kA4Short * s);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void SheetPairView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    const QRectF page = pageRect();
    p.fillRect(page, Qt::white);
    if (!m_scene)
        return;
    // The reduced page is the printer's landscape page at the preview's scale.
    const PrintParameters params = previewParameters(m_scene->hasBlankQuestions());
    const double unitsPerPoint = page.width() / (kA4Long * params.previewScale);
    paint::drawSheetPair(p, page, *m_scene, params, unitsPerPoint, m_pictures);
}

PrintPanel::PrintPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("printPanel"));
    setAutoFillBackground(true);
    m_one = new QRadioButton(QStringLiteral("問題答えを1枚に"), this);
    m_one->setObjectName(QStringLiteral("oneSheet"));
    m_one->setChecked(true);
    m_two = new QRadioButton(QStringLiteral("2枚に分けて"), this);
    m_two->setObjectName(QStringLiteral("twoSheets"));
    auto* group = new QButtonGroup(this);
    group->addButton(m_one);
    group->addButton(m_two);
    auto* show = new QPushButton(QStringLiteral("表示"), this);
    show->setObjectName(QStringLiteral("showSheets"));
    auto* print = new QPushButton(QStringLiteral("印刷"), this);
    print->setObjectName(QStringLiteral("printSheets"));
    auto* back = new QPushButton(QStringLiteral("もどる"), this);
    back->setObjectName(QStringLiteral("closePrintPanel"));
    m_view = new SheetPairView(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_one);
    buttons->addWidget(m_two);
    buttons->addStretch();
    buttons->addWidget(show);
    buttons->addWidget(print);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_view, 1);

    connect(show, &QPushButton::clicked, this, &PrintPanel::showSheets);
    connect(print, &QPushButton::clicked, this, &PrintPanel::print);
    connect(back, &QPushButton::clicked, this, [this] {
        hide();
        emit closed();
    });
    back->setShortcut(QKeySequence(Qt::Key_Escape));
}

void PrintPanel::setScene(const PreviewScene* scene)
{
    m_scene = scene;
    m_view->showSheets(nullptr);
}

PrintLayout PrintPanel::layout() const
{
    return m_two->isChecked() ? PrintLayout::TwoPages : PrintLayout::OnePage;
}

void PrintPanel::showSheets()
{
    m_view->showSheets(m_scene);
}

void PrintPanel::print()
{
    if (!m_scene) {
        showNotice(this, QStringLiteral("印刷する問題ファイルを選んでください"));
        return;
    }
    const PrintLayout chosen = layout();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(paint::pageOrientation(chosen));
    printer.setFullPage(true);
    printer.setDocName(m_scene->title);
    if (choosePrintTarget(this, printer, m_scene->title + QStringLiteral(".pdf")) == PrintTarget::Cancelled)
        return;
    // The sizes come from the worksheet afresh at every press.
    m_lastPrint = printParameters(chosen, m_scene->hasBlankQuestions());
    const bool done = printOn(printer, [&](paint::PageSink& pages) {
        paint::printSheets(pages, *m_scene, chosen, m_pictures);
    });
    if (!done)
        showMessage(this, MessageIcon::Warning, QStringLiteral("印刷できませんでした（%1）").arg(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName()));
    showSheets();
}

} // namespace kz
