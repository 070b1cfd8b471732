#pragma once
// One level's column of the per-student screen: its caption, start and practice buttons, the
// "やりすぎ禁止" notice, the target, recent and counter lines, and the level's results list.
// It shows the lines and rows it is given; it decides nothing.

#include "results/ranking.h"
#include "results/viewslevels.h"

#include <QAbstractListModel>
#include <QWidget>
#include <vector>

class QLabel;
class QListView;
class QPushButton;

namespace kz {

// The rows of one level's results list. Rows about the current student are tinted.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RowListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setRows(std::vector<ViewRow> rows, int currentStudent);
    void clear();
    const std::vector<ViewRow>& rows() const { return m_rows; }
    QStringList texts() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ViewRow> m_rows;
    int m_currentStudent = 0;
};

class LevelColumn : public QWidget {
    Q_OBJECT
public:
    LevelColumn(int level, QWidget* parent);

    int level() const { return m_level; }
    // Places the parts for a column `widthTwips` × `heightTwips` at `scale` pixels a twip.
    void layoutParts(int widthTwips, int heightTwips, double scale);

    void setLines(const QString& caption, const LevelLines& lines);
    void setState(const LevelButtonState& state);
    // 回数など表示: the two header labels back to "今日" and "今まで", the list emptied.
    void resetForView();
    void setRows(std::vector<ViewRow> rows, int currentStudent);
    void setListShown(bool shown);

    RowListModel* model() const { return m_model; }
    QListView* list() const { return m_list; }

signals:
    void startClicked(int level);
    void practiceClicked(int level);

private:
    int m_level;
    QPushButton* m_caption = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_practice = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_target = nullptr;
    QLabel* m_recent = nullptr;
    QLabel* m_todayHeader = nullptr;
    QLabel* m_totalHeader = nullptr;
    QLabel* m_todayLine = nullptr;
    QLabel* m_totalLine = nullptr;
    QListView* m_list = nullptr;
    RowListModel* m_model = nullptr;
};

} // namespace kz
