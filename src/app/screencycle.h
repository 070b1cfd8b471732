#pragma once
// ScreenCycle: shows one screen of the program at a time and switches on the screens' signals.
//
//   selection --nameConfirmed()--> per-student --backRequested()--> selection
//   per-student --drillRequested(level, practice)--> drill (begin())
//   drill --finished()--> finish screen (activate())      drill --backToStudent()--> per-student
//   finish --menuRequested()--> per-student               finish --againRequested()--> drill
//   drill or finish --fatalError(QString)--> the program ends
//   selection --launcherRequested()--> back to the launcher (the program ends)
// The waiting screen (BASEFRM) covers every change.
//
// The cycle connects to the screens by their signal names, so any widget that declares them can
// take a screen's place (the tests use small stand-ins).

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;

namespace kz {

struct Session;
class BASEFRM;

// Makes the screens of the cycle. The selection and per-student screens are made once and kept;
// a screen that is not built yet is returned as nullptr and the cycle says so.
class ScreenFactory {
public:
    virtual ~ScreenFactory() = default;
    // Declares nameConfirmed(), catalogueRequested(), launcherRequested().
    virtual QWidget* makeSelection(Session& session) = 0;
    // Declares drillRequested(int, bool), backRequested(), dataManagementRequested(),
    // levelEditorRequested(), graphRequested(), printRequested(); its activate() slot runs each
    // time it is shown.
    virtual QWidget* makeStudent(Session& session) = 0;
    // Declares finished(), backToStudent(), fatalError(QString); its begin() slot starts an
    // attempt at the session's current level. nullptr: the drill is refused with a message.
    virtual QWidget* makeDrill(Session& session);
    // Declares menuRequested(), againRequested(), fatalError(QString); its activate() slot runs
    // each time it is shown. nullptr: the per-student screen is shown in its place.
    virtual QWidget* makeFinish(Session& session);
};

class ScreenCycle : public QObject {
    Q_OBJECT
public:
    enum class Screen { None, Selection, Student, Drill, Finish };

    ScreenCycle(Session& session, std::unique_ptr<ScreenFactory> factory, QObject* parent = nullptr);
    ~ScreenCycle() override;

    Screen current() const { return m_current; }
    QWidget* selectionScreen() const { return m_selection; }
    QWidget* studentScreen() const { return m_student; }
    QWidget* drillScreen() const { return m_drill; }
    QWidget* finishScreen() const { return m_finish; }
    QWidget* currentWidget() const;

    // Makes the selection screen and shows it. False (after a message) when it cannot be made.
    bool openSelection();

    static QString drillNotReadyText() { return QStringLiteral("ドリル画面はまだ用意されていません。"); }
    static QString notReadyText(const QString& what);

public slots:
    void showStudent();     // nameConfirmed()
    void showSelection();   // backRequested()
    void startDrill(int level, bool practice);   // drillRequested(), "もう一度"
    void showFinish();      // the drill's finished()
    void onceMore();        // "もう一度": the same level once more, as an attempt
    void endAfterError(const QString& message); // fatalError(): the message has been shown
    void openDataManagement();
    void openLevelEditor();
    void openGraph();
    void openPrint();
    void openCatalogue();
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
    void connectSelection(QWidget* w);
    void connectStudent(QWidget* w);
    void connectDrill(QWidget* w);
    void connectFinish(QWidget* w);
    void switchTo(Screen screen, QWidget* widget);
    void hideOthers(QWidget* keep);
    void tell(QWidget* screen, const QString& text);

    Session& m_session;
    std::unique_ptr<ScreenFactory> m_factory;
    QPointer<QWidget> m_selection;
    QPointer<QWidget> m_student;
    QPointer<QWidget> m_drill;
    QPointer<QWidget> m_finish;
    std::unique_ptr<BASEFRM> m_wait;
    Screen m_current = Screen::None;
    bool m_ended = false;   // after a fatal error nothing is shown any more
};

} // namespace kz
