// The worksheet preview and its print panel driven through their widgets, offscreen: what a
// worksheet shows, "記録へ", the line redraw, a worksheet beyond the limits, and printing to PDF
// (layouts, a second press, the window pages in their copies).

#include "screens/catalogue/printpanel.h"
#include "screens/catalogue/worksheetpreview.h"
#include "screens/kit/messages.h"
#include "screens/kit/printtarget.h"
#include "datafiles.h"
#include "pdftext.h"
#include "config/configuration.h"
#include "roster/roster.h"
#include "widgets.h"
#include "../../paint/recordingdevice.h"
#include "../../preview/previewfixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace kz;
using kz::test::find;

namespace {

// A worksheet of the school 12345 made by student 7 (小林): two labels joined by a line, a blank
// question, a missing picture, a dummy label.
struct Fixture {
    // Temporary folder tree that stands in for the program's data root; the roster, the worksheet
    // folder and every worksheet file are written under it.
    test::TestTree tree;
    CommonData common;
    Roster roster;
    QTemporaryDir out;

    Fixture()
    {
        // Worksheets are written into this folder, and path() builds names under the same prefix,
        // so the two must stay in step.
        tree.makeFolder(QStringLiteral("関連図/data"));
        // Roster entry for student 7; showsAWorksheetWithItsTitleWordsQuestionsAndMaker expects
        // this name as the maker of the 12345-0007 worksheet.
        test::writeRoster(tree, test::rosterEntry(7, 2016, QStringLiteral("小林　一郎")));
        // The school code has to match the "12345-" prefix of the worksheet file names.
        common.orgCode = QStringLiteral("12345");
        // The roster is read against a fixed day, so the result does not depend on when the test
        // runs.
        roster = readRoster(tree.path(QStringLiteral("新名簿.txt")), common, QDate(2026, 12, 1));
        // Record fields 3 to 7 of the second record become dummyWord1 to dummyWord5 (雲 to 霧); the
        // Line2 record joins labels 1 and 2 through fields 11 and 12; the image names a file that
        // does not exist; the blank-question sentence gives exactly one entry in blankQuestions.
        write(QStringLiteral("12345-0007火山.txt"),
              test::titleRecord(QStringLiteral("火山のしくみ"))
                  + test::record({{2, "ダミー語句"}, {3, "雲"}, {4, "雨"}, {5, "雪"}, {6, "風"}, {7, "霧"}})
                  + test::labelRecord(1, QStringLiteral("マグマ"), 16711680)
                  + test::labelRecord(2, QStringLiteral("溶岩"), 0, {{4, "6000"}, {5, "3000"}})
                  + test::labelRecord(3, QStringLiteral("＊火山灰"), 0, {{4, "9000"}})
                  + test::record({{2, "Line2"}, {3, "1"}, {4, "0"}, {5, "0"}, {6, "10"}, {7, "10"}, {8, "255"}, {9, "0"},
                                  {11, "1"}, {12, "2"}, {13, "0"}, {14, "0"}, {15, "0"}, {16, "0"}})
                  + test::record({{2, "Image1"}, {3, "1"}, {4, "600"}, {5, "6000"}, {6, "2000"}, {7, "2000"}, {8, "ない絵.png"}})
                  + test::record({{2, "空欄問題"}, {11, "地下の【1マグマ】が冷える。"}}));
    }
    // Writes a worksheet into the tree's worksheet folder, so a test can add sheets beside the
    // fixture's own.
    void write(const QString& name, const QString& records) const { test::writeWorksheet(tree, name, records); }
    QString path(const QString& name) const { return tree.path(QStringLiteral("関連図/data/") + name); }
    // PDF output goes to a separate temporary folder, so aCancelledPrintWritesNothing can require
    // that folder to stay empty.
    QString pdf(const QString& name) const { return out.filePath(name); }
};

} // namespace

