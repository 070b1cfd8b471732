/*
 * Builds a drill screen over a test tree so tests can drive it without real time, chance or sound.
 * The constructor passes the clock, random source and recording output to a cue player and a
 * session. It points the session's folders into the tree, fills four levels and writes the plain
 * worksheet before the main frame is built; writePictures and writeMarkers write the other sheets
 * when a test calls them. A test then calls start() to open the visit and begin a level. It drives
 * the level with pass(), answerRight() and answerWrong(), reads widgets through find() and reads
 * outcomes through records().
 */
#pragma once
// A drill screen over a small data tree: a session with a fixed clock, a seeded random source,
// sounds that are only noted, a level table of three levels and the worksheets they use.

#include "screens/kit/messages.h"
#include "screens/kit/session.h"
#include "screens/drill/MainFrm.h"
#include "screens/drill/drillscreen_area.h"
#include "platform/clock.h"
#include "platform/filelock.h"
#include "platform/soundoutput.h"
#include "results/resultsfile.h"
#include "platform/cueplayer.h"
#include "datafiles.h"
#include "widgets.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace kz::test {

// A word label at (left, top), 1800 wide, with a comment and a marker ("*" or "x*y").
inline QString labelLine(int i, int left, int top, long long colour, const QString& text,
                         const QString& comment = QStringLiteral("*"), const QString& marker = QStringLiteral("*"))
{
    // Fields 4, 5 and 6 carry left, top and width, 16 the comment and 18 the marker; they are
    // added to the record that labelRecord builds for label i.
    return labelRecord(i, text, colour, {{4, QString::number(left)}, {5, QString::number(top)}, {6, QStringLiteral("1800")},
                                         {16, comment}, {18, marker}});
}

struct DrillFixture {
    static constexpr const char* kPlain = "12345-0001テスト.txt";
    static constexpr const char* kPictures = "12345-0001絵のテスト.txt";
    static constexpr const char* kMarkers = "12345-0001場所のテスト.txt";

    TestTree tree;
    FixedClock clock{QDateTime(QDate(2026, 12, 8), QTime(10, 0, 0))};
    SeededRandom random{20261208};
    RecordingSoundOutput output;
    // Members are built in declaration order, so output and random exist before cues, cues before
    // session, and session before frm; they are destroyed in the reverse order.
    std::unique_ptr<CuePlayer> cues;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainFrm> frm;
    LevelTable levels;  // the content's table; start() opens it

    DrillFixture()
    {
        SoundCueList list;
        list.folder = tree.path(QStringLiteral("音フォルダ/"));
        // Slots 1 to 3 fill cues[0] to cues[2], each with one file named cue1, cue2 or cue3 and
        // marked defined.
        for (int slot = 1; slot <= 3; ++slot) {
            list.cues[slot - 1].files = QStringList{QStringLiteral("cue%1").arg(slot)};
            list.cues[slot - 1].defined = true;
        }
        cues = std::make_unique<CuePlayer>(list, output, random);
        session = std::make_unique<Session>(clock, random, *cues);
        Session& s = *session;
        s.config.paths.programData = tree.path(QStringLiteral("関連図/"));
        s.config.paths.dataFolder = tree.path(QStringLiteral("関連図/data/"));
        s.config.common.orgCode = QStringLiteral("12345");
        s.config.common.orgName = QStringLiteral("東町教室");
        // Levels 1 and 2 share the plain worksheet, level 2 under the practice name; the
        // constructor does not write the sheets of levels 3 and 4, so a test calls writePictures
        // or writeMarkers before starting them.
        level(1, QStringLiteral("ﾚﾍﾞﾙ1"), QString::fromUtf8(kPlain), true);
        level(2, QStringLiteral("練習ﾚﾍﾞﾙ"), QString::fromUtf8(kPlain), true);
        level(3, QStringLiteral("ﾚﾍﾞﾙ3"), QString::fromUtf8(kPictures), true);
        level(4, QStringLiteral("ﾚﾍﾞﾙ4"), QString::fromUtf8(kMarkers), true);
        levels.levelCount = 4;
        levels.highestLevel = 4;
        // The folders are made before the first worksheet is written and before MainFrm is built
        // over the session.
        tree.makeFolder(QStringLiteral("関連図/data"));
        tree.makeFolder(QStringLiteral("音フォルダ"));
        writePlain();
        frm = std::make_unique<MainFrm>(s);
        // Gives the frame the same size in every test.
        frm->resize(1024, 768);
    }

    // Fills slot i of the level table; every level gets the same time settings, so only name, file
    // and recordable differ between levels.
    void level(int i, const QString& name, const QString& file, bool recordable)
    {
        Level& l = levels.level(i);
        l.name = name;
        l.file = file;
        l.recordable = recordable;
        l.setting.targetTime = 30;
        l.setting.minimumTime = 60;
    }

