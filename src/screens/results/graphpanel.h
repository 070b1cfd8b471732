#pragma once
// GraphPanel: the results graph of the per-student screen. For the chosen student and each
// selected level a band with every attempt as a dot (red for a personal best), the personal
// bests labelled and a summary beside the school's figures; three bands a screen. The teacher
// may look at other students' graphs and print them. The figures are the results model's; the
// drawing is the renderer that also prints.

#include "results/graphrun.h"
#include "screens/kit/twipslayout.h"
#include "screens/kit/screen.h"

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace kz {

struct Session;
class GraphSurface;

class GraphPanel : public GraphScreen {
    Q_OBJECT
public:
    explicit GraphPanel(Session& session, QWidget* parent = nullptr);
    ~GraphPanel() override;

    // "グラフ": the visit's student, the other-students list hidden (shown with `othersShown`)
    // and unselected, the first three levels selected, text size 6; draws at once.
    void open(bool othersShown) override;

    int chosenStudent() const { return m_chosen; }
    double textSize() const { return m_textSize; }
    // The students' graphs of the last drawing, in the order drawn.
    const std::vector<GraphStudentRun>& runs() const { return m_runs; }
    // The screens of the last drawing (a student's three bands each) and the one shown (the last
    // one drawn, as when each screen clears the one before; earlier ones stay at hand).
    int screenCount() const { return int(m_screens.size()); }
    int shownScreen() const { return m_shown; }
    bool printOffered() const;

public slots:
    void draw();          // "表示"
    void print();         // "印刷"
    void showOthers();    // "他の人のデータを見る"
    void showScreen(int screen);
    void showPreviousScreen(); // "◀", PageUp
    void showNextScreen();     // "▶", PageDown
    void goBack();        // "戻る"

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ScreenPage {
        size_t run;
        int page;
    };
    void buildLists();
    void buildButtons();
    void buildKeys();
    std::vector<int> selectedLevels() const;
    std::vector<int> selectedStudents() const;
    // The graphs of `students`; false (after a message) when the results file cannot be read.
    bool computeRuns(const std::vector<int>& students, std::vector<GraphStudentRun>& out);
    void takeRuns(std::vector<GraphStudentRun> runs);
    void applyScale();

    Session& m_session;
    twips::Layout m_placed;
    GraphSurface* m_surface = nullptr;
    QListWidget* m_levels = nullptr;
    QListWidget* m_others = nullptr;
    QLabel* m_levelsCaption = nullptr;
    QLabel* m_pageLine = nullptr;
    QPushButton* m_showOthers = nullptr;
    QPushButton* m_show = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;

    int m_chosen = 0;
    double m_textSize = 6;
    std::vector<GraphStudentRun> m_runs;
    std::vector<ScreenPage> m_screens;
    int m_shown = -1;
    bool m_busy = false;       // reading or printing: clicks meanwhile are not taken
    bool m_selecting = false;  // the lists' selection is being set, not clicked
};

} // namespace kz
