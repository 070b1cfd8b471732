// Shows the drill screen on a demonstration tree at a chosen stage and takes a screenshot of the
// whole display (for looking at the screen under Xvfb; not run by CTest).
//
//   drillscreen_harness DEST FILE STAGE WIDTH HEIGHT OUT.png
//
// DEST is a tree made by scripts/install-demo.sh, FILE a worksheet of its data folder. STAGE is
// one of: start wrong right sentences sentenceright sentencewrong page2 viewback busy memorise practice chars
// auto sentencepractice redo practicelevel practicelevelredo.

#include "screens/kit/messages.h"
#include "screens/kit/session.h"
#include "screens/drill/MainFrm.h"
#include "screens/drill/drillscreen_area.h"
#include "drill/page.h"
#include "platform/clock.h"
#include "platform/soundoutput.h"
#include "roster/roster.h"
#include "platform/cueplayer.h"
#include "widgets.h"

#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kz;

namespace {

// Clicks the push button with this object name and does nothing when the frame has none.
void click(MainFrm& f, const char* name)
{
    if (auto* b = f.findChild<QPushButton*>(QString::fromLatin1(name)))
        b->click();
}

// Answers the stage on screen rightly once (a marker, the pictures' judge, a blank, a sentence).
bool answerOnce(MainFrm& f, bool right)
{
    const DrillPage* p = f.controller()->page();
    // With no page open there is nothing to answer; the false return ends the callers' loops.
    if (!p)
        return false;
    switch (p->stage()) {
    case Stage::Markers: {
        // A wrong click goes to box (question % 7) + 1: question 3 gives box 4 and question 7
        // gives box 1, another box than the one asked.
        const int box = right ? p->markerQuestion() : (p->markerQuestion() % 7) + 1;
        QTest::mouseClick(f.area()->markerBox(box), Qt::LeftButton);
        return true;
    }
    case Stage::PicturesFirst:
    case Stage::PicturesLast: {
        if (right) {
            // For each used slot i whose shown picture is not its own file, the slot j now showing
            // that file is dragged onto i; the sheet is queried again on every pass.
            for (int i = 1; i <= 10; ++i)
                for (int j = 1; j <= 10; ++j) {
                    const Picture& a = p->sheet().pictures[i];
                    if (a.used && a.placed != a.file && p->sheet().pictures[j].placed == a.file) {
                        DrillPicture* src = f.area()->picture(j);
                        DrillPicture* dst = f.area()->picture(i);
                        QTest::mousePress(src, Qt::LeftButton, {}, src->rect().center());
                        // The release point is the target's centre mapped through global
                        // coordinates into the source's own coordinates, because QTest takes
                        // positions relative to the widget it is given.
                        QTest::mouseRelease(src, Qt::LeftButton, {},
                                            src->mapFromGlobal(dst->mapToGlobal(dst->rect().center())));
                    }
                }
        }
        // The judge button is clicked either way, so a wrong answer is a judge with no pictures
        // moved.
        click(f, "judgeButton");
        return true;
    }
    case Stage::Blanks: {
        auto* list = f.findChild<QListWidget*>(QStringLiteral("wordList"));
        const QString answer = p->sheet().labels[p->currentQuestion()].answer;
        for (int r = 0; r < list->count(); ++r)
            if ((list->item(r)->text() == answer) == right) {
                test::doubleClick(list, r);
                return true;
            }
        return false;
    }
    case Stage::Sentences: {
        auto* list = f.findChild<QListWidget*>(QStringLiteral("candidateList"));
        // Only the first open answer is matched; with no open answers nothing is clicked and false
        // is returned.
        const QStringList open = p->sentences().openAnswers();
        for (int r = 0; r < list->count(); ++r)
            if (!open.isEmpty() && (list->item(r)->text() == open.first()) == right) {
                test::doubleClick(list, r);
                return true;
            }
        return false;
    }
    default:
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Fewer than six arguments print the usage and exit with 2; a configuration or roster error
    // exits with 1.
    if (argc < 7) {
        qWarning("usage: drillscreen_harness DEST FILE STAGE WIDTH HEIGHT OUT.png");
        return 2;
    }
    const QString dest = QString::fromLocal8Bit(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    const QString stage = QString::fromLocal8Bit(argv[3]);
    // atoi yields 0 for text that is not a number.
    const QSize size(atoi(argv[4]), atoi(argv[5]));
    const QString out = QString::fromLocal8Bit(argv[6]);

    SystemClock clock;
    SeededRandom random(1234);
    SilentSoundOutput silent;
    CuePlayer cues(SoundCueList(), silent, random);
    Session s(clock, random, cues);
    try {
        s.config = loadConfiguration(dest + QStringLiteral("/関連図/"));
        s.roster = readRoster(s.config.paths.rosterFile(), s.config.common, QDate::currentDate());
    } catch (const DataError& e) {
        qWarning("%s", qPrintable(e.text()));
        return 1;
    }
    // These stages start the level in practice mode; memorise stays on the page, while the others
    // go on to the practice screen.
    const bool practice = QStringList{"memorise", "practice", "chars", "auto", "sentencepractice"}.contains(stage);
    LevelTable levels;
    levels.levelCount = 1;
    Level& l = levels.level(1);
    // Stages that begin with practicelevel give the single level the practice name; all other
    // stages name it ﾚﾍﾞﾙ1.
    l.name = stage.startsWith(QStringLiteral("practicelevel")) ? QStringLiteral("練習ﾚﾍﾞﾙ") : QStringLiteral("ﾚﾍﾞﾙ1");
    l.file = file;
    l.setting.targetTime = 60;
    l.setting.minimumTime = 300;
    s.visit.open(9, QString(), levels); // a results file of its own
    s.visit.confirmStudent({3, QStringLiteral("東町　はなこ"), QStringLiteral("中１")},
                           QTime::currentTime().msecsSinceStartOfDay() / 1000 - 600, false);
    s.visit.chooseLevel(1, practice);

    MainFrm f(s);
    f.setGeometry(QRect(QPoint(0, 0), size));
    f.show();
    f.begin();
    // Lets the event loop run for 300 ms so the shown screen settles before any stage is acted
    // out.
    QTest::qWait(300);

    if (stage == "wrong") {
        answerOnce(f, false);
    } else if (stage == "right") {
        // Answers rightly until the blanks stage is reached or no answer can be given, then
        // answers two more blanks.
        while (f.controller()->page()->stage() != Stage::Blanks && answerOnce(f, true))
            ;
        answerOnce(f, true);
        answerOnce(f, true);
    } else if (stage == "sentences" || stage == "sentencewrong" || stage == "sentenceright") {
        // guard caps the loop at 100 answers in case the sentences stage never comes.
        for (int guard = 0; guard < 100 && f.controller()->page()->stage() != Stage::Sentences; ++guard)
            if (!answerOnce(f, true))
                break;
        if (stage == "sentencewrong")
            answerOnce(f, false);
        if (stage == "sentenceright") {
            // One blank of a sentence with several: the list as the next blank is asked.
            for (int guard = 0; guard < 20 && f.controller()->page()->stage() == Stage::Sentences
                 && f.controller()->page()->sentences().openAnswers().size() < 2; ++guard)
                answerOnce(f, true);
            // Once the loop reaches a sentence with at least two open blanks, this right answer
            // fills one of them.
            answerOnce(f, true);
        }
    } else if (stage == "page2" || stage == "viewback") {
        // Answers rightly, at most 200 times, until the attempt leaves page 1.
        for (int guard = 0; guard < 200 && f.controller()->attempt().pageNumber == 1; ++guard)
            if (!answerOnce(f, true))
                break;
        if (stage == "viewback")
            click(f, "previousPageButton");
    } else if (stage == "busy") {
        MessageCapture confirm; // "本当にギブアップしますか" answered with OK
        click(f, "giveUpButton");
    } else if (stage == "redo" || stage == "practicelevelredo") {
        click(f, "redoButton");
    } else if (practice && stage != "memorise") {
        click(f, "toPracticeButton");
        // chars then clicks the label of the current practice question, auto and sentencepractice
        // press their buttons, and practice stops at the practice screen.
        if (stage == "chars") {
            const int q = f.controller()->practice().current();
            QTest::mouseClick(f.area()->label(q), Qt::LeftButton);
        } else if (stage == "auto") {
            click(f, "autoButton");
        } else if (stage == "sentencepractice") {
            click(f, "sentencePracticeButton");
        }
    } else if (stage == "memorise") {
        // The enter event at (5, 5) goes only to the first visible label, among 1 to 40, that has
        // a marker.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        for (int i = 1; i <= 40; ++i)
            if (f.area()->label(i)->isVisible() && f.controller()->page()->sheet().labels[i].marker) {
                QCoreApplication::sendEvent(f.area()->label(i), &enter);
                break;
            }
    }
    // The wait lets the last step be drawn before import captures the root window into OUT.png;
    // the harness returns 0 whatever import returns.
    QTest::qWait(700);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), out});
    return 0;
}
