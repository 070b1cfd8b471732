// The finish screen offscreen: a results file in a temporary tree, an attempt recorded as the
// drill records it, then the screen's lines, sounds, half-second timer and buttons.
#include "datafiles.h"
#include "finishfixture.h"
#include "widgets.h"

#include "fieldfile/sharedfile.h"
#include "screens/kit/session.h"
#include "platform/clock.h"
#include "platform/filelock.h"
#include "results/pending.h"
#include "screens/results/FrmSyuuryou.h"
#include "platform/cueplayer.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <optional>

using namespace kz;
using kz::test::find;

namespace {

constexpr int kStudent = 1;
constexpr int kOther = 2;

// Notes what the screen showed when each sound began.
class WatchingOutput : public SoundOutput {
public:
    // Stays null until a screen exists. Any sound played while the attempt is being recorded
    // therefore notes an empty result line.
    QWidget* screen = nullptr;
    QStringList played;
    QStringList resultLineAtPlay;
    // Keeps only the file name, after the last '/'. It also notes the result line as shown at that
    // moment, or an empty string when it is hidden or absent, and reports every play as a success.
    bool play(const QString& wavPath, QString*) override
    {
        played << wavPath.section(QLatin1Char('/'), -1);
        auto* result = screen ? screen->findChild<QLabel*>(QStringLiteral("resultLine")) : nullptr;
        resultLineAtPlay << (result && result->isVisible() ? result->text() : QString());
        return true;
    }
};

// The fields are set by position in brace lists such as `{earlier, 1, 50, 0, 0, true}`, so their
// order is part of every test. `banCount` goes into levels 1 to 6 alike, and `endReason` is cast
// to EndReason.
struct Case {
    std::vector<test::Earlier> earlier;
    int level = 1;
    int result = 60;
    int endReason = 0;
    int banCount = 0;
    bool readOnlyShare = false; // the results file can be read but not written
    bool fullHome = false;      // and this PC's disk cannot keep the record either
};

// A share that can be read but not written.
class ReadOnlyShare : public RecordStore {
public:
    // Reads go to the real disk, so earlier records and counts come from the test tree.
    Window read(const QString& path, qint64 last) override { return m_disk.read(path, last); }
    // Every exclusive write fails with an error text and never runs the given work, so the results
    // file cannot take the new record.
    Status exclusive(const QString&, const LockedWork&, QString* error) override
    {
        *error = QStringLiteral("Read-only file system");
        return Status::Failed;
    }

private:
    PosixRecordStore m_disk;
};

} // namespace