// QTEST_MAIN runs each private slot as its own test case, and each one builds a fresh Fixture and
// preview.
class WorksheetPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void showsAWorksheetWithItsTitleWordsQuestionsAndMaker();
    void toRecordAsksForATitleOnlyWhenItIsEmpty();
    void redrawingPutsTheLineAtTheMovedLabelsCentreAndUncheckedLinesAreHidden();
    void aWorksheetBeyondTheLimitsIsToldAndLeavesThePreviewEmpty();
    void printingOnOnePageAndOnTwoPages();
    void pressingPrintTwiceGivesTheSameSheets();
    void theWindowIsPrintedAsAnswerAndQuestionPagesInTheirCopies();
    void aCancelledPrintWritesNothing();
    void uncheckingALineRepaintsTheDiagramAtOnce();
    void withoutAPrinterThePanelsSayWhyAndTheMessageSaysWhere();
    void aPrinterThatRefusesTheJobIsTold();
    void theSheetsStayA4OnAPrinterWhosePaperIsLetter();
    void theReducedPreviewShowsEverySentenceThatPrints();
};

namespace {

// Counts the paint events a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    // Returning false lets the paint event still reach the widget; the filter only counts it.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Every text the widget draws.
QStringList drawnTexts(QWidget* w)
{
    // The recording device keeps each draw call instead of producing pixels, so render() leaves
    // behind the text strings the widget drew, in drawing order.
    test::RecordingDevice device(w->size());
    w->render(&device);
    QStringList out;
    for (const test::DrawnText& t : device.engine().texts)
        out << t.text;
    return out;
}

} // namespace

void WorksheetPreviewTest::showsAWorksheetWithItsTitleWordsQuestionsAndMaker()
{
    Fixture f;
    WorksheetPreview preview(&f.roster);
    preview.setCommon(&f.common);
    // Before any worksheet is loaded, the file name box already holds a default name.
    QCOMPARE(find<QLineEdit>(preview, "fileNameBox")->text(), QStringLiteral("関連図ナロ００２"));
    QVERIFY(preview.showWorksheet(f.path(QStringLiteral("12345-0007火山.txt"))));
    QCOMPARE(find<QLineEdit>(preview, "titleBox")->text(), QStringLiteral("火山のしくみ"));
    QCOMPARE(find<QLineEdit>(preview, "dummyWord1")->text(), QStringLiteral("雲"));
    QCOMPARE(find<QLineEdit>(preview, "dummyWord5")->text(), QStringLiteral("霧"));
    QCOMPARE(find<QLabel>(preview, "makerName")->text(), QStringLiteral("小林　一郎"));
    QCOMPARE(find<QLineEdit>(preview, "fileNameBox")->text(), QStringLiteral("12345-0007火山.txt"));
    QCOMPARE(find<QLabel>(preview, "pictureName")->text(), QStringLiteral("ない絵.png"));
    auto* questions = find<QListWidget>(preview, "blankQuestions");
    QCOMPARE(questions->count(), 1);
    QVERIFY(!find<QWidget>(preview, "blankPanel")->isVisible());
    preview.resize(1000, 700);
    preview.show();
    QTest::mouseClick(find<QPushButton>(preview, "showBlankPanel"), Qt::LeftButton);
    QVERIFY(find<QWidget>(preview, "blankPanel")->isVisible());
    // The blank-question panel opens over the top-left corner of the preview.
    QCOMPARE(find<QWidget>(preview, "blankPanel")->pos(), QPoint(0, 0));
    QTest::mouseClick(find<QPushButton>(preview, "hideBlankPanel"), Qt::LeftButton);
    QVERIFY(!find<QWidget>(preview, "blankPanel")->isVisible());
    // A placeholder in slot 3 and back.
    find<QCheckBox>(preview, "placeholder3")->setChecked(true);
    // Checking placeholder3 marks picture slot 3 as a placeholder, and unchecking it leaves the
    // slot not shown, so each toggle writes through to the scene at once.
    QVERIFY(preview.scene()->pictures[3].placeholder);
    find<QCheckBox>(preview, "placeholder3")->setChecked(false);
    QVERIFY(!preview.scene()->pictures[3].shown);
}

