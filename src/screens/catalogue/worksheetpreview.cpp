/*
 * Shows one worksheet file for checking, adjusting and printing. showWorksheet loads a
 * PreviewScene through loadPreview and keeps it in m_scene. It hands a plain pointer to the
 * diagram view and the print panel, so clear resets both before the scene goes. The edits made
 * here act on the scene in place: the title, line check boxes, placeholders, pictures, redrawn
 * lines and dragged labels. Each edit then calls refresh, which repaints the diagram and, while
 * the print panel is open, its reduced sheets. The blank-question panel and the print panel lie
 * over the parts that layoutParts places, and "画面のまま印刷" prints through printOn with the copy
 * counts.
 */
#include "screens/catalogue/worksheetpreview.h"

#include "fieldfile/dataerror.h"
#include "paint/sheetpaint.h"
#include "screens/catalogue/printpanel.h"
#include "screens/kit/messages.h"
#include "screens/kit/printtarget.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kz {

namespace {

// The file-name box shows this while no worksheet is loaded; clear puts it back.
const QString kInitialFileName = QStringLiteral("関連図ナロ００２");

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// ---------------------------------------------------------------- diagram

PreviewDiagramView::PreviewDiagramView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("previewDiagram"));
    setMinimumSize(320, 240);
}

void PreviewDiagramView::setScene(PreviewScene* scene)
{
    m_scene = scene;
    m_dragged = 0;
    update();
}

QRectF PreviewDiagramView::pageRect() const
{
    // The smaller of the two ratios fits the whole page inside the widget with its proportions
    // kept, centred across and touching the top edge.
    const double s = std::min(double(width()) / Diagram::kPageWidth, double(height()) / Diagram::kPageHeight);
    const QSizeF size(Diagram::kPageWidth * s, Diagram::kPageHeight * s);
    return QRectF(QPointF((width() - size.width()) / 2, 0), size);
}

// Reverses pageRect's scaling: the page's left edge maps to x 0 and its right edge to kPageWidth.
// Points off the page give values outside that range, truncated toward zero.
QPoint PreviewDiagramView::toTwips(QPointF at) const
{
    const QRectF page = pageRect();
    return QPoint(int((at.x() - page.x()) * Diagram::kPageWidth / page.width()),
                  int((at.y() - page.y()) * Diagram::kPageHeight / page.height()));
}

void PreviewDiagramView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QRectF page = pageRect();
    p.fillRect(page, Qt::white);
    if (!m_scene)
        return;
    // scale is pixels per twip; fonts convert at 20 twips per point, and a layout pixel is 15
    // twips (1440 twips per inch over 96 pixels per inch).
    const double scale = page.width() / Diagram::kPageWidth;   // pixels per twip
    paint::DiagramTarget target;
    target.page = page;
    target.fontPixels = [scale](double points) { return points * 20 * scale; };
    target.perLayoutPixel = 15 * scale;
    paint::drawDiagram(p, target, m_scene->diagram(), m_pictures);
}

void PreviewDiagramView::mousePressEvent(QMouseEvent* e)
{
    m_dragged = 0;
    if (!m_scene || e->button() != Qt::LeftButton)
        return;
    const QPoint at = toTwips(e->position());
    // Labels are numbered from 1, and m_dragged 0 means none. The search runs from the highest
    // number down, so where shown labels overlap, the highest-numbered one under the press is
    // grabbed.
    for (int i = PreviewScene::kLabels; i >= 1; --i) {
        const PreviewLabel& l = m_scene->labels[i];
        if (l.shown && l.rect.contains(at)) {
            m_dragged = i;
            // The offset from the label's corner to the press is kept, so the label moves with the
            // cursor instead of jumping its corner onto it.
            m_grab = at - l.rect.topLeft();
            setCursor(Qt::ClosedHandCursor);
            return;
        }
    }
}

void PreviewDiagramView::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_scene || !m_dragged)
        return;
    const QPoint corner = toTwips(e->position()) - m_grab;
    // The scene stores the new corner in twips; the view only repaints.
    m_scene->moveLabel(m_dragged, corner.x(), corner.y());
    update();
}

void PreviewDiagramView::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_scene || !m_dragged)
        return;
    // The release point counts as the last move; the drag then ends and labelMoved reports the
    // label number, which the constructor connects to a repaint.
    mouseMoveEvent(e);
    const int moved = m_dragged;
    m_dragged = 0;
    unsetCursor();
    emit labelMoved(moved);
}