class FrmSyuuryouTest : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order. The screen, built on `*session`, therefore goes
    // before the session, and the cue player goes before the output it was given.
    test::TestTree tree;
    FixedClock clock{test::kFinishNow};
    test::FixedRandom random{{0.0}};
    WatchingOutput output;
    std::unique_ptr<CuePlayer> cues;
    ReadOnlyShare readOnly;
    std::unique_ptr<Session> session;
    std::unique_ptr<FrmSyuuryou> screen;

    // Hidden labels read as "<hidden>", so data rows can expect a line to be absent by that
    // marker.
    QString shown(const char* name)
    {
        QLabel* l = find<QLabel>(*screen, name);
        return l->isVisible() ? l->text() : QStringLiteral("<hidden>");
    }

    // Writes the earlier attempts, records the new one as the drill does and opens the screen.
    void finish(const Case& c)
    {
        SoundCueList list;
        list.folder = tree.path(QStringLiteral("音フォルダ/"));
        for (int slot : {cue::PersonalBest, cue::NoRecord}) {
            // Cue slots are numbered from 1, hence the `slot - 1` index into the cue array.
            list.cues[size_t(slot - 1)].files = {soundCueName(slot)};
            list.cues[size_t(slot - 1)].defined = true;
        }
        // A fresh output empties `played` for each call, and the cue player is rebuilt around it.
        // This matters in tests that call `finish` twice.
        output = WatchingOutput();
        cues = std::make_unique<CuePlayer>(list, output, random);
        // The read-only share is passed in only when the case asks for it.
        session = std::make_unique<Session>(clock, random, *cues, c.readOnlyShare ? &readOnly : nullptr);
        session->pendingFolder = tree.path(QStringLiteral("pending"));
        session->config.paths.programData = tree.path(QStringLiteral("関連図/"));
        tree.makeFolder(QStringLiteral("関連図"));
        LevelTable levels = test::finishLevelTable();
        // Every level 1 to 6 gets the case's `banCount`.
        for (int l = 1; l <= 6; ++l)
            levels.level(l).setting.banCount = c.banCount;
        Visit& visit = session->visit;
        visit.open(1, QStringLiteral("理科・植物のつくり"), levels);
        visit.confirmStudent({kStudent, QStringLiteral("山田　花子          "), QString()}, 0, false);

        std::vector<ResultRecord> earlier;
        for (const test::Earlier& e : c.earlier)
            earlier.push_back(test::earlierRecord(e));
        // The earlier attempts are in the file before any counting or recording, so the counts and
        // best-time checks see them.
        test::writeResults(tree, QStringLiteral("関連図/成績累積データ1.dat"), earlier);

        const ResultsFile file = session->resultsFile();
        // Counting runs before the level is chosen and the attempt recorded. The since time is 60
        // seconds before the fixed now.
        countAttempts(session->tables, file, visit.levels(), test::kFinishNow.addSecs(-60));
        visit.chooseLevel(c.level, false);
        std::optional<sharedfile::FailingDevice> full;
        // The disk fault is armed only around `recordAttempt` and dropped right after. Only the
        // attempt's saving meets the full disk, not the later reads or the screen.
        if (c.fullHome)
            full.emplace(sharedfile::DeviceFault{0, ENOSPC, false});
        visit.recorded(recordAttempt(session->tables, file, visit.levels(), c.level, kStudent,
                                     c.result, test::kFinishNow, {}));
        full.reset();
        // The visit learns the end reason only after the record is made, and the screen is built
        // after both.
        visit.ended(c.result, EndReason(c.endReason));

        screen = std::make_unique<FrmSyuuryou>(*session);
        // Set before `activate`, so every sound the screen starts notes what the screen shows.
        output.screen = screen.get();
        screen->resize(1024, 768);
        screen->activate();
        screen->show();
    }

    void waitForButtons()
    {
        // The buttons appear only after the half-second timer, so tests wait up to three seconds
        // for the menu button.
        QTRY_VERIFY_WITH_TIMEOUT(find<QPushButton>(*screen, "menuButton")->isVisible(), 3000);
    }