void WorksheetPreviewTest::toRecordAsksForATitleOnlyWhenItIsEmpty()
{
    Fixture f;
    WorksheetPreview preview(&f.roster);
    preview.showWorksheet(f.path(QStringLiteral("12345-0007火山.txt")));
    MessageCapture boxes;
    QTest::mouseClick(find<QPushButton>(preview, "toRecord"), Qt::LeftButton);
    // QVERIFY2 prints every captured message if a box appears, because a title is present at this
    // point.
    QVERIFY2(boxes.messages().empty(), qPrintable(boxes.all()));
    find<QLineEdit>(preview, "titleBox")->clear();
    QTest::mouseClick(find<QPushButton>(preview, "toRecord"), Qt::LeftButton);
    QCOMPARE(boxes.messages().size(), size_t(1));
    QCOMPARE(boxes.messages()[0].text, QStringLiteral("タイトルを入力しなさい"));
    QCOMPARE(boxes.messages()[0].title, QStringLiteral("kk"));
    // fixWorksheet raises no message of its own; the count stays at the one box caused by the
    // empty title.
    QTest::mouseClick(find<QPushButton>(preview, "fixWorksheet"), Qt::LeftButton);
    QCOMPARE(boxes.messages().size(), size_t(1));
}

void WorksheetPreviewTest::redrawingPutsTheLineAtTheMovedLabelsCentreAndUncheckedLinesAreHidden()
{
    Fixture f;
    WorksheetPreview preview(&f.roster);
    preview.resize(1000, 700);
    preview.show();
    preview.showWorksheet(f.path(QStringLiteral("12345-0007火山.txt")));
    // A reference into the scene, so the later reads see the redraw's changes in place rather than
    // a copy.
    const PreviewLine& line = preview.scene()->lines2[1];
    // The end point is label 2's position plus 600 across and 180 down, the spot the test treats
    // as that label's centre; the label record puts label 2 at 6000, 3000.
    QCOMPARE(QPoint(line.at.x2, line.at.y2), QPoint(6600, 3180));
    QCOMPARE(line.width, 2);
    QCOMPARE(line.paletteNumber, 4);

    // Label 2 dragged 1000 twips to the right on the diagram.
    auto* view = find<PreviewDiagramView>(preview, "previewDiagram");
    // The diagram page is taken as 15360 twips wide. With a 768-pixel page, for example, s is
    // 0.05, so the press lands at (330, 159) from the page corner and the drag covers 50 pixels.
    const QRectF page = view->pageRect();
    const double s = page.width() / 15360;
    const QPoint from = (page.topLeft() + QPointF(6600 * s, 3180 * s)).toPoint();
    const QPoint to = from + QPoint(int(1000 * s), 0);
    // The press falls on the label's centre, so the drag moves label 2 and not the background.
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    const int moved = preview.scene()->labels[2].rect.x();
    // Turning twips into pixels and back loses precision: int() truncates the drag and each pixel
    // spans 1/s twips. The tolerance of 40 covers that, so the new x only has to be close to 6000
    // + 1000.
    QVERIFY2(std::abs(moved - 7000) < 40, qPrintable(QString::number(moved)));
    // Moving a label leaves its lines where they were; only redrawLines recomputes them.
    QCOMPARE(line.at.x2, 6600); // not before the redraw
    QTest::mouseClick(find<QPushButton>(preview, "redrawLines"), Qt::LeftButton);
    // After the redraw the end follows the label's new left edge with the same 600 offset.
    QCOMPARE(line.at.x2, moved + 600);

    auto* checks = find<QListWidget>(preview, "lineChecks");
    QCOMPARE(checks->count(), 1);
    QCOMPARE(checks->item(0)->checkState(), Qt::Checked);
    checks->item(0)->setCheckState(Qt::Unchecked);
    // An unchecked line is dropped from the diagram that is drawn, even though the line itself
    // stays in lines2.
    QVERIFY(preview.scene()->diagram().lines.isEmpty());
}

