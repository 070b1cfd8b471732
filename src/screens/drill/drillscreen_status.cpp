/*
 * Draws the drill screen's status strip: a time bar, a row of countdown ticks and a panel of
 * labels and lamps. Nothing here keeps drill state. Each render call reads every value from the
 * DrillController, and setUnit rescales fonts and fixed sizes for the screen's size. render
 * divides the controller's pixel widths by the bar width it is given, so the time bar only ever
 * holds fractions. When the controller's name font size changes, render calls setUnit again with
 * the last unit, so setUnit must have run before render for the sizes to be right.
 */
#include "screens/drill/drillscreen_status.h"

#include "drill/attempt.h"
#include "drill/captions.h"
#include "screens/kit/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kz {

// ---------------------------------------------------------------- time bar

DrillTimeBar::DrillTimeBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("timeBar"));
    setMinimumHeight(12);
}

void DrillTimeBar::set(double elapsed, double pass, double minimum, bool minimumShown)
{
    // Clamping keeps every mark inside the bar; an elapsed value of 1.3 draws a full bar and no
    // more.
    m_elapsed = std::clamp(elapsed, 0.0, 1.0);
    m_pass = std::clamp(pass, 0.0, 1.0);
    m_minimum = std::clamp(minimum, 0.0, 1.0);
    m_minimumShown = minimumShown;
    update();
}

void DrillTimeBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // One pixel comes off the right and bottom so that drawRect's outline at the end stays inside
    // the widget.
    const QRect full = rect().adjusted(0, 0, -1, -1);
    const double w = full.width();
    p.fillRect(full, Qt::white);
    // The marks run from the bar's left edge: up to the minimum line pale orange, up to the
    // pass time pale green.
    if (m_minimumShown)
        p.fillRect(QRectF(full.left(), full.top(), m_minimum * w, full.height()), QColor(255, 220, 160));
    // Painted after the orange area, so the orange shows only past the pass mark; with pass 0.6
    // and minimum 0.8, orange is left between 60% and 80% of the width.
    p.fillRect(QRectF(full.left(), full.top(), m_pass * w, full.height()), QColor(190, 240, 190));
    const double h = full.height();
    // The elapsed bar takes the middle half of the height, so the pale areas show above and below
    // it.
    p.fillRect(QRectF(full.left(), full.top() + h * 0.25, m_elapsed * w, h * 0.5), QColor(40, 90, 220));
    p.setPen(QPen(QColor(0, 150, 0), 2));
    p.drawLine(QPointF(full.left() + m_pass * w, full.top()), QPointF(full.left() + m_pass * w, full.bottom()));
    if (m_minimumShown) {
        p.setPen(QPen(QColor(230, 120, 0), 2));
        p.drawLine(QPointF(full.left() + m_minimum * w, full.top()),
                   QPointF(full.left() + m_minimum * w, full.bottom()));
    }
    // The outline is drawn last, so it lies over the bars and the mark lines.
    p.setPen(Qt::black);
    p.drawRect(full);
}

// ---------------------------------------------------------------- countdown ticks

DrillTicks::DrillTicks(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("countdownTicks"));
    setMinimumHeight(10);
}

void DrillTicks::set(const std::array<bool, 40>& hidden)
{
    m_hidden = hidden;
    update();
}

void DrillTicks::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Only ticks 10 to 39 are drawn, as 30 equal cells; entries 0 to 9 of the array are never
    // painted. At a width of 300, step is 10 and tick 25 starts at x = 151 and is 8 wide.
    const double step = width() / 30.0;
    for (int t = 10; t < 40; ++t) {
        const QRectF r((t - 10) * step + 1, 1, step - 2, height() - 2);
        // Ticks 10-19 are green, 20-29 yellow and 30-39 red.
        const QColor c = t < 20 ? QColor(0, 170, 0) : t < 30 ? QColor(240, 200, 0) : QColor(220, 0, 0);
        // A hidden tick still gets its grey outline, so the row keeps its length.
        if (!m_hidden[t])
            p.fillRect(r, c);
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.drawRect(r);
    }
}

