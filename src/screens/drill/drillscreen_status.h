#pragma once
// The drill screen's status panel: the student, school, level and attempt numbers, the minutes
// since the name was chosen, the time counter, the time bar with its pass and minimum marks,
// the 30 countdown ticks and the ten wrong-answer lamps.

#include <QFrame>
#include <array>

class QLabel;

namespace kz {

class DrillController;

// The full bar, the elapsed bar and the two marks (fractions of the full width).
class DrillTimeBar : public QWidget {
    Q_OBJECT
public:
    explicit DrillTimeBar(QWidget* parent = nullptr);
    void set(double elapsed, double pass, double minimum, bool minimumShown);
    double elapsedFraction() const { return m_elapsed; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_elapsed = 0, m_pass = 0, m_minimum = 0;
    bool m_minimumShown = false;
};

// Countdown ticks 10-39: 10 green, 10 yellow, 10 red; a hidden tick leaves an empty place.
class DrillTicks : public QWidget {
    Q_OBJECT
public:
    explicit DrillTicks(QWidget* parent = nullptr);
    void set(const std::array<bool, 40>& hidden);
    bool hidden(int t) const { return t >= 0 && t < 40 && m_hidden[t]; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::array<bool, 40> m_hidden{};
};

class DrillStatusPanel : public QFrame {
    Q_OBJECT
public:
    explicit DrillStatusPanel(QWidget* parent = nullptr);
    void render(const DrillController& c, double barWidth);
    void setUnit(double u);   // pixels per pixel of a 1024 × 768 screen

private:
    QLabel* add(const QString& name, const QString& text = {});

    QLabel *m_name, *m_grade, *m_school, *m_minutes, *m_level, *m_levelAttempt, *m_totalAttempt;
    QLabel *m_counter, *m_remaining, *m_page, *m_title, *m_author;
    DrillTimeBar* m_bar;
    DrillTicks* m_ticks;
    std::array<QFrame*, 11> m_lamps{};
    double m_nameSize = 16.8;
    double m_unit = 1;
};

} // namespace kz
