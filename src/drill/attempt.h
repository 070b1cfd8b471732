#pragma once
// The drill attempt controller: one opening of the drill screen, its pages, clock, allowance,
// pauses, page viewing and the end-of-attempt hand-off. It takes the time of day (seconds since
// midnight) with every call and reports what the screen must show, play and time.

#include "drill/cues.h"
#include "drill/page.h"
#include "drill/practice.h"
#include "results/resultrecord.h"
#include "worksheet/worksheet.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace kz {

class RandomSource;

enum class DrillTimer { Clock, Minutes, AutoAnswer, AutoNext, Comment, HandOff, Stopwatch };
constexpr int kDrillTimers = 7;

enum class NextScreen { None, FinishScreen, StudentScreen };

// Where a finished attempt of a recorded level is written (the results file).
class AttemptRecorder {
public:
    virtual ~AttemptRecorder() = default;
    // May throw DataError; the attempt then reports the message and still moves on.
    virtual void record(int level, int resultTime) = 0;
};

// Loads one page by file name; throws DataError when it cannot.
using PageLoader = std::function<Worksheet(const QString& fileName)>;

// What the opener of the drill screen knows.
struct DrillSetup {
    int level = 1;
    QString levelName;
    bool recordable = false;
    int passTime = 0, minimumTime = 0;  // seconds, from the level settings
    int timeLimit = 0;                  // for a level that is not recorded; 0 = no limit
    bool practiceMode = false;          // opened with "練習": no automatic start
    QString firstFile;                  // levelFile, before the variant is drawn
    int studentNumber = 0;
    QString studentName, grade, schoolName;
    int levelAttempts = 0;              // earlier attempts at this level
    int totalAttempts = 0;              // earlier attempts at levels 1-15
    int nameChosenAt = 0;               // seconds since midnight
    double barWidth = 1.0;              // full time bar, in the screen's units
};

// The state of one attempt: its setup (practiceMode ends when the attempt starts for real) and
// what has happened since.
struct DrillAttempt : DrillSetup {
    static constexpr int kMaxPages = 100;
    static constexpr int kLamps = 10;
    static constexpr int kTicks = 40;   // countdown ticks 10-39: 10 green, 10 yellow, 10 red

    bool recorded = false;              // recordable and not a practice level
    double barScale = 0;
    double startTime = 0;               // seconds since midnight, moved on by every pause
    int elapsed = 0;
    double pauseStart = 0, pausedLength = 0;
    bool paused = false;
    bool started = false;
    bool ended = false;
    bool finished = false;
    EndReason endReason = EndReason::Normal;
    int wrongAnswers = 0;
    int allowance = 3;
    bool disqualified = false;
    int pageNumber = 1;
    std::array<QString, kMaxPages + 1> pageFiles{};   // 1..100
    std::array<bool, kMaxPages + 1> pageDone{};
    int resultTime = 0;                 // coded at the hand-off
};

// The drill screen's model (`MainFrm` renders it).
class DrillController : private PageHost {
public:
    DrillController(const DrillSetup& setup, PageLoader loader, AttemptRecorder& recorder,
                    RandomSource& random);
    ~DrillController() override;

    // Activation: 初期設定, 問題作成表示, the allowance; starts at once unless in practice mode.
    void activate(double now);

    // --- buttons and timers
    void start(double now);                  // "スタート"
    void tick(double now);                   // clock, every second
    void minutesTick(double now);            // minutes display, every ten seconds
    void stopwatchTick(double now);          // practice stopwatch while paused
    void commentTick();                      // comment box lifetime ran out
    void handOffTick(double now);            // the end-of-attempt hand-off
    void giveUp(double now);                 // after OK to "本当にギブアップしますか"
    void redo(double now);                   // "やりなおし"
    void retry(double now);                  // "再トライ"
    void resume(double now);                 // "続き"
    void nextPageView();                     // "次のページ"
    void previousPageView();                 // "前のページ"
    void endPractice();                      // "練習終わり"

    // --- answers (forwarded to the page being worked on)
    void chooseWord(int index, double now);
    bool dragWordBack(int label);
    void clickMarker(int slot, double now);
    bool dragPicture(int from, int to);
    void judgePictures(double now);
    void chooseCandidate(int index, double now);
    void nextSentence(double now);
    bool clickLabel(int label);
    void typeCharacter(const QString& c, double now);

