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
// The waiting screen (BASEFRM) covers every change. The kinds of screen and their signals are
// in screens/kit/screen.h; the tests give the cycle small stand-ins of those kinds.

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>

#include "screens/kit/screen.h"
#include "screens/kit/teachersignin.h"

namespace kz {

struct Session;
class BASEFRM;

// Makes the screens of the cycle, each once; they are kept until the cycle ends. A screen that
// is not built yet is returned as nullptr and the cycle says so.
class ScreenFactory {
public:
    virtual ~ScreenFactory() = default;
    virtual SelectionScreen* makeSelection(Session& session) = 0;
    virtual StudentScreen* makeStudent(Session& session) = 0;
    // nullptr: the drill is refused with a message.
    virtual DrillScreen* makeDrill(Session& session);
    // nullptr: the per-student screen is shown in its place.
    virtual FinishScreen* makeFinish(Session& session);
    // The teachers' screens of the per-student screen; nullptr: not available yet (said so).
    virtual ToolScreen* makeLevelEditor(Session& session);
    // The catalogue screen of the selection screen's "印刷へ"; nullptr: not available yet (said so).
    virtual CatalogueScreen* makeCatalogue(Session& session);
    // The results graph of "個人ﾀｲﾑ"'s "グラフ" and "印刷"; nullptr: not available yet (said so).
    virtual GraphScreen* makeGraph(Session& session);
    // The results data screen of "データ変更"; nullptr: not available yet (said so).
    virtual ToolScreen* makeDataManagement(Session& session);
};

class ScreenCycle : public QObject {
    Q_OBJECT
public:
    enum class Screen { None, Selection, Student, Drill, Finish, LevelEditor, Catalogue, Graph, DataManagement };

    ScreenCycle(Session& session, std::unique_ptr<ScreenFactory> factory, QObject* parent = nullptr);
    ~ScreenCycle() override;

    Screen current() const { return m_current; }
    SelectionScreen* selectionScreen() const { return m_selection; }
    StudentScreen* studentScreen() const { return m_student; }
    DrillScreen* drillScreen() const { return m_drill; }
    FinishScreen* finishScreen() const { return m_finish; }
    ToolScreen* levelEditorScreen() const { return m_levelEditor; }
    CatalogueScreen* catalogueScreen() const { return m_catalogue; }
    GraphScreen* graphScreen() const { return m_graph; }
    ToolScreen* dataManagementScreen() const { return m_dataManagement; }
    QWidget* currentWidget() const;

    // Makes the selection screen and shows it. False (after a message) when it cannot be made.
    bool openSelection();

    static QString drillNotReadyText() { return QStringLiteral("ドリル画面はまだ用意されていません。"); }
    static QString notReadyText(const QString& what);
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
    void openDataManagement();
    void openLevelEditor();
    void openGraph();
    void openPrint();
    void returnToStudent(); // the graph's backRequested(): the per-student screen as it was
    void openCatalogue();   // catalogueRequested(): only with the teachers' passcode
    void leaveCatalogue();  // the catalogue's backRequested(): the selection, without a content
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
    // Opens a teachers' screen of the per-student screen, making it the first time; `name` says
    // which screen is not available when the factory has none.
    void openToolScreen(QPointer<ToolScreen>& screen, Screen kind,
                        ToolScreen* (ScreenFactory::*make)(Session&), const QString& name);
    void watch(CycleScreen* screen);
    void switchTo(Screen screen, QWidget* widget);
    void hideOthers(QWidget* keep);   // every screen but `keep` (nullptr: every screen)
    std::array<QWidget*, 8> screens() const;
    void tell(QWidget* screen, const QString& text);
    void openGraphScreen(bool othersShown);

    Session& m_session;
    std::unique_ptr<ScreenFactory> m_factory;
    QPointer<SelectionScreen> m_selection;
    QPointer<StudentScreen> m_student;
    QPointer<DrillScreen> m_drill;
    QPointer<FinishScreen> m_finish;
    QPointer<ToolScreen> m_levelEditor;
    QPointer<CatalogueScreen> m_catalogue;
    PasscodePrompt m_passcodePrompt;
    QPointer<GraphScreen> m_graph;
    QPointer<ToolScreen> m_dataManagement;
    std::unique_ptr<BASEFRM> m_wait;
    Screen m_current = Screen::None;
    bool m_ended = false;   // after a fatal error nothing is shown any more
};

} // namespace kz
