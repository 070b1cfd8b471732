#pragma once
// FrmTimeData: the level settings editor. A teacher changes the per-level thresholds of the
// content in a grid, one row per level, typing into the entry box over the current cell; beside
// the grid, what the column means, how the level's recorded times are spread and what the values
// now in the grid would mean for the students. The rules are LevelEditor's.

#include "platform/cataloguelock.h"
#include "screens/kit/twipslayout.h"
#include "screens/kit/screen.h"
#include "settings/frequencies.h"
#include "settings/leveleditor.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace kz {

struct Session;
class WaitingPanel;

class FrmTimeData : public ToolScreen {
    Q_OBJECT
public:
    explicit FrmTimeData(Session& session, QWidget* parent = nullptr);
    ~FrmTimeData() override;

    // Loads the content's table and starts on level 1's target time. DataError passes on.
    void activate() override;

    const LevelEditor& editor() const { return m_editor; }

public slots:
    void restore();   // "元に戻す"
    bool save();      // "更新記録"; false when nothing was written
    void goBack();    // "戻る"

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showGrid();
    void showCell(int row, int column);
    void placeBox();
    void refreshFigures();
    void afterEdit();
    void restoreDroppingChanges();

    Session& m_session;
    LevelEditor m_editor;
    PosixCatalogueLock m_lock;
    FrequencyCache m_frequencies;
    twips::Layout m_layout;

    QTableWidget* m_grid = nullptr;
    QLineEdit* m_box = nullptr;
    QLabel* m_explanation = nullptr;
    QLabel* m_figures = nullptr;
    QListWidget* m_all = nullptr;
    QListWidget* m_first = nullptr;
    WaitingPanel* m_notice = nullptr;
};

} // namespace kz