    // --- what the screen shows
    const DrillAttempt& attempt() const { return m_a; }
    const DrillPage* page() const;           // the page on screen (a viewed page while viewing)
    DrillPage* workingPage() { return m_page.get(); }
    PracticeSession& practice() { return m_practice; }
    const PracticeSession& practice() const { return m_practice; }
    bool practiceAvailable() const;          // memorise and question practice may be used
    // "練習終わり": before an attempt has started, and throughout an attempt that records nothing.
    bool practiceEndShown() const;
    bool viewOnly() const { return m_viewPage != nullptr; }
    // "残り": the questions left on the page being worked on, whichever page is viewed.
    int questionsLeft() const { return m_page ? m_page->questionsLeft() : 0; }
    int viewingPage() const { return m_viewing; }
    bool nextPageEnabled() const;
    bool previousPageEnabled() const;
    bool pageButtonsShown() const;
    bool startShown() const { return !m_a.started && !m_a.ended; }
    bool giveUpShown() const;
    bool redoShown() const;
    bool retryShown() const { return m_a.paused && !m_a.ended; }
    bool busyShown() const { return m_busy; }
    QString busyCaption() const;             // "時間切れ" or "成績記録中"
    bool lampShown(int k) const;             // 1..10
    bool lampRed(int k) const;
    bool tickHidden(int t) const { return t >= 0 && t < DrillAttempt::kTicks && m_tickHidden[t]; }
    double elapsedBarWidth() const { return m_barElapsed; }
    double passMarkWidth() const;
    double minimumMarkWidth() const;
    bool minimumMarkShown() const { return m_a.recordable; }
    QString counterText() const;
    int minutesSinceName() const { return m_minutes; }
    double nameFontSize() const;             // 14 for names over 9 characters, else 16.8
    QString levelAttemptText() const;        // attempt number here, "－" for a practice level
    QString totalAttemptText() const;

    bool timerRunning(DrillTimer t) const;
    int timerInterval(DrillTimer t) const;
    std::vector<Cue> takeCues();
    NextScreen nextScreen() const { return m_next; }
    int waitBeforeNextMs() const { return m_next == NextScreen::FinishScreen ? 1000 : 0; }
    QString errorMessage() const { return m_error; }   // for a message box; see clearError
    void clearError() { m_error.clear(); }
    // Grows with every comment shown: the screen restarts its three-second timer on a change.
    int commentShows() const { return m_commentShows; }

    // Whole seconds from `start` to `now`, across midnight.
    static int elapsedSeconds(double start, double now);

private:
    // The steps of an attempt under the names the rules give them.
    void 初期設定(double now);   // the attempt's flags, time limit and minutes display
    void 問題作成表示();         // the current page put up
    void スタート(double now);   // the clock runs
    void 終了sub2(double now);   // the attempt ends and its result is recorded

    // PageHost
    void playCue(Cue cue) override { m_cues.push_back(cue); }
    void wrongAnswer() override;
    void lastStageFinished() override;
    void commentShown() override
    {
        setTimer(DrillTimer::Comment, true);
        ++m_commentShows;
    }

    PageHost& host() { return *this; }
    bool installPage(const QString& file, bool fatal = true);
    void viewLive(int from);
    void setTimer(DrillTimer t, bool on) { m_timers[int(t)] = on; }
    void stopAllTimers();
    void updateTicks();
    void disqualify();
    void endPause(double now);
    void fail(const QString& message);
    bool running() const;
    bool ending() const { return m_a.ended || m_a.finished || m_busy; }
    void settle();
    void finishPage();

    DrillAttempt m_a;
    PageLoader m_loader;
    AttemptRecorder& m_recorder;
    RandomSource& m_random;
    std::unique_ptr<DrillPage> m_page;
    std::unique_ptr<DrillPage> m_viewPage;
    Worksheet m_sheet;                 // the working page as loaded, for "やりなおし"/"再トライ"
    PracticeSession m_practice;
    int m_viewing = 1;
    std::array<bool, kDrillTimers> m_timers{};
    std::array<bool, DrillAttempt::kTicks> m_tickHidden{};
    double m_barElapsed = 0;
    double m_now = 0;
    int m_minutes = 0;
    bool m_busy = false;
    std::vector<Cue> m_cues;
    NextScreen m_next = NextScreen::None;
    QString m_error;
    bool m_finishPending = false;
    int m_commentShows = 0;   // the page reported its last stage; handled after it returns
};

} // namespace kz
