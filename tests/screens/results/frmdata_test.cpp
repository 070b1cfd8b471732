// The results data screen offscreen: the list and its count, the edit panel on a double click,
// the scroll bar and the time box, a change and a deletion written through the safe path and
// listed with what other PCs did meanwhile, a change to a record that another PC changed
// refused, an empty file, the CSV file and the printout of the notes panel.
#include "classroom.h"
#include "pdftext.h"
#include "widgets.h"

#include "results/recordedit.h"
#include "screens/kit/messages.h"
#include "screens/kit/printtarget.h"
#include "screens/results/FrmData.h"
#include "screens/results/FrmData_list.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextEdit>
#include <QTest>

using namespace kz;
using namespace kz::test;

namespace {

// The teacher's data screen on content 1 with five records of this school: 山田, 佐藤, 鈴木,
// 山田 and one of a student the roster does not know (99), at 09:00, 09:01, … in 60, 61, … s;
// the sixth record is of level 0.
struct DataScreen {
    Classroom room;
    FrmData screen{room.session};
    QListView* list = nullptr;

    explicit DataScreen(bool withRecords = true)
    {
        room.session.config.common.orgText = QStringLiteral("12345みどり塾");
        if (withRecords) {
            const QDate today = kWednesday.date();
            const int students[] = {1, 2, 3, 1, 99};
            for (int i = 0; i < 5; ++i)
                room.records.push_back(ResultRecord::make(QDateTime(today, QTime(9, i)), students[i], 1, 60 + i,
                                                          QStringLiteral("12345")));
            room.records.push_back(ResultRecord::make(QDateTime(today, QTime(9, 5)), 2, 0, 70, QStringLiteral("12345")));
            writeResults(room.tree, QStringLiteral("成績累積データ1.dat"), room.records);
        }
        room.choose(4, true);
        screen.show();
        screen.activate();
        list = find<QListView>(screen, QStringLiteral("recordList"));
    }
    QString row(int r) const { return screen.model().data(screen.model().index(r), Qt::DisplayRole).toString(); }
    void doubleClickRow(int r)
    {
        const QPoint at = list->visualRect(screen.model().index(r)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    std::vector<NumberedRecord> records() const { return room.session.resultsFile().readAll(); }
    // The count and the rows are those of a screen opened afresh on the file.
    void sameAsAFreshScreen(const QString& count)
    {
        QCOMPARE(text(QStringLiteral("recordCount")), count);
        FrmData fresh{room.session};
        fresh.activate();
        QCOMPARE(screen.model().rowCount(), fresh.model().rowCount());
        for (int r = 0; r < fresh.model().rowCount(); ++r)
            QCOMPARE(row(r), fresh.model().data(fresh.model().index(r), Qt::DisplayRole).toString());
    }
    QString text(const QString& name) const { return find<QLabel>(screen, name)->text(); }
};

class DataScreenTest : public QObject {
    Q_OBJECT
private slots:
    void listsEveryRecordButLevelZeroUnderTheCount();
    void aDoubleClickOpensTheRecordAndASingleClickClosesIt();
    void theScrollBarsValueIsSavedKeepingTheRestOfTheRecord();
    void deletingAsksFirstAndSelectsTheRecordThatFollowed();
    void aRecordChangedOnAnotherPcIsRefusedAndTheListRebuilt();
    void openedAgainItListsWhatOtherPcsAppendedAndCorrected();
    void aChangeOrADeletionListsWhatOtherPcsDidMeanwhile();
    void aStudentOutsideTheRosterCanBeCorrected();
    void aMissingFileShowsAnEmptyListThatSaysSo();
    void exportsTheRecordsAndPrintsTheNotes();
};

void DataScreenTest::listsEveryRecordButLevelZeroUnderTheCount()
{
    DataScreen d;
    QCOMPARE(d.text(QStringLiteral("recordCount")), QStringLiteral("総レコード数:6"));
    QCOMPARE(d.screen.model().rowCount(), 5);
    QCOMPARE(d.row(1), QStringLiteral("   2 2026/12/09　  9:01:00ﾚﾍﾞﾙ1　   61秒 　   2 佐藤　　　　 中２++12345みどり塾"));
    QVERIFY(!find<QLabel>(d.screen, QStringLiteral("emptyLine"))->isVisible());
    QVERIFY(!find<QPushButton>(d.screen, QStringLiteral("idleButton1"))->isEnabled());
    QVERIFY(find<QPushButton>(d.screen, QStringLiteral("exportButton"))->isEnabled());
}

void DataScreenTest::aDoubleClickOpensTheRecordAndASingleClickClosesIt()
{
    DataScreen d;
    d.doubleClickRow(1);
    QVERIFY(d.screen.editing());
    QCOMPARE(d.screen.editedRecord(), qint64(2));
    QCOMPARE(d.text(QStringLiteral("recordLabel")), QStringLiteral("レコード 2"));
    QCOMPARE(d.text(QStringLiteral("levelLabel")), QStringLiteral("ﾚﾍﾞﾙ1"));
    QCOMPARE(d.text(QStringLiteral("gradeLabel")), QStringLiteral("中２"));
    auto* selector = find<QComboBox>(d.screen, QStringLiteral("studentSelector"));
    QCOMPARE(selector->currentText(), QStringLiteral("2 /  佐藤"));
    QCOMPARE(find<QLineEdit>(d.screen, QStringLiteral("timeBox"))->text(), QStringLiteral("61"));
    // Choosing another student shows that student's grade.
    selector->setCurrentIndex(2);
    QCOMPARE(d.text(QStringLiteral("gradeLabel")), QStringLiteral("小５"));

    QTest::mouseClick(d.list->viewport(), Qt::LeftButton, {}, d.list->visualRect(d.screen.model().index(3)).center());
    QVERIFY(!d.screen.editing());
    QVERIFY(!find<QWidget>(d.screen, QStringLiteral("editPanel"))->isVisible());
    // The keyboard opens the selected row too.
    QTest::keyClick(d.list, Qt::Key_Return);
    QCOMPARE(d.screen.editedRecord(), qint64(4));
}

void DataScreenTest::theScrollBarsValueIsSavedKeepingTheRestOfTheRecord()
{
    DataScreen d;
    const ResultRecord before = d.records()[2].record;
    d.screen.openRow(2);
    find<QScrollBar>(d.screen, QStringLiteral("timeScrollBar"))->setValue(95);
    auto* box = find<QLineEdit>(d.screen, QStringLiteral("timeBox"));
    QCOMPARE(box->text(), QStringLiteral("95"));
    QVERIFY(d.screen.saveChange());
    ResultRecord after = d.records()[2].record;
    QCOMPARE(after.resultTime, 95);
    after.resultTime = before.resultTime;
    QVERIFY(after == before); // date, time of day, level, student and school code kept
    QCOMPARE(d.screen.selectedRow(), 2);
    QVERIFY(d.row(2).contains(QStringLiteral("   95秒")));

    // Typing moves the bar.
    QTest::keyClicks(box, QStringLiteral("0"));
    QCOMPARE(find<QScrollBar>(d.screen, QStringLiteral("timeScrollBar"))->value(), 950);
    // A number the record cannot hold, and a box left empty, are refused with a message.
    MessageCapture boxes;
    for (const QString& refused : {QStringLiteral("123456"), QString()}) {
        box->setText(refused);
        QVERIFY(!d.screen.saveChange());
    }
    QCOMPARE(boxes.messages().size(), size_t(2));
    QCOMPARE(d.records()[2].record.resultTime, 95);
}

void DataScreenTest::deletingAsksFirstAndSelectsTheRecordThatFollowed()
{
    DataScreen d;
    MessageCapture boxes;
    boxes.answers = {false, true, true};
    d.screen.openRow(1);
    QVERIFY(!d.screen.deleteRecord());
    QCOMPARE(boxes.messages().front().text, QStringLiteral("本当に消去しますか"));
    QCOMPARE(d.records().size(), size_t(6));

    QVERIFY(d.screen.deleteRecord());
    QCOMPARE(d.records().size(), size_t(5));
    QCOMPARE(d.text(QStringLiteral("recordCount")), QStringLiteral("総レコード数:5"));
    QCOMPARE(d.screen.selectedRow(), 1);
    QVERIFY(d.row(1).contains(QStringLiteral("鈴木"))); // the former record 3
    QVERIFY(!d.screen.editing());

    d.screen.openRow(3); // the last listed record
    QVERIFY(d.screen.deleteRecord());
    QCOMPARE(d.screen.selectedRow(), d.screen.model().rowCount() - 1);
    QCOMPARE(RecordEditor(d.room.session.store(), d.room.session.resultsFile().path()).auditLog().size(), size_t(2));
}

void DataScreenTest::aRecordChangedOnAnotherPcIsRefusedAndTheListRebuilt()
{
    DataScreen d;
    d.screen.openRow(2);
    // Another PC deletes the first record meanwhile.
    RecordEditor otherPc(d.room.session.store(), d.room.session.resultsFile().path());
    otherPc.remove(1, d.records()[0].record, {QStringLiteral("pc2"), kWednesday, QStringLiteral("sensei2")});
    MessageCapture boxes;
    find<QScrollBar>(d.screen, QStringLiteral("timeScrollBar"))->setValue(30);
    QVERIFY(!d.screen.saveChange());
    QCOMPARE(boxes.messages().size(), size_t(1));
    QVERIFY(boxes.all().contains(QStringLiteral("ほかのパソコンで成績データが変わったため、変更しませんでした")));
    QCOMPARE(d.text(QStringLiteral("recordCount")), QStringLiteral("総レコード数:5"));
    QVERIFY(!d.screen.editing());
    for (const NumberedRecord& n : d.records())
        QVERIFY(n.record.resultTime != 30);
}

void DataScreenTest::openedAgainItListsWhatOtherPcsAppendedAndCorrected()
{
    DataScreen d;
    const ResultsFile file = d.room.session.resultsFile();
    // Nothing appended: no row current or selected, as after a new read, and the roster's names
    // as they are now.
    d.screen.openRow(2);
    d.room.session.roster.names[1] = QStringLiteral("山田　花子          ");
    d.screen.activate();
    QCOMPARE(d.screen.selectedRow(), -1);
    QVERIFY(!d.list->currentIndex().isValid());
    QVERIFY(d.row(0).contains(QStringLiteral("山田　花子")));
    d.sameAsAFreshScreen(QStringLiteral("総レコード数:6"));

    file.appendRecord(2, 1, 77, kWednesday, QStringLiteral("12345"));
    file.appendRecord(3, 0, 78, kWednesday, QStringLiteral("12345"));
    d.screen.activate();
    d.sameAsAFreshScreen(QStringLiteral("総レコード数:8"));
    QVERIFY(d.row(5).contains(QStringLiteral("77")));

    // Another PC corrects a record listed already (the file keeps its length) and appends one.
    RecordEditor otherPc(d.room.session.store(), file.path());
    const QString before = d.row(0);
    ResultRecord corrected = d.records()[0].record;
    corrected.resultTime = 33;
    otherPc.change(1, d.records()[0].record, corrected, {QStringLiteral("pc2"), kWednesday, QStringLiteral("sensei2")});
    file.appendRecord(1, 1, 79, kWednesday, QStringLiteral("12345"));
    d.screen.activate();
    d.sameAsAFreshScreen(QStringLiteral("総レコード数:9"));
    QVERIFY(d.row(0) != before);
}

void DataScreenTest::aChangeOrADeletionListsWhatOtherPcsDidMeanwhile()
{
    DataScreen d;
    const ResultsFile file = d.room.session.resultsFile();
    MessageCapture boxes; // every confirmation answered OK
    // Another PC appends while the record is open: the deletion lists that record too.
    d.screen.openRow(1);
    file.appendRecord(2, 1, 77, kWednesday, QStringLiteral("12345"));
    QVERIFY(d.screen.deleteRecord());
    d.sameAsAFreshScreen(QStringLiteral("総レコード数:6"));
    QCOMPARE(d.screen.selectedRow(), 1);
    QVERIFY(d.row(4).contains(QStringLiteral("   77秒")));

    // A change of another record by another PC meanwhile: the list is read again.
    d.screen.openRow(2);
    ResultRecord corrected = d.records()[0].record;
    corrected.resultTime = 33;
    RecordEditor(d.room.session.store(), file.path())
        .change(1, d.records()[0].record, corrected, {QStringLiteral("pc2"), kWednesday, QStringLiteral("sensei2")});
    find<QLineEdit>(d.screen, QStringLiteral("timeBox"))->setText(QStringLiteral("44"));
    QVERIFY(d.screen.saveChange());
    d.sameAsAFreshScreen(QStringLiteral("総レコード数:6"));
    QVERIFY(d.row(0).contains(QStringLiteral("   33秒")));
    QCOMPARE(d.screen.selectedRow(), 2);
    QVERIFY(d.row(2).contains(QStringLiteral("   44秒")));

    // Nobody else: the change shows at once, and a later append still follows.
    d.screen.openRow(0);
    find<QLineEdit>(d.screen, QStringLiteral("timeBox"))->setText(QStringLiteral("55"));
    QVERIFY(d.screen.saveChange());
    QVERIFY(d.row(0).contains(QStringLiteral("   55秒")));
    file.appendRecord(3, 1, 88, kWednesday, QStringLiteral("12345"));
    d.screen.activate();
    d.sameAsAFreshScreen(QStringLiteral("総レコード数:7"));
    QCOMPARE(boxes.messages().size(), size_t(1)); // the one confirmation, nothing else said
}

void DataScreenTest::aStudentOutsideTheRosterCanBeCorrected()
{
    DataScreen d;
    QVERIFY(d.row(4).contains(QStringLiteral("  99 ？　　　　　 ++")));
    d.screen.openRow(4);
    auto* selector = find<QComboBox>(d.screen, QStringLiteral("studentSelector"));
    QCOMPARE(selector->currentText(), QStringLiteral("99 /  ？"));
    selector->setCurrentIndex(selector->findText(QStringLiteral("3 /  鈴木")));
    QVERIFY(d.screen.saveChange());
    QCOMPARE(d.records()[4].record.studentNumber, qint16(3));
    QCOMPARE(selector->findText(QStringLiteral("99 /  ？")), -1); // its row went with it
}

void DataScreenTest::aMissingFileShowsAnEmptyListThatSaysSo()
{
    DataScreen d(false);
    QCOMPARE(d.text(QStringLiteral("recordCount")), QStringLiteral("総レコード数:0"));
    QCOMPARE(d.screen.model().rowCount(), 0);
    QVERIFY(find<QLabel>(d.screen, QStringLiteral("emptyLine"))->isVisible());
    d.doubleClickRow(0);
    QVERIFY(!d.screen.editing());
    QVERIFY(!QFile::exists(d.room.session.resultsFile().path())); // looking creates nothing
}

void DataScreenTest::exportsTheRecordsAndPrintsTheNotes()
{
    DataScreen d;
    DialogCapture dialogs;
    MessageCapture boxes;
    const QString csv = d.room.tree.path(QStringLiteral("書き出し"));
    const QString pdf = d.room.tree.path(QStringLiteral("メモ.pdf"));
    dialogs.fileNames = {csv, pdf};
    QVERIFY(d.screen.exportCsv());
    QFile out(csv + QStringLiteral(".csv"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes);
    QCOMPARE(text.count(QStringLiteral("\r\n")), 6);
    QVERIFY(text.contains(QStringLiteral(",佐藤,中２,")));

    auto* notes = find<QTextEdit>(d.screen, QStringLiteral("textPanel"));
    notes->setPlainText(QStringLiteral("佐藤さんの記録を確かめること\n鈴木さんは時間切れ"));
    QVERIFY(d.screen.printPanel());
    QFile printed(pdf);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.read(4) == "%PDF");
    QCOMPARE(dialogs.captions.back(), noPrinterCaption());
    // The job has a name (the print queue shows it), and the teacher is told where the file went.
    QVERIFY(test::runPoppler(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("成績データのメモ")));
    QVERIFY2(boxes.messages().back().text.contains(pdf), qPrintable(boxes.all()));
    QVERIFY(!d.screen.printPanel()); // no file chosen: cancelled, nothing printed

    // With text selected, only the selection is printed.
    QTextCursor cursor = notes->textCursor();
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::Down);
    cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    notes->setTextCursor(cursor);
    const QString part = d.room.tree.path(QStringLiteral("選択.pdf"));
    dialogs.fileNames = {part};
    QVERIFY(d.screen.printPanel());
    QProcess words;
    words.start(QStringLiteral("pdftotext"), {part, QStringLiteral("-")});
    if (!words.waitForFinished(10000) || words.exitCode() != 0)
        QSKIP("pdftotext is not installed");
    const QString printedText = QString::fromUtf8(words.readAllStandardOutput());
    QVERIFY2(printedText.contains(QStringLiteral("鈴木さんは時間切れ")), qPrintable(printedText));
    QVERIFY2(!printedText.contains(QStringLiteral("佐藤さん")), qPrintable(printedText));

    // A printer whose queue refuses the job: the teacher is told.
    dialogs.printDialog = [](QPrinter&, const PrintDialogSetup&) { return true; };
    dialogs.failure = QStringLiteral("プリンター「教室」は今、印刷を受け付けていません。");
    boxes.clear();
    QVERIFY(!d.screen.printPanel());
    QCOMPARE(boxes.messages().size(), size_t(1));
    QCOMPARE(boxes.messages()[0].icon, MessageIcon::Warning);
    QVERIFY2(boxes.messages()[0].text.contains(dialogs.failure), qPrintable(boxes.all()));
}

} // namespace

QTEST_MAIN(DataScreenTest)
#include "frmdata_test.moc"