private slots:
    void linesForEachEnd_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("endReason");
        QTest::addColumn<QString>("resultLine");
        QTest::addColumn<QString>("pointsLine");
        QTest::addColumn<QString>("recordLine");
        QTest::addColumn<QStringList>("sounds");
        const QString hidden = QStringLiteral("<hidden>");
        QTest::newRow("a give-up") << 6000 << 2 << QStringLiteral("ギブアップ")
                                   << QStringLiteral("次は最後までがんばろう！") << hidden
                                   << QStringList();
        QTest::newRow("a disqualification")
            << 5000 << 3 << QStringLiteral("！！間違いすぎ　失格！！")
            << QStringLiteral("練習してもう一度がんばろう") << hidden << QStringList();
        QTest::newRow("a time-out") << 99999 << 1 << QStringLiteral("記録なし")
                                    << QStringLiteral("次は最後までがんばろう！") << hidden
                                    << QStringList();
        // Against earlier bests of 100 (this student) and 50 (another student), 40 beats both. The
        // next row's 70 beats only the student's own 100, and 130 beats neither.
        QTest::newRow("a new best of the school")
            << 40 << 0 << QStringLiteral("今の成績：40秒")
            << QStringLiteral("獲得ポイント：19点×1.5→28点")
            << QStringLiteral("！！！最高新記録！！！") << QStringList{QStringLiteral("最高1.wav")};
        QTest::newRow("a new personal best")
            << 70 << 0 << QStringLiteral("今の成績：70秒")
            << QStringLiteral("獲得ポイント：8点×1.5→12点") << QStringLiteral("新記録おめでとう")
            << QStringList{QStringLiteral("自己最高音2.wav")};
        QTest::newRow("no record under the minimum time")
            << 130 << 0 << QStringLiteral("今の成績：130秒")
            << QStringLiteral("獲得ポイント：4点×1.5→6点") << hidden
            << QStringList{QStringLiteral("不合格音1.wav")};
    }

    void linesForEachEnd()
    {
        QFETCH(int, result);
        QFETCH(int, endReason);
        // Both earlier attempts are at level 1, the level played. Only the result and end reason
        // vary between rows.
        finish({{{kStudent, 1, 100, 3}, {kOther, 1, 50, 3}}, 1, result, endReason});
        QFETCH(QString, resultLine);
        QCOMPARE(shown("resultLine"), resultLine);
        QFETCH(QString, pointsLine);
        QFETCH(QString, recordLine);
        QFETCH(QStringList, sounds);
        QCOMPARE(shown("pointsLine"), pointsLine);
        QCOMPARE(shown("recordLine"), recordLine);
        QCOMPARE(shown("nameLine"), QStringLiteral("山田　花子"));
        QCOMPARE(shown("titleLine"), QStringLiteral("理科・植物のつくり"));
        QCOMPARE(shown("levelLine"), QStringLiteral("ﾚﾍﾞﾙ1"));
        QCOMPARE(shown("slashLabel"), QStringLiteral("／"));
        waitForButtons();
        QCOMPARE(output.played, sounds);
        // Each sound begins with the outcome already on the screen.
        for (const QString& line : output.resultLineAtPlay)
            QCOMPARE(line, shown("resultLine"));
        QVERIFY(!session->visit.lastResult().flags.newPersonalBest);
        QVERIFY(!session->visit.lastResult().flags.newOverallBest);
        QVERIFY(find<QPushButton>(*screen, "againButton")->isVisible());
    }

    void countLinesIncludeThisAttempt()
    {
        finish({{{kStudent, 1, 60}, {kStudent, 1, 6000}, {kStudent, 3, 80}, {kOther, 1, 50}},
                1,
                65});
        QCOMPARE(shown("countLine"), QStringLiteral(" (このレベル　2回目)"));
        QCOMPARE(shown("dayTotalLine"), QStringLiteral("（3回目)"));
    }

    void aResultThatCannotBeWrittenIsKeptAndTheStudentIsTold()
    {
        // With the share read-only, the record goes to the pending folder, and exactly one is
        // pending for this results file. The second `finish` uses a writable store and shows no
        // kept line. The pending folder is in the same tree as before.
        finish({{{kStudent, 1, 60}}, 1, 50, 0, 0, true});
        QVERIFY(session->visit.lastResult().flags.keptPending);
        QCOMPARE(shown("keptLine"), finishtext::keptForLater());
        QCOMPARE(PendingRecords(session->pendingFolder).count(session->resultsFile().path()), 1);
        finish({{}, 1, 50});
        QCOMPARE(shown("keptLine"), QStringLiteral("<hidden>"));
    }

    void aResultThatCanBeNeitherWrittenNorKeptIsToldPlainly()
    {
        // The full disk also stops the pending copy, so nothing is kept. The flags say not saved
        // rather than kept.
        finish({{{kStudent, 1, 60}}, 1, 50, 0, 0, true, true});
        QVERIFY(session->visit.lastResult().flags.notSaved);
        QVERIFY(!session->visit.lastResult().flags.keptPending);
        QCOMPARE(shown("keptLine"), finishtext::notSaved());
        QCOMPARE(PendingRecords(session->pendingFolder).count(session->resultsFile().path()), 0);
        QCOMPARE(shown("resultLine"), QStringLiteral("今の成績：50秒")); // the attempt itself is still shown
    }

    void firstClearOfTheHighestLevel()
    {
        finish({{{kStudent, 6, 60, 2}}, 6, 50});
        QCOMPARE(shown("levelClearedLabel"), QStringLiteral("このレベルクリア"));
        QCOMPARE(shown("targetPanel"), QStringLiteral("目標レベルクリア。おめでとう！"));
        waitForButtons();
        // Two sounds play in order. Once the buttons show, the target panel is hidden, but the
        // cleared label stays.
        QCOMPARE(output.played, (QStringList{QStringLiteral("最高1.wav"), QStringLiteral("合格.wav")}));
        QCOMPARE(shown("targetPanel"), QStringLiteral("<hidden>"));
        QCOMPARE(shown("levelClearedLabel"), QStringLiteral("このレベルクリア"));
        QVERIFY(find<QPushButton>(*screen, "againButton")->isVisible());
    }

    void overPractisedBelowTheHighestMovesOn()
    {
        // With a ban count of 2 and an earlier attempt at level 2, the again button stays hidden
        // and focus goes to the menu button.
        finish({{{kStudent, 2, 60}}, 2, 60, 0, 2});
        waitForButtons();
        QCOMPARE(shown("levelClearedLabel"), QStringLiteral("次のレベルへ進みましょう"));
        QVERIFY(!find<QPushButton>(*screen, "againButton")->isVisible());
        QCOMPARE(screen->focusWidget(), find<QPushButton>(*screen, "menuButton"));
    }

    void overPractisedOnTheHighestKeepsOnceMore()
    {
        // The same case on level 6 keeps the again button and hides the cleared label.
        finish({{{kStudent, 6, 60}}, 6, 60, 0, 2});
        waitForButtons();
        QCOMPARE(shown("levelClearedLabel"), QStringLiteral("<hidden>"));
        QVERIFY(find<QPushButton>(*screen, "againButton")->isVisible());
    }

    void buttonsAreHiddenUntilTheHalfSecond()
    {
        finish({{}, 1, 60});
        QVERIFY(!find<QPushButton>(*screen, "menuButton")->isVisible());
        QVERIFY(!find<QPushButton>(*screen, "againButton")->isVisible());
        // The buttons are still hidden while the timer is pending. They show only once it fires.
        QTRY_VERIFY(screen->halfSecondPending());
        QVERIFY(!find<QPushButton>(*screen, "menuButton")->isVisible());
        waitForButtons();
    }

    void menuButtonAsksOnceForTheStudentScreen()
    {
        finish({{}, 1, 60});
        waitForButtons();
        QSignalSpy menu(screen.get(), &FrmSyuuryou::menuRequested);
        QSignalSpy again(screen.get(), &FrmSyuuryou::againRequested);
        QTest::mouseClick(find<QPushButton>(*screen, "menuButton"), Qt::LeftButton);
        // The second menu click and the again click after it emit nothing. Only the first request
        // counts.
        QTest::mouseClick(find<QPushButton>(*screen, "menuButton"), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>(*screen, "againButton"), Qt::LeftButton);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(again.count(), 0);
    }

    void onceMoreAsksForANewAttempt()
    {
        finish({{}, 1, 60});
        waitForButtons();
        QSignalSpy menu(screen.get(), &FrmSyuuryou::menuRequested);
        QSignalSpy again(screen.get(), &FrmSyuuryou::againRequested);
        QTest::mouseClick(find<QPushButton>(*screen, "againButton"), Qt::LeftButton);
        QCOMPARE(again.count(), 1);
        // Once again is asked for, the menu button is disabled, so it cannot send a second
        // request.
        QVERIFY(!find<QPushButton>(*screen, "menuButton")->isEnabled());
        QTest::mouseClick(find<QPushButton>(*screen, "menuButton"), Qt::LeftButton);
        QCOMPARE(menu.count(), 0);
    }

    void enterPressesTheFocusedMenuButton()
    {
        finish({{}, 1, 60});
        waitForButtons();
        QSignalSpy menu(screen.get(), &FrmSyuuryou::menuRequested);
        find<QPushButton>(*screen, "menuButton")->setFocus();
        QTest::keyClick(find<QPushButton>(*screen, "menuButton"), Qt::Key_Return);
        QCOMPARE(menu.count(), 1);
    }

    void grabsAtTwoScreenSizes()
    {
        finish({{{kStudent, 6, 60, 2}}, 6, 50});
        // Images are saved only when `KZ_GRAB_DIR` is set. The size check runs either way.
        const QString dir = qEnvironmentVariable("KZ_GRAB_DIR");
        for (QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
            screen->resize(size);
            QImage image = screen->grab().toImage();
            // At each size, the grab must match the widget's new size exactly.
            QCOMPARE(image.size(), size);
            if (!dir.isEmpty())
                image.save(QStringLiteral("%1/finish-%2.png").arg(dir).arg(size.width()));
        }
        waitForButtons();
        if (!dir.isEmpty())
            screen->grab().save(dir + QStringLiteral("/finish-buttons.png"));
    }
};

QTEST_MAIN(FrmSyuuryouTest)
#include "frmsyuuryou_test.moc"