// ---------------------------------------------------------------- panel

QLabel* DrillStatusPanel::add(const QString& name, const QString& text)
{
    // Every label is a child of the panel, which lets setUnit reach all of them through
    // findChildren; the fixed captions get no object name.
    auto* l = new QLabel(text, this);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

DrillStatusPanel::DrillStatusPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("statusPanel"));
    setFrameShape(QFrame::StyledPanel);
    fillBackground(this, QColor(230, 240, 255));

    m_name = add(QStringLiteral("nameLabel"));
    m_grade = add(QStringLiteral("gradeLabel"));
    m_school = add(QStringLiteral("schoolLabel"));
    m_minutes = add(QStringLiteral("minutesLabel"));
    m_level = add(QStringLiteral("levelNameLabel"));
    m_levelAttempt = add(QStringLiteral("levelAttemptLabel"));
    m_totalAttempt = add(QStringLiteral("totalAttemptLabel"));
    m_counter = add(QStringLiteral("counterLabel"));
    m_remaining = add(QStringLiteral("remainingLabel"));
    m_page = add(QStringLiteral("pageLabel"));
    m_title = add(QStringLiteral("worksheetTitle"));
    m_author = add(QStringLiteral("authorLabel"));
    // The two changing numbers are right-aligned, and setUnit gives them a minimum width, so a
    // change in digit count does not move the labels after them.
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_remaining->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_bar = new DrillTimeBar(this);
    m_ticks = new DrillTicks(this);

    auto* top = new QHBoxLayout;
    top->addWidget(m_name);
    top->addWidget(m_grade);
    top->addSpacing(12);
    top->addWidget(add(QString(), QStringLiteral("レベル")));
    top->addWidget(m_level);
    top->addSpacing(12);
    top->addWidget(m_levelAttempt);
    top->addWidget(m_totalAttempt);
    top->addStretch(1);
    top->addWidget(m_school);
    top->addSpacing(12);
    top->addWidget(m_minutes);

    auto* mid = new QHBoxLayout;
    mid->addWidget(add(QString(), QStringLiteral("タイム")));
    mid->addWidget(m_counter);
    mid->addWidget(add(QString(), QStringLiteral("秒")));
    mid->addSpacing(16);
    mid->addWidget(add(QString(), QStringLiteral("残り")));
    mid->addWidget(m_remaining);
    mid->addWidget(add(QString(), QStringLiteral("問")));
    mid->addSpacing(16);
    mid->addWidget(m_page);
    mid->addSpacing(16);
    mid->addWidget(m_title);
    mid->addSpacing(8);
    mid->addWidget(m_author);
    mid->addStretch(1);
    auto* lamps = new QHBoxLayout;
    lamps->setSpacing(4);
    // Lamps use indexes 1 to 10; m_lamps[0] stays null.
    for (int k = 1; k <= 10; ++k) {
        auto* lamp = new QFrame(this);
        lamp->setObjectName(QStringLiteral("lamp%1").arg(k));
        // render compares this property with the lamp's new colour to decide whether the style
        // sheet must be rebuilt.
        lamp->setProperty("lit", false);
        m_lamps[k] = lamp;
        lamps->addWidget(lamp);
    }
    mid->addLayout(lamps);

    auto* bar = new QHBoxLayout;
    // Stretch factors 3 and 1 give the time bar three quarters of the row and the ticks one
    // quarter.
    bar->addWidget(m_bar, 3);
    bar->addWidget(m_ticks, 1);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 4, 8, 4);
    v->setSpacing(2);
    v->addLayout(top);
    v->addLayout(mid);
    v->addLayout(bar);
}

