#pragma once
// seisekitime1: the per-student screen, the student's home between drills. One column per level
// with its start and practice buttons, the student's counters and the level's results list; the
// lists switch together between rankings by points or best time, today's attempts and the
// attempts of a period; the teacher also reaches data management, the level editor, the graph
// and printing from here. Every figure and row comes from the results model.

#include "results/views.h"
#include "results/viewslevels.h"
#include "screens/kit/twipslayout.h"
#include "screens/kit/screen.h"

#include <memory>
#include <utility>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;

namespace kz {

struct Session;
class LevelColumn;
class WaitingPanel;

class seisekitime1 : public StudentScreen {
    Q_OBJECT
public:
    static QString viewWaitText() { return QStringLiteral("Just a momento, please."); }

    explicit seisekitime1(Session& session, QWidget* parent = nullptr);
    ~seisekitime1() override;

    const ViewRequest& request() const;
    const LevelStrip& strip() const { return m_strip; }
    bool keysAccepted() const { return m_keysAccepted; }
    bool building() const { return m_building; }
    int levelCount() const { return int(m_columns.size()); }

public slots:
    // Runs each time the screen is shown: counts the attempts again, writes the header and the
    // level lines, returns to the points kind with the cumulative ranking and applies the level
    // rules; keys are accepted once it has finished.
    void activate() override;
    // The kind buttons ("ﾀｲﾑ表示", "ﾎﾟｲﾝﾄ表示", "個人ﾀｲﾑ") and the list buttons (1-3).
    void chooseKind(kz::ViewKind kind);
    void chooseList(int list);
    void choosePeriod(int item);           // 0-4
    void chooseGradeFilter(const QString& filter);
    // A start button, its key or its caption; "練習" with `practice`.
    void startLevel(int level, bool practice = false);
    void goBack();                          // "戻る(0)"

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildHeader();
    void buildControls();
    void buildPanels();
    void buildKeys();
    void layoutPage();
    void layoutStrip();
    void makeColumns(int count);

    void writeLines();
    void applyLevelRules();
    void switchView(const ViewRequest& request);
    // Builds the lists of `request`. False when a newer build took its place meanwhile.
    bool buildLists(const ViewRequest& request, QProgressBar* bar);
    std::vector<int> fillOrder() const;
    void setViewControlsEnabled(bool on);
    void showViewControls();
    void handleKey(QChar key);
    void showActivationPanel(bool on);
    void showViewPanel(bool on);

    Session& m_session;

    LevelStrip m_strip;
    StripLayout m_layout;
    bool m_keysAccepted = false;
    bool m_building = false;
    quint64 m_buildGeneration = 0;
    bool m_settingControls = false;

    QWidget* m_page = nullptr;
    twips::Layout m_placed;
    QLabel* m_nameLine = nullptr;
    QLabel* m_numberLine = nullptr;
    QLabel* m_title = nullptr;
    int m_titlePoints = 24;
    QLabel* m_minutesLine = nullptr;
    QLabel* m_todayTotalLine = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_dataButton = nullptr;
    QWidget* m_dataPanel = nullptr;

    QButtonGroup* m_kinds = nullptr;
    QButtonGroup* m_lists = nullptr;
    QComboBox* m_period = nullptr;
    QComboBox* m_gradeFilter = nullptr;
    QPushButton* m_graph = nullptr;
    QPushButton* m_print = nullptr;
    QLabel* m_columnHeader = nullptr;

    QWidget* m_stripArea = nullptr;  // clips the columns to the strip
    QScrollBar* m_scroll = nullptr;
    std::pair<int, int> m_stripOwner{-1, -1};   // content and student the strip was last shown to
    std::vector<LevelColumn*> m_columns; // level l at [l - 1]

    WaitingPanel* m_activationPanel = nullptr;
    QProgressBar* m_activationBar = nullptr;
    WaitingPanel* m_viewPanel = nullptr;
    QProgressBar* m_viewBar = nullptr;
};

} // namespace kz