// ---------------------------------------------------------------- preview

WorksheetPreview::WorksheetPreview(const Roster* roster, QWidget* parent) : QWidget(parent), m_roster(roster)
{
    setObjectName(QStringLiteral("worksheetPreview"));

    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("titleBox"));
    m_maker = new QLabel(this);
    m_maker->setObjectName(QStringLiteral("makerName"));
    m_fileName = new QLineEdit(kInitialFileName, this);
    m_fileName->setObjectName(QStringLiteral("fileNameBox"));
    m_fileName->setReadOnly(true);
    // Being checkable makes this a toggle; its toggled signal runs layoutParts and emits
    // tallChanged.
    m_tall = button(this, QStringLiteral("tallDiagram"), QStringLiteral("図を縦いっぱいに"));
    m_tall->setCheckable(true);
    m_tall->setToolTip(QStringLiteral("図を大きくして、ほかの道具をかくします（もう一度押すともどります）"));
    m_top = new QWidget(this);
    auto* top = new QHBoxLayout(m_top);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("タイトル"), m_top));
    top->addWidget(m_title, 2);
    top->addWidget(new QLabel(QStringLiteral("作った人"), m_top));
    top->addWidget(m_maker, 1);
    top->addWidget(m_fileName, 2);
    top->addWidget(m_tall);

    m_diagram = new PreviewDiagramView(this);

    // The tools under the diagram.
    auto* blanks = button(this, QStringLiteral("showBlankPanel"), QStringLiteral("空欄問題"));
    auto* redraw = button(this, QStringLiteral("redrawLines"), QStringLiteral("線を引き直す"));
    m_lineChecks = new QListWidget(this);
    m_lineChecks->setObjectName(QStringLiteral("lineChecks"));
    m_lineChecks->setToolTip(QStringLiteral("チェックをはずした線は表示も印刷もしません"));
    m_lineChecks->setMinimumHeight(60);
    m_lineChecks->setMaximumWidth(90);
    auto* pictures = new QGroupBox(QStringLiteral("絵"), this);
    auto* pg = new QGridLayout(pictures);
    m_slot = new QSpinBox(pictures);
    m_slot->setObjectName(QStringLiteral("pictureSlot"));
    // Picture slots are numbered 1 to kPictures, the same as the indices of m_placeholders and the
    // scene's pictures.
    m_slot->setRange(1, PreviewScene::kPictures);
    auto* load = button(pictures, QStringLiteral("loadPicture"), QStringLiteral("絵を読み込む"));
    m_pictureName = new QLabel(pictures);
    m_pictureName->setObjectName(QStringLiteral("pictureName"));
    pg->addWidget(m_slot, 0, 0);
    pg->addWidget(load, 0, 1, 1, 4);
    pg->addWidget(m_pictureName, 1, 0, 1, 5);
    // The boxes go five to a row below the load button: box i sits at row 2 + (i − 1) / 5, column
    // (i − 1) % 5, so box 7 lands at row 3, column 1.
    for (int i = 1; i <= PreviewScene::kPictures; ++i) {
        m_placeholders[i] = new QCheckBox(QString::number(i), pictures);
        m_placeholders[i]->setObjectName(QStringLiteral("placeholder%1").arg(i));
        m_placeholders[i]->setToolTip(QStringLiteral("絵%1の場所に見本の絵を出す").arg(i));
        pg->addWidget(m_placeholders[i], 2 + (i - 1) / 5, (i - 1) % 5);
        // Each box changes only its own slot; clear blocks these signals when unchecking them, so
        // the reset does not reach a scene.
        connect(m_placeholders[i], &QCheckBox::toggled, this, [this, i](bool on) {
            if (m_scene) {
                m_scene->setPlaceholder(i, on);
                refresh();
            }
        });
    }
    auto* record = button(this, QStringLiteral("toRecord"), QStringLiteral("記録へ"));
    auto* fix = button(this, QStringLiteral("fixWorksheet"), QStringLiteral("この問題を修正"));
    auto* toPrint = button(this, QStringLiteral("toPrint"), QStringLiteral("印刷へ"));
    auto* windowBox = new QGroupBox(QStringLiteral("画面のまま印刷"), this);
    auto* wg = new QGridLayout(windowBox);
    m_answerCopies = new QSpinBox(windowBox);
    m_answerCopies->setObjectName(QStringLiteral("answerCopies"));
    m_questionCopies = new QSpinBox(windowBox);
    m_questionCopies->setObjectName(QStringLiteral("questionCopies"));
    // Both counts run from 0 to 99 and start at 1; printWindow does nothing when both are 0.
    for (QSpinBox* s : {m_answerCopies, m_questionCopies}) {
        s->setRange(0, 99);
        s->setValue(1);
    }
    m_eraseLines = new QCheckBox(QStringLiteral("ラインを消す"), windowBox);
    m_eraseLines->setObjectName(QStringLiteral("eraseLines"));
    auto* printWindow = button(windowBox, QStringLiteral("printWindow"), QStringLiteral("印刷"));
    wg->addWidget(new QLabel(QStringLiteral("答え"), windowBox), 0, 0);
    wg->addWidget(m_answerCopies, 0, 1);
    wg->addWidget(new QLabel(QStringLiteral("問題"), windowBox), 0, 2);
    wg->addWidget(m_questionCopies, 0, 3);
    wg->addWidget(m_eraseLines, 1, 0, 1, 2);
    wg->addWidget(printWindow, 1, 2, 1, 2);
    // The note is added only when printTargetNote says there is no printer, and it carries that
    // text as its tooltip.
    if (const QString note = printTargetNote(); !note.isEmpty()) {
        auto* noteLabel = new QLabel(QStringLiteral("プリンターがないので、PDFファイルに保存します。"), windowBox);
        noteLabel->setObjectName(QStringLiteral("windowPrintNote"));
        noteLabel->setToolTip(note);
        noteLabel->setWordWrap(true);
        wg->addWidget(noteLabel, 2, 0, 1, 4);
    }

    // Under the diagram: the five dummy words, then the buttons, the lines' check boxes, the
    // pictures and the printing of the window side by side.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    for (QPushButton* b : {blanks, redraw, record, fix, toPrint})
        buttons->addWidget(b);
    buttons->addStretch(1);
    m_lower = new QWidget(this);
    auto* lower = new QVBoxLayout(m_lower);
    lower->setContentsMargins(0, 0, 0, 0);
    auto* words = new QHBoxLayout;
    words->addWidget(new QLabel(QStringLiteral("ダミー語句"), m_lower));
    for (int i = 0; i < 5; ++i) {
        m_dummies[i] = new QLineEdit(m_lower);
        m_dummies[i]->setObjectName(QStringLiteral("dummyWord%1").arg(i + 1));
        words->addWidget(m_dummies[i]);
    }
    auto* groups = new QHBoxLayout;
    groups->addLayout(buttons);
    groups->addWidget(m_lineChecks, 1);
    groups->addWidget(pictures, 3);
    groups->addWidget(windowBox, 2);
    lower->addLayout(words);
    lower->addLayout(groups, 1);

    // The blank questions: a panel over the top-left corner.
    m_blankPanel = new QFrame(this);
    m_blankPanel->setObjectName(QStringLiteral("blankPanel"));
    m_blankPanel->setFrameShape(QFrame::Panel);
    m_blankPanel->setAutoFillBackground(true);
    auto* bl = new QVBoxLayout(m_blankPanel);
    m_blankQuestions = new QListWidget(m_blankPanel);
    m_blankQuestions->setObjectName(QStringLiteral("blankQuestions"));
    m_blankQuestions->setWordWrap(true);
    auto* hide = button(m_blankPanel, QStringLiteral("hideBlankPanel"), QStringLiteral("閉じる"));
    bl->addWidget(new QLabel(QStringLiteral("空欄問題"), m_blankPanel));
    bl->addWidget(m_blankQuestions, 1);
    bl->addWidget(hide);
    m_blankPanel->hide();

    m_printPanel = new PrintPanel(this);
    m_printPanel->hide();

    connect(blanks, &QPushButton::clicked, this, [this] {
        // The panel is sized on each press to the top-left two thirds of the width and half of the
        // height; resizeEvent leaves it as it is.
        m_blankPanel->setGeometry(0, 0, width() * 2 / 3, height() / 2);
        m_blankPanel->show();
        m_blankPanel->raise();
    });
    connect(hide, &QPushButton::clicked, m_blankPanel, &QWidget::hide);
    // The diagram as big as the preview allows, just below the title box.
    connect(m_tall, &QPushButton::toggled, this, [this](bool on) {
        layoutParts();
        emit tallChanged(on);
    });
    connect(redraw, &QPushButton::clicked, this, &WorksheetPreview::redrawLines);
    // Each item holds its line number under Qt::UserRole. fillLineChecks blocks signals while it
    // fills the list, so only the teacher's clicks reach the scene.
    connect(m_lineChecks, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_scene) {
            m_scene->setLineChecked(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
            refresh();
        }
    });
    connect(load, &QPushButton::clicked, this, &WorksheetPreview::choosePicture);
    connect(record, &QPushButton::clicked, this, &WorksheetPreview::toRecord);
    // "この問題を修正" has no action: worksheets are made outside the program.
    connect(toPrint, &QPushButton::clicked, this, [this] {
        // "印刷へ" opens and closes the print panel. Opening it covers the whole preview and draws
        // the sheets at once.
        if (m_printPanel->isVisible()) {
            m_printPanel->hide();
            return;
        }
        m_printPanel->setGeometry(rect());
        m_printPanel->show();
        m_printPanel->raise();
        m_printPanel->showSheets();
    });
    connect(printWindow, &QPushButton::clicked, this, &WorksheetPreview::printWindow);
    // The sheets carry the title as the teacher corrects it here.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_scene) {
            m_scene->title = text;
            refresh();
        }
    });
    connect(m_diagram, &PreviewDiagramView::labelMoved, this, [this] { m_diagram->update(); });
}