void WorksheetPreviewTest::aWorksheetBeyondTheLimitsIsToldAndLeavesThePreviewEmpty()
{
    Fixture f;
    // The second record names label 41; loading should stop there and name the file, the record
    // position and the number.
    f.write(QStringLiteral("12345-0007多すぎ.txt"), test::titleRecord(QStringLiteral("多すぎ")) + test::labelRecord(41, QStringLiteral("語")));
    WorksheetPreview preview(&f.roster);
    // A valid worksheet is loaded first, so the checks below show that a failed load also clears
    // what was shown before.
    preview.showWorksheet(f.path(QStringLiteral("12345-0007火山.txt")));
    MessageCapture boxes;
    QVERIFY(!preview.showWorksheet(f.path(QStringLiteral("12345-0007多すぎ.txt"))));
    QCOMPARE(boxes.messages().size(), size_t(1));
    const QString text = boxes.messages()[0].text;
    QVERIFY2(text.contains(QStringLiteral("12345-0007多すぎ.txt")) && text.contains(QStringLiteral("2番目のレコード"))
                 && text.contains(QStringLiteral("41")),
             qPrintable(text));
    QVERIFY(!preview.scene());
    QVERIFY(find<QLineEdit>(preview, "titleBox")->text().isEmpty());
    // Printing then has nothing to print, and says so.
    DialogCapture dialogs;
    // With no scene, printing shows one more message box and never opens a file dialog.
    QTest::mouseClick(find<QPushButton>(preview, "printWindow"), Qt::LeftButton);
    QCOMPARE(boxes.messages().size(), size_t(2));
    QVERIFY(dialogs.captions.isEmpty());
}

void WorksheetPreviewTest::printingOnOnePageAndOnTwoPages()
{
    Fixture f;
    WorksheetPreview preview(&f.roster);
    preview.resize(1000, 700);
    preview.show();
    preview.showWorksheet(f.path(QStringLiteral("12345-0007火山.txt")));
    QTest::mouseClick(find<QPushButton>(preview, "toPrint"), Qt::LeftButton);
    PrintPanel* panel = preview.printPanel();
    QVERIFY(panel->isVisible());
    QTest::mouseClick(find<QPushButton>(panel, "showSheets"), Qt::LeftButton);

    // The title as the teacher corrected it in the title box.
    auto* title = find<QLineEdit>(preview, "titleBox");
    // Typing "2" at the end of the title box checks that the print uses the edited title, not the
    // one stored in the file.
    title->setFocus();
    title->end(false);
    QTest::keyClicks(title, "2");
    DialogCapture dialogs;
    MessageCapture boxes;
    // The capture hands out these names one per print, in order: the one-sheet print gets one.pdf
    // and the two-sheet print gets two.pdf.
    dialogs.fileNames = {f.pdf("one.pdf"), f.pdf("two.pdf")};
    QTest::mouseClick(find<QPushButton>(panel, "printSheets"), Qt::LeftButton);
    // Only one print has run so far, so exactly one dialog caption, the no-printer one, is
    // expected.
    QCOMPARE(dialogs.captions, QStringList{noPrinterCaption()});
    // On the single landscape page the title appears twice.
    QCOMPARE(test::pdfText(f.pdf("one.pdf")).count(QStringLiteral("火山のしくみ2")), 2);
    QCOMPARE(test::pdfPageCount(f.pdf("one.pdf")), 1);
    const QSizeF one = test::pdfPageSize(f.pdf("one.pdf"), 1);
    QVERIFY(one.width() > one.height());
    QCOMPARE(test::pdfText(f.pdf("one.pdf")).count(QStringLiteral("溶岩")), 1);

    find<QRadioButton>(panel, "twoSheets")->setChecked(true);
    QTest::mouseClick(find<QPushButton>(panel, "printSheets"), Qt::LeftButton);
    QCOMPARE(test::pdfPageCount(f.pdf("two.pdf")), 2);
    const QSizeF first = test::pdfPageSize(f.pdf("two.pdf"), 1);
    QVERIFY(first.width() < first.height());
    // In the two-page layout 溶岩 prints only on the second page.
    QVERIFY(!test::pdfText(f.pdf("two.pdf"), 1).contains(QStringLiteral("溶岩")));
    QVERIFY(test::pdfText(f.pdf("two.pdf"), 2).contains(QStringLiteral("溶岩")));
    // The label whose text starts with ＊ never prints, in any layout.
    QVERIFY(!test::pdfText(f.pdf("two.pdf")).contains(QStringLiteral("火山灰")));

    QTest::mouseClick(find<QPushButton>(panel, "closePrintPanel"), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
}

void WorksheetPreviewTest::pressingPrintTwiceGivesTheSameSheets()
{
    Fixture f;
    WorksheetPreview preview(&f.roster);
    preview.showWorksheet(f.path(QStringLiteral("12345-0007火山.txt")));
    PrintPanel* panel = preview.printPanel();
    find<QRadioButton>(panel, "twoSheets")->setChecked(true);
    DialogCapture dialogs;
    MessageCapture boxes;
    dialogs.fileNames = {f.pdf("a.pdf"), f.pdf("b.pdf")};
    QTest::mouseClick(find<QPushButton>(panel, "printSheets"), Qt::LeftButton);
    // The same factor after the second press shows that pressing print again does not scale the
    // sheets a second time.
    QCOMPARE(panel->lastPrint().sizeFactor, 0.4 * 2.1);
    QTest::mouseClick(find<QPushButton>(panel, "printSheets"), Qt::LeftButton);
    QCOMPARE(panel->lastPrint().sizeFactor, 0.4 * 2.1);
    // The pages themselves are alike, as pictures.
    for (const char* name : {"a", "b"})
        test::runPoppler(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("20"),
                                                      f.pdf(QString::fromLatin1(name) + QStringLiteral(".pdf")),
                                                      f.pdf(QString::fromLatin1(name))});
    for (const char* page : {"-1.png", "-2.png"}) {
        QFile a(f.pdf(QStringLiteral("a") + QLatin1String(page))), b(f.pdf(QStringLiteral("b") + QLatin1String(page)));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY2(a.readAll() == b.readAll(), page);
    }
}

