#pragma once
// namesel: the selection screen, the program's home. The student picks the content to practise,
// then his or her own name from a list showing today's and all-time counts or points; the
// teacher also reaches the catalogue and printing screen from here.

#include "results/namelist.h"
#include "screens/kit/twipslayout.h"
#include "screens/kit/screen.h"
#include "screens/kit/teachersignin.h"

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListView;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStringListModel;

namespace kz {

struct Session;
class DataError;
class WaitingPanel;

class namesel : public SelectionScreen {
    Q_OBJECT
public:
    static QString promptText() { return QStringLiteral("実施する内容を選びなさい"); }
    static QString chooseContentTitle() { return QStringLiteral("内容を選びなさい"); }
    // "まだ" + caption + "の問題がありません。他の項目を選びなさい"
    static QString noWorksheetsText(const QString& caption);

    // Asks the teachers' passcode for a name containing "先生".
    using PasscodeAsker = std::function<TeacherSignIn(QWidget* parent, const QString& programFolder)>;

    // Loads the screen (`openSelectionScreen`).
    explicit namesel(Session& session, QWidget* parent = nullptr);
    ~namesel() override;

    // Reads the catalogue again and shows the content panel when no content is chosen.
    void openSelectionScreen();

    void setPasscodeAsker(PasscodeAsker asker) { m_askPasscode = std::move(asker); }

    const NameList& nameList() const { return m_list; }
    int displayMode() const { return m_displayMode; }

public slots:
    // Activation (also formactive2): once a content is chosen, rebuilds the name part with fresh
    // counts. Runs each time the screen is shown again.
    void activate() override;
    // 名簿表示 on the screen: reads roster and results, then refills the name list.
    void rebuildNameList();
    void setDisplayMode(int mode);
    void setGradeFilter(const QString& filter);
    // The catalogue screen's "戻る": forgets the chosen content and loads the screen again with
    // the catalogue as it is now.
    void reopenWithoutContent() override;
    // The name "O.K.": confirms the chosen name.
    void confirmName();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildContentPanel();
    void buildNamePage();

    void onContentClicked(int row);
    void chooseContent();
    void finishContentRefusal();
    void showContentPanel();
    void onNameClicked(int line);
    void onNameDoubleClicked(int line);
    void showWaiting(bool on);
    void showError(const DataError& e);
    void showRosterProblems();
    void playNoNameCue();

    Session& m_session;
    PasscodeAsker m_askPasscode;

    int m_picked = 0;            // the content picked in the list (1-based); 0 = none
    int m_pickedStudent = 0;     // the student of the name picked in the list; 0 = none
    int m_displayMode = namemode::PointsTodayTotal;
    NameList m_list;
    bool m_busy = false;         // a rebuild or a confirmation is running
    bool m_settingControls = false;

    QWidget* m_page = nullptr;          // the name part
    QWidget* m_contentPanel = nullptr;  // covers the page while no content is chosen
    twips::Layout m_layout;

    QLabel* m_catalogueTitle = nullptr;
    QLabel* m_prompt = nullptr;
    QListWidget* m_contentList = nullptr;
    QPushButton* m_contentOk = nullptr;

    QLabel* m_contentTitle = nullptr;
    QListView* m_nameView = nullptr;
    QStringListModel* m_nameModel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_numberLabel = nullptr;
    QPushButton* m_nameOk = nullptr;
    QButtonGroup* m_modes = nullptr;
    QComboBox* m_gradeFilter = nullptr;
    QPushButton* m_launcherZero = nullptr;
    QLabel* m_versionLabel = nullptr;
    WaitingPanel* m_waiting = nullptr;
};

} // namespace kz
