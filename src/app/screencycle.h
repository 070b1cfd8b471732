#pragma once
// ScreenCycle: shows one screen of the program at a time and switches on the screens' signals.
//
//   selection --nameConfirmed()--> per-student --backRequested()--> selection
//   per-student --drillRequested(level, practice)--> drill (refused while it is not built)
//   selection --launcherRequested()--> back to the launcher (the program ends)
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
};

class ScreenCycle : public QObject {
    Q_OBJECT
public:
    enum class Screen { None, Selection, Student };

    ScreenCycle(Session& session, std::unique_ptr<ScreenFactory> factory, QObject* parent = nullptr);
    ~ScreenCycle() override;

    Screen current() const { return m_current; }
    QWidget* selectionScreen() const { return m_selection; }
    QWidget* studentScreen() const { return m_student; }
    QWidget* currentWidget() const;

    // Makes the selection screen and shows it. False (after a message) when it cannot be made.
    bool openSelection();

    static QString drillNotReadyText() { return QStringLiteral("ドリル画面はまだ用意されていません。"); }
    static QString notReadyText(const QString& what);

public slots:
    void showStudent();     // nameConfirmed()
    void showSelection();   // backRequested()
    void startDrill(int level, bool practice);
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectSelection(QWidget* w);
    void connectStudent(QWidget* w);
    void switchTo(Screen screen, QWidget* widget);
    void hideOthers(QWidget* keep);
    void tell(QWidget* screen, const QString& text);

    Session& m_session;
    std::unique_ptr<ScreenFactory> m_factory;
    QPointer<QWidget> m_selection;
    QPointer<QWidget> m_student;
    std::unique_ptr<BASEFRM> m_wait;
    Screen m_current = Screen::None;
};

} // namespace kz