void WorksheetPreviewTest::theWindowIsPrintedAsAnswerAndQuestionPagesInTheirCopies()
{
    Fixture f;
    WorksheetPreview preview(&f.roster);
    preview.showWorksheet(f.path(QStringLiteral("12345-0007火山.txt")));
    // With two answer copies and the default of one question copy, the window print has three
    // pages.
    find<QSpinBox>(preview, "answerCopies")->setValue(2);
    QCOMPARE(find<QSpinBox>(preview, "questionCopies")->value(), 1);
    find<QCheckBox>(preview, "eraseLines")->setChecked(true);
    DialogCapture dialogs;
    MessageCapture boxes;
    dialogs.fileNames = {f.pdf("window.pdf")};
    QTest::mouseClick(find<QPushButton>(preview, "printWindow"), Qt::LeftButton);
    QCOMPARE(test::pdfPageCount(f.pdf("window.pdf")), 3);
    // Page 2 is still an answer copy and keeps 溶岩; page 3 is the question copy, where 溶岩 is gone
    // but マグマ remains.
    QVERIFY(test::pdfText(f.pdf("window.pdf"), 2).contains(QStringLiteral("溶岩")));
    QVERIFY(!test::pdfText(f.pdf("window.pdf"), 3).contains(QStringLiteral("溶岩")));
    QVERIFY(test::pdfText(f.pdf("window.pdf"), 3).contains(QStringLiteral("マグマ")));
}

