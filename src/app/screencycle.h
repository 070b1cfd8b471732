#pragma once
// ScreenCycle: shows one screen of the program at a time and switches on the screens' signals.
//
//   selection --nameConfirmed()--> per-student --backRequested()--> selection
//   per-student --drillRequested()--> drill (begin(), at the visit's chosen level)
//   per-student --levelEditorRequested() / dataManagementRequested()--> a teachers' screen
//   teachers' screen --backRequested()--> per-student
//   drill --finished()--> finish screen (activate())      drill --backToStudent()--> per-student
//   finish --menuRequested()--> per-student               finish --againRequested()--> drill
//   per-student --graphRequested(), printRequested()--> graph (open()) --backRequested()-->
//       per-student as it was left (no new activation)
//   any screen --fatalError(QString)--> the program ends
//   selection --launcherRequested()--> back to the launcher (the program ends)
//   selection --catalogueRequested()--> the teachers' passcode --> catalogue screen
//   catalogue --backRequested()--> selection, without a chosen content
//   selection --versionRequested()--> the version box (frmver) over it, until "O.K."
// The waiting screen (BASEFRM) covers every change. The kinds of screen and their signals are
// in screens/kit/screen.h; the tests give the cycle small stand-ins of those kinds. A new screen
// is a value of ScreenId and one row of the cycle's table (screencycle.cpp), which names its
// kind and the program's widget for it and connects its signals.

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>

#include "screens/kit/screen.h"
#include "screens/kit/teachersignin.h"

namespace kz {

struct Session;
class BASEFRM;

// The screens of the cycle, each a row of its table (screencycle.cpp). None: nothing is shown.
enum class ScreenId { None, Selection, Student, Drill, Finish, LevelEditor, Catalogue, Graph, DataManagement };
inline constexpr std::size_t kScreenIds = std::size_t(ScreenId::DataManagement) + 1;

// Makes the screens of the cycle, each once; they are kept until the cycle ends. It makes every
// screen but None, as a widget of the kind the cycle's table names for it: a missing screen or
// one of another kind is a fault of the program, which the cycle throws as std::logic_error.
class ScreenFactory {
public:
    virtual ~ScreenFactory() = default;
    virtual CycleScreen* make(ScreenId screen, Session& session) = 0;
};

class ScreenCycle : public QObject {
    Q_OBJECT
public:
    using Screen = ScreenId;

    ScreenCycle(Session& session, std::unique_ptr<ScreenFactory> factory, QObject* parent = nullptr);
    ~ScreenCycle() override;

    Screen current() const { return m_current; }
    // The screen once it has been made, else nullptr (always for None).
    CycleScreen* screen(Screen which) const { return m_screens[std::size_t(which)]; }
    QWidget* currentWidget() const { return screen(m_current); }
    // The program's own widget for `which`, as its row names it; nullptr for None.
    static CycleScreen* makeProgramScreen(Screen which, Session& session);

    // Makes the selection screen and shows it. False (after the message) when a data error keeps
    // it from being made or shown.
    bool openSelection();

    static QString catalogueName() { return QStringLiteral("目次と印刷の画面"); }

    // How the teachers' passcode is asked before the catalogue screen opens (tests answer it);
    // by default the password dialog.
    void setPasscodePrompt(PasscodePrompt prompt) { m_passcodePrompt = std::move(prompt); }

public slots:
    void showStudent();     // nameConfirmed()
    void showSelection();   // backRequested()
    void startDrill();      // drillRequested(), againRequested(): the visit's chosen level
    void showFinish();      // the drill's finished()
    void endAfterError(const QString& message); // fatalError(): the message has been shown
    void openGraph();
    void openPrint();
    void returnToStudent(); // the graph's backRequested(): the per-student screen as it was
    void openCatalogue();   // catalogueRequested(): only with the teachers' passcode
    void leaveCatalogue();  // the catalogue's backRequested(): the selection, without a content
    void showVersion();     // versionRequested(): the version box over the selection screen
    void leave();           // launcherRequested()

signals:
    // The user asked to go back to the launcher: the program starts it and ends.
    void launcherRequested();
    // The user closed the screen's window (window manager): the program ends.
    void closedByUser();
    // A screen met an error the program cannot go on from (the message has been shown).
    void fatalErrorMet();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the selection screen and lets `enter` bring it up to date; a data error is told over
    // it and the screen stays.
    void backToSelection(const std::function<void(SelectionScreen&)>& enter);
    struct Row;
    static const Row& row(Screen which);
    template <class Kind, class Widget>
    static constexpr Row entry(Screen screen, void (*connectTo)(ScreenCycle&, CycleScreen*));

    // The screen `which`, made by the factory, watched and connected as its row says the first
    // time; a DataError of its making passes to the caller.
    CycleScreen* ensure(Screen which);
    template <class Kind> Kind* made(Screen which) const { return static_cast<Kind*>(screen(which)); }
    // Opens a teachers' screen of the per-student screen (a ToolScreen that returns to it with
    // backRequested()), making it the first time.
    void openToolScreen(Screen which);
    void switchTo(Screen screen);
    void hideOthers(QWidget* keep);   // every screen but `keep` (nullptr: every screen)
    void openGraphScreen(bool othersShown);
    void startAgain();

    Session& m_session;
    std::unique_ptr<ScreenFactory> m_factory;
    std::array<QPointer<CycleScreen>, kScreenIds> m_screens;
    PasscodePrompt m_passcodePrompt;
    std::unique_ptr<BASEFRM> m_wait;
    Screen m_current = Screen::None;
    bool m_ended = false;   // after a fatal error nothing is shown any more
};

} // namespace kz