    // Four blanks (one with a comment), one given label; allowance 3. Optional sentences.
    void writePlain(const QString& sentence = {})
    {
        // An empty sentence means no sentence records, so writePlain() rewrites the sheet with
        // only its labels.
        writePlain(sentence.isEmpty() ? QStringList() : QStringList{sentence});
    }
    void writePlain(const QStringList& sentences)
    {
        QString t = titleRecord(QStringLiteral("テスト"));
        t += labelLine(1, 600, 600, 0, QStringLiteral("東京"), QStringLiteral("日本の首都"));
        t += labelLine(2, 600, 1400, 0, QStringLiteral("大阪"));
        t += labelLine(3, 600, 2200, 0, QStringLiteral("名古屋"));
        t += labelLine(4, 600, 3000, 0, QStringLiteral("福岡"));
        // Label 5 sits apart at x 4000 in another colour, while the four blanks at x 600 step down
        // by 800 from top 600 to 3000.
        t += labelLine(5, 4000, 600, 16711680, QStringLiteral("日本の都市"));
        // Each sentence adds one record after the labels, with 空欄問題 in field 2 and the sentence in
        // field 11.
        for (const QString& sentence : sentences)
            t += record({{2, QStringLiteral("空欄問題")}, {11, sentence}});
        writeWorksheet(tree, QString::fromUtf8(kPlain), t);
    }

    // Three pictures in slots (the first one a real image) put back before the two blanks.
    void writePictures()
    {
        QString t = titleRecord(QStringLiteral("絵のテスト"));
        t += record({{2, QStringLiteral("絵の並べ替え")}, {3, QStringLiteral("最初")}});
        const QStringList names{QStringLiteral("いぬ.png"), QStringLiteral("ねこ.png"), QStringLiteral("とり.png")};
        // Picture i goes to x 600 + 2400·(i−1), that is 600, 3000 and 5400, all at top 600, with
        // 1440 in fields 6 and 7.
        for (int i = 1; i <= 3; ++i)
            t += record({{2, QStringLiteral("Image1")}, {3, QString::number(i)}, {4, QString::number(600 + 2400 * (i - 1))},
                         {5, QStringLiteral("600")}, {6, QStringLiteral("1440")}, {7, QStringLiteral("1440")}, {8, names[i - 1]},
                         {9, QStringLiteral("*")}});
        // The two labels lie under the first two pictures, at x 600 and 3000 and top 2400.
        t += labelLine(1, 600, 2400, 0, QStringLiteral("いぬ"));
        t += labelLine(2, 3000, 2400, 0, QStringLiteral("ねこ"));
        writeWorksheet(tree, QString::fromUtf8(kPictures), t);
        // Only いぬ.png is saved as a file, a 16 by 16 green image; ねこ.png and とり.png are named but
        // never written.
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(Qt::green);
        img.save(tree.path(QStringLiteral("関連図/data/いぬ.png")));
    }

    // Two labels with marker boxes and one dummy box.
    void writeMarkers()
    {
        QString t = titleRecord(QStringLiteral("場所のテスト"));
        // Markers use the x*y form: both boxes are at x 8000, one at y 600 and one at 6000.
        t += labelLine(1, 600, 600, 0, QStringLiteral("北海道"), QStringLiteral("*"), QStringLiteral("8000*600"));
        t += labelLine(2, 600, 1400, 0, QStringLiteral("沖縄"), QStringLiteral("*"), QStringLiteral("8000*6000"));
        t += record({{2, QStringLiteral("Picture7")}, {3, QStringLiteral("41")}, {4, QStringLiteral("10000")},
                     {5, QStringLiteral("3000")}});
        writeWorksheet(tree, QString::fromUtf8(kMarkers), t);
    }

    // Opens the content with `levels` for 山田太郎 (name chosen at 9:30) and starts `level`.
    void start(int level, bool practice = false)
    {
        Visit& visit = session->visit;
        visit.open(1, QStringLiteral("社会"), levels);
        // 9·3600 + 30·60 = 34200 seconds, which is 9:30; the student is confirmed before the level
        // is chosen, and the frame is shown and begun only after both.
        visit.confirmStudent({7, QStringLiteral("山田太郎"), QStringLiteral("中１")}, 9 * 3600 + 30 * 60,
                             false);
        visit.chooseLevel(level, practice);
        frm->show();
        frm->begin();
    }

    // Moves the clock on and lets the screen's clock timer tick.
    void pass(int seconds)
    {
        clock.set(clock.now().addSecs(seconds));
        // The timer slot is called directly, so the screen sees the new time at once without
        // waiting for a real tick.
        frm->onClockTimer();
    }

    template <typename T> T* find(const QString& name) const { return test::find<T>(frm.get(), name); }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    QListWidget* words() const { return find<QListWidget>(QStringLiteral("wordList")); }
    // Dereferences the current page, so it is valid only while a page is open, as after start().
    const DrillPage& page() const { return *frm->controller()->page(); }

    // Double-clicks the right word for the blue blank.
    void answerRight()
    {
        // The answer is the text of the current question's label; QVERIFY2 fails the test, naming
        // that answer, when the list lacks it, and returns before any click.
        const int label = page().currentQuestion();
        const QString answer = page().sheet().labels[label].answer;
        const QList<QListWidgetItem*> found = words()->findItems(answer, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(answer));
        doubleClick(words(), words()->row(found.first()));
    }
    void answerWrong()
    {
        const QString answer = page().sheet().labels[page().currentQuestion()].answer;
        // Double-clicks the first row whose text differs from the answer; if every row matches,
        // nothing is clicked.
        for (int r = 0; r < words()->count(); ++r)
            if (words()->item(r)->text() != answer) {
                doubleClick(words(), r);
                return;
            }
    }

    std::vector<NumberedRecord> records() const
    {
        // Reads every record of the session's results file as it stands now.
        return session->resultsFile().readAll();
    }
};

} // namespace kz::test