void WorksheetPreview::resizeEvent(QResizeEvent*)
{
    layoutParts();
    // Only the print panel follows the new size; the blank panel keeps the size it was given when
    // opened.
    if (m_printPanel->isVisible())
        m_printPanel->setGeometry(rect());
}

bool WorksheetPreview::isTall() const
{
    return m_tall->isChecked();
}

void WorksheetPreview::layoutParts()
{
    // The diagram keeps the drill page's proportions and takes the whole width; the tools under
    // it take the height left, so no band stays empty. "図を縦いっぱいに" hides the tools and
    // gives the diagram all the room below the title line (the screen gives the preview all of
    // itself then, see tallChanged).
    constexpr int kGap = 6;
    // The title line keeps its size-hint height across the top, and room is what lies below it
    // after one more gap; it never goes below zero.
    const QRect all = rect().adjusted(kGap, kGap, -kGap, -kGap);
    const int topHeight = m_top->sizeHint().height();
    m_top->setGeometry(all.x(), all.y(), all.width(), topHeight);
    const QRect room(all.x(), all.y() + topHeight + kGap, all.width(), std::max(0, all.height() - topHeight - kGap));
    const bool tall = isTall();
    m_lower->setVisible(!tall);
    if (tall) {
        m_diagram->setGeometry(room);
        return;
    }
    // The diagram takes the smaller of its proportional height and what the tools' minimum leaves.
    // For example, in a room 900 high, with tools needing 300 and a proportional height of 700,
    // the diagram gets min(700, 900 − 300 − 6) = 594 and the tools get the 300 left.
    const int lowerHeight = m_lower->minimumSizeHint().height();
    const int diagramHeight = std::max(0, std::min(room.width() * Diagram::kPageHeight / Diagram::kPageWidth,
                                                   room.height() - lowerHeight - kGap));
    m_diagram->setGeometry(room.x(), room.y(), room.width(), diagramHeight);
    m_lower->setGeometry(room.x(), room.y() + diagramHeight + kGap, room.width(),
                         std::max(0, room.height() - diagramHeight - kGap));
}