void DrillStatusPanel::setUnit(double u)
{
    m_unit = u;
    QFont f = font();
    // Labels are 15 px at unit 1, never below 8; at u = 0.8 they become 12 px.
    f.setPixelSize(std::max(8, int(std::lround(15 * u))));
    // This also sets the fixed captions; the name and the title are given their own fonts
    // afterwards.
    for (QLabel* l : findChildren<QLabel*>())
        l->setFont(f);
    QFont big = f;
    // With the default size of 16.8 at unit 1 this gives lround(21.0) = 21 px, bold.
    big.setPixelSize(std::max(9, int(std::lround(m_nameSize * 1.25 * u))));   // points at 96 dpi
    big.setBold(true);
    m_name->setFont(big);
    QFont title = f;
    title.setPixelSize(std::max(9, int(std::lround(17 * u))));
    title.setBold(true);
    m_title->setFont(title);
    const int lamp = std::max(8, int(std::lround(16 * u)));
    for (int k = 1; k <= 10; ++k)
        m_lamps[k]->setFixedSize(lamp, lamp);
    m_bar->setFixedHeight(std::max(10, int(std::lround(18 * u))));
    m_ticks->setFixedHeight(std::max(8, int(std::lround(14 * u))));
    // These widths are truncated, not rounded: at u = 0.75 the counter gets at least 45 px.
    m_counter->setMinimumWidth(int(60 * u));
    m_remaining->setMinimumWidth(int(30 * u));
}

void DrillStatusPanel::render(const DrillController& c, double barWidth)
{
    const DrillAttempt& a = c.attempt();
    // A change in the controller's name size rebuilds all fonts at the unit last set.
    if (c.nameFontSize() != m_nameSize) {
        m_nameSize = c.nameFontSize();
        setUnit(m_unit);
    }
    m_name->setText(a.studentName);
    m_grade->setText(a.grade);
    m_school->setText(a.schoolName);
    m_minutes->setText(QStringLiteral("%1分").arg(c.minutesSinceName()));
    m_level->setText(a.levelName);
    m_levelAttempt->setText(QStringLiteral("このレベル %1回目").arg(c.levelAttemptText()));
    m_totalAttempt->setText(QStringLiteral("通算 %1回目").arg(c.totalAttemptText()));
    m_counter->setText(c.counterText());
    const DrillPage* page = c.page();
    m_remaining->setText(QString::number(c.questionsLeft()));
    m_page->setText(QStringLiteral("%1ページ").arg(c.viewingPage()));
    m_title->setText(page ? page->sheet().title : QString());
    m_author->setText(page && !page->sheet().author.isEmpty() ? drilltext::authorLine(page->sheet().author) : QString());
    // The controller gives widths in pixels; a bar width of 0 or less is taken as 1 so the
    // division stays finite. An elapsed width of 150 on a 600 px bar gives 0.25.
    const double w = barWidth > 0 ? barWidth : 1;
    m_bar->set(c.elapsedBarWidth() / w, c.passMarkWidth() / w, c.minimumMarkWidth() / w, c.minimumMarkShown());
    // All 40 entries are copied, though DrillTicks paints only 10 to 39.
    std::array<bool, 40> hidden{};
    for (int t = 0; t < 40; ++t)
        hidden[t] = c.tickHidden(t);
    m_ticks->set(hidden);
    for (int k = 1; k <= 10; ++k) {
        QFrame* lamp = m_lamps[k];
        const bool red = c.lampRed(k);
        // Visibility is set on every render, but the style sheet is replaced only when the colour
        // changes or none has been set yet. A radius of half the width makes the square lamp
        // round.
        lamp->setVisible(c.lampShown(k));
        if (lamp->property("lit").toBool() != red || lamp->styleSheet().isEmpty()) {
            lamp->setProperty("lit", red);
            lamp->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid #555; border-radius: %2px; }")
                                    .arg(red ? QStringLiteral("#ff0000") : QStringLiteral("#ffffff"))
                                    .arg(lamp->width() / 2));
        }
    }
}

} // namespace kz