void WorksheetPreviewTest::aCancelledPrintWritesNothing()
{
    Fixture f;
    WorksheetPreview preview(&f.roster);
    preview.showWorksheet(f.path(QStringLiteral("12345-0007火山.txt")));
    // An empty list of file names makes each save dialog behave as if cancelled.
    DialogCapture dialogs;   // no file name: the teacher cancels
    MessageCapture boxes;
    QTest::mouseClick(find<QPushButton>(preview.printPanel(), "printSheets"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(preview, "printWindow"), Qt::LeftButton);
    // Both prints opened their dialog, yet neither showed a message nor wrote a file.
    QCOMPARE(dialogs.captions.size(), 2);
    QVERIFY(boxes.messages().empty());
    QVERIFY(QDir(f.out.path()).isEmpty());
}

void WorksheetPreviewTest::uncheckingALineRepaintsTheDiagramAtOnce()
{
    Fixture f;
    WorksheetPreview preview(&f.roster);
    preview.resize(1000, 700);
    preview.show();
    // Paint events only arrive once the window is exposed; processEvents then clears the paints
    // caused by loading, so the counter sees only the repaint from unchecking.
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.showWorksheet(f.path(QStringLiteral("12345-0007火山.txt")));
    QCoreApplication::processEvents();
    auto* view = find<PreviewDiagramView>(preview, "previewDiagram");
    PaintCounter counter;
    view->installEventFilter(&counter);
    find<QListWidget>(preview, "lineChecks")->item(0)->setCheckState(Qt::Unchecked);
    // QTRY_VERIFY keeps processing events and retries until a paint arrives or its timeout runs
    // out.
    QTRY_VERIFY(counter.paints > 0);
    QVERIFY(preview.scene()->diagram().lines.isEmpty());
}

void WorksheetPreviewTest::withoutAPrinterThePanelsSayWhyAndTheMessageSaysWhere()
{
    Fixture f;
    // Unlike the other tests, both captures are set up before the preview is built.
    DialogCapture dialogs;
    MessageCapture boxes;
    WorksheetPreview preview(&f.roster);
    preview.resize(1280, 800);
    preview.show();
    preview.showWorksheet(f.path(QStringLiteral("12345-0007火山.txt")));
    QTest::mouseClick(find<QPushButton>(preview, "toPrint"), Qt::LeftButton);
    auto* note = find<QLabel>(preview.printPanel(), "printTargetNote");
    QVERIFY(note->isVisible());
    QVERIFY2(note->text().contains(QStringLiteral("プリンターがありません")) && note->text().contains(QStringLiteral("PDF")),
             qPrintable(note->text()));
    // The window's own print note also mentions PDF, not only the print panel's note.
    QVERIFY(find<QLabel>(preview, "windowPrintNote")->text().contains(QStringLiteral("PDF")));

    dialogs.fileNames = {f.pdf("sheets.pdf"), f.pdf("window.pdf")};
    QTest::mouseClick(find<QPushButton>(preview.printPanel(), "printSheets"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(preview, "printWindow"), Qt::LeftButton);
    QCOMPARE(boxes.messages().size(), size_t(2));
    for (size_t i = 0; i < 2; ++i) {
        QCOMPARE(boxes.messages()[i].icon, MessageIcon::Information);
        QVERIFY2(boxes.messages()[i].text.contains(QStringLiteral("PDFファイルに保存しました")), qPrintable(boxes.all()));
    }
    // Messages come in print order, and each names the file it saved.
    QVERIFY(boxes.messages()[0].text.contains(f.pdf("sheets.pdf")));
    QVERIFY(boxes.messages()[1].text.contains(f.pdf("window.pdf")));
}

void WorksheetPreviewTest::aPrinterThatRefusesTheJobIsTold()
{
    Fixture f;
    WorksheetPreview preview(&f.roster);
    preview.showWorksheet(f.path(QStringLiteral("12345-0007火山.txt")));
    DialogCapture dialogs;
    // The dialog accepts without changing the printer, and the capture's failure text is what the
    // print then reports; each of the two prints must give a warning that quotes it.
    dialogs.printDialog = [](QPrinter&, const PrintDialogSetup&) { return true; };
    dialogs.failure = QStringLiteral("プリンター「教室」は今、印刷を受け付けていません。");
    MessageCapture boxes;
    QTest::mouseClick(find<QPushButton>(preview.printPanel(), "printSheets"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(preview, "printWindow"), Qt::LeftButton);
    QCOMPARE(boxes.messages().size(), size_t(2));
    for (const MessageRequest& m : boxes.messages()) {
        QCOMPARE(m.icon, MessageIcon::Warning);
        QVERIFY2(m.text.contains(QStringLiteral("印刷できませんでした")) && m.text.contains(dialogs.failure), qPrintable(m.text));
    }
}

void WorksheetPreviewTest::theSheetsStayA4OnAPrinterWhosePaperIsLetter()
{
    Fixture f;
    WorksheetPreview preview(&f.roster);
    preview.showWorksheet(f.path(QStringLiteral("12345-0007火山.txt")));
    DialogCapture dialogs;
    MessageCapture boxes;
    // The dialog takes the printer's default paper, as a queue set to Letter does; the file
    // stands for the printer.
    QString file;
    // The lambda captures file by reference, so each pass of the loop, and the window print after
    // it, writes to the path set just before the click.
    dialogs.printDialog = [&](QPrinter& printer, const PrintDialogSetup&) {
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    for (const char* layout : {"oneSheet", "twoSheets"}) {
        file = f.pdf(QLatin1String(layout) + QStringLiteral(".pdf"));
        find<QRadioButton>(preview.printPanel(), layout)->setChecked(true);
        QTest::mouseClick(find<QPushButton>(preview.printPanel(), "printSheets"), Qt::LeftButton);
        const QSizeF page = test::pdfPageSize(file, 1);
        // A4 is 595 by 842 points; either orientation passes, within one point, even though the
        // dialog set Letter.
        QVERIFY2(std::abs(std::max(page.width(), page.height()) - 842) < 1
                     && std::abs(std::min(page.width(), page.height()) - 595) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
    }
    file = f.pdf("window.pdf");
    QTest::mouseClick(find<QPushButton>(preview, "printWindow"), Qt::LeftButton);
    // The window print is required to be A4 in landscape, exactly.
    QCOMPARE(test::pdfPageSize(file, 1).toSize(), QSize(842, 595));
}

void WorksheetPreviewTest::theReducedPreviewShowsEverySentenceThatPrints()
{
    Fixture f;
    // The eight-sentence sheet fits one spread; the twenty-sentence sheet needs several, as
    // spreadCount() > 1 below confirms.
    f.write(QStringLiteral("12345-0007八つの文.txt"), test::sentenceSheet(8, 22));
    f.write(QStringLiteral("12345-0007二十の文.txt"), test::sentenceSheet(20, 150));
    WorksheetPreview preview(&f.roster);
    preview.resize(1280, 800);
    preview.show();
    preview.showWorksheet(f.path(QStringLiteral("12345-0007八つの文.txt")));
    QTest::mouseClick(find<QPushButton>(preview, "toPrint"), Qt::LeftButton);
    PrintPanel* panel = preview.printPanel();
    auto* view = find<SheetPairView>(panel, "sheetPreview");
    const QStringList shown = drawnTexts(view);
    for (int n = 1; n <= 8; ++n)
        QVERIFY2(shown.count(QStringLiteral("〔%1〕").arg(n)) == 2, qPrintable(shown.join(u' ')));
    // With only one spread, the next-spread button stays hidden.
    QVERIFY(!find<QPushButton>(panel, "nextSpread")->isVisible());

    // More than one page holds: the preview pages through what prints, and says so.
    preview.showWorksheet(f.path(QStringLiteral("12345-0007二十の文.txt")));
    QVERIFY(view->spreadCount() > 1);
    auto* next = find<QPushButton>(panel, "nextSpread");
    QVERIFY(next->isVisible());
    QVERIFY(find<QLabel>(panel, "spreadLine")->text().contains(QStringLiteral("続き")));
    QStringList all;
    // spread() must match the loop index, which shows that each click on next moves exactly one
    // spread forward; the texts drawn on every spread together must hold each marker twice.
    for (int spread = 0; spread < view->spreadCount(); ++spread) {
        QCOMPARE(view->spread(), spread);
        all += drawnTexts(view);
        QTest::mouseClick(next, Qt::LeftButton);
    }
    for (int n = 1; n <= 20; ++n)
        QVERIFY2(all.count(QStringLiteral("〔%1〕").arg(n)) == 2, qPrintable(QString::number(n)));
}

// QTEST_MAIN supplies main() and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(WorksheetPreviewTest)
#include "worksheetpreview_test.moc"