void WorksheetPreview::clear()
{
    // The scene and every view pointing into it are reset, and each field goes back to its empty
    // state.
    m_scene.reset();
    m_diagram->setScene(nullptr);
    m_printPanel->setScene(nullptr);
    m_title->clear();
    for (QLineEdit* d : m_dummies)
        d->clear();
    m_maker->clear();
    m_fileName->setText(kInitialFileName);
    m_lineChecks->clear();
    m_blankQuestions->clear();
    m_pictureName->clear();
    for (int i = 1; i <= PreviewScene::kPictures; ++i) {
        // The blocker keeps these unchecks from reaching the placeholder handler.
        const QSignalBlocker block(m_placeholders[i]);
        m_placeholders[i]->setChecked(false);
    }
}

bool WorksheetPreview::showWorksheet(const QString& fullPath)
{
    // Clearing first means a failed load leaves the empty preview rather than the previous
    // worksheet.
    clear();
    const QFileInfo file(fullPath);
    WorksheetContext context;
    // The worksheet's own folder, with a trailing slash, becomes the data folder for loading;
    // m_folder keeps it as the picture dialog's starting folder.
    context.dataFolder = file.absolutePath() + u'/';
    m_folder = file.absolutePath();
    context.roster = m_roster;
    context.common = m_common;
    // A DataError from loading is shown to the teacher and the result is false; other exceptions
    // are not caught here.
    try {
        m_scene = loadPreview(context, file.fileName());
    } catch (const DataError& e) {
        showDataError(this, e);
        update();
        return false;
    }
    const PreviewScene& s = *m_scene;
    m_title->setText(s.title);
    // value(i) gives an empty string past the end, so fewer than five dummy words leave the
    // remaining boxes empty.
    for (int i = 0; i < 5; ++i)
        m_dummies[i]->setText(s.dummyWords.value(i));
    m_maker->setText(s.makerName);
    m_fileName->setText(s.fileName);
    m_blankQuestions->addItems(s.blankQuestions);
    // When several pictures are shown, the slot box and name end on the highest-numbered one.
    for (int i = 1; i <= PreviewScene::kPictures; ++i)
        if (s.pictures[i].shown) {
            m_slot->setValue(i);
            m_pictureName->setText(s.pictures[i].name());
        }
    fillLineChecks();
    m_diagram->setScene(&*m_scene);
    m_printPanel->setScene(&*m_scene);
    // An open print panel redraws at once, since setScene on its own only blanks it.
    if (m_printPanel->isVisible())
        m_printPanel->showSheets();
    return true;
}

