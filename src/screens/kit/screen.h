#pragma once
// The screens of the cycle as the screen cycle knows them: what each kind of screen can ask for.
// The cycle connects to these signals by pointer to member, so a screen without one does not
// build. A screen emits them; it never shows another screen itself.

#include <QWidget>

namespace kz {

class CycleScreen : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Runs each time the cycle shows the screen. A DataError passes to the cycle.
    virtual void activate() {}

signals:
    // The program cannot go on; the message has been shown.
    void fatalError(const QString& message);
};

// The selection screen: content and name.
class SelectionScreen : public CycleScreen {
    Q_OBJECT
public:
    using CycleScreen::CycleScreen;
    // Back from the catalogue screen ("戻る"): the chosen content is 0 again and the screen loads
    // afresh, the catalogue included (it may have been changed).
    virtual void reopenWithoutContent() {}
signals:
    void nameConfirmed();
    void catalogueRequested();
    void launcherRequested();
    void versionRequested();          // the version box
};

// The per-student screen: levels, rankings and the teachers' tools.
class StudentScreen : public CycleScreen {
    Q_OBJECT
public:
    using CycleScreen::CycleScreen;
signals:
    void drillRequested();            // the visit's chosen level
    void backRequested();
    void dataManagementRequested();
    void levelEditorRequested();
    void graphRequested();
    void printRequested();
};

// The drill screen: begin() starts an attempt at the visit's chosen level.
class DrillScreen : public CycleScreen {
    Q_OBJECT
public:
    using CycleScreen::CycleScreen;
    virtual void begin() = 0;
signals:
    void finished();                  // to the finish screen
    void backToStudent();
};

// The finish screen.
class FinishScreen : public CycleScreen {
    Q_OBJECT
public:
    using CycleScreen::CycleScreen;
signals:
    void menuRequested();
    void againRequested();            // the visit's level once more
};

// The catalogue screen (目次と印刷, "印刷へ" on the selection screen, for teachers only); "戻る"
// returns to the selection screen without a chosen content.
class CatalogueScreen : public CycleScreen {
    Q_OBJECT
public:
    using CycleScreen::CycleScreen;
signals:
    void backRequested();
};

// A teachers' screen opened from the per-student screen, which it returns to.
class ToolScreen : public CycleScreen {
    Q_OBJECT
public:
    using CycleScreen::CycleScreen;
signals:
    void backRequested();
};

// The results graph of the per-student screen, which it returns to as it was left.
class GraphScreen : public ToolScreen {
    Q_OBJECT
public:
    using ToolScreen::ToolScreen;
    // Opens for the visit's student with the grade filter of the per-student screen
    // (Session::browser); `othersShown` shows the list of the other students at once (to print
    // theirs).
    virtual void open(bool othersShown) = 0;
};

} // namespace kz