void WorksheetPreview::fillLineChecks()
{
    const QSignalBlocker block(m_lineChecks);
    m_lineChecks->clear();
    for (int n = 1; n <= PreviewScene::kLines2; ++n) {
        const PreviewLine& l = m_scene->lines2[n];
        if (!l.used)
            continue;
        auto* item = new QListWidgetItem(QStringLiteral("線%1").arg(n), m_lineChecks);
        item->setData(Qt::UserRole, n);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(l.checked ? Qt::Checked : Qt::Unchecked);
        if (l.paletteNumber > 0)
            item->setToolTip(QStringLiteral("色 %1").arg(l.paletteNumber));
    }
}

void WorksheetPreview::refresh()
{
    m_diagram->update();
    if (m_printPanel->isVisible())
        m_printPanel->showSheets();
}

void WorksheetPreview::redrawLines()
{
    if (!m_scene)
        return;
    m_scene->redrawLines();
    refresh();
}

void WorksheetPreview::loadPicture(int slot, const QString& path)
{
    // An empty path is what the file dialog returns on cancel, so nothing changes then.
    if (!m_scene || path.isEmpty())
        return;
    m_scene->putPicture(slot, path);
    m_slot->setValue(slot);
    m_pictureName->setText(m_scene->pictures[slot].name());
    refresh();
}

void WorksheetPreview::choosePicture()
{
    if (!m_scene)
        return;
    // The dialog opens in the worksheet's folder, with the slot number in its title.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("絵%1に入れる絵").arg(m_slot->value()),
                                                      m_folder,
                                                      QStringLiteral("絵 (*.png *.jpg *.jpeg *.bmp *.gif)"));
    loadPicture(m_slot->value(), path);
}

void WorksheetPreview::toRecord()
{
    // Only an empty title gets a reaction: an information message; nothing is written here.
    if (m_title->text().isEmpty())
        showMessage(this, MessageIcon::Information, QStringLiteral("タイトルを入力しなさい"), QStringLiteral("kk"));
}

void WorksheetPreview::printWindow()
{
    if (!m_scene) {
        showNotice(this, QStringLiteral("印刷する問題ファイルを選んでください"));
        return;
    }
    // With both counts at 0, it returns before the print dialog opens.
    if (m_answerCopies->value() + m_questionCopies->value() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setFullPage(true);
    printer.setDocName(m_scene->title);
    if (choosePrintTarget(this, printer, m_scene->title + QStringLiteral(".pdf")) == PrintTarget::Cancelled)
        return;
    // The counts and the erase choice are read once the print target is chosen and passed to
    // printWindowPages, which draws on landscape A4 pages as set above.
    const int answers = m_answerCopies->value(), questions = m_questionCopies->value();
    const bool erase = m_eraseLines->isChecked();
    printOn(this, printer, [&](paint::PageSink& pages) {
        paint::printWindowPages(pages, *m_scene, answers, questions, erase, m_pictures);
    });
}

} // namespace kz
