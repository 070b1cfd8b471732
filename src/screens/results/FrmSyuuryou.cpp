/*
 * Shows the outcome of an attempt, plays its sounds and then offers the way on. activate() clears
 * the per-activation state, has recountForFinish build m_outcome and fills the labels from it. It
 * then queues playSounds() to run once the screen has painted. playSounds() plays each sound in
 * turn and, when all have finished, starts the half-second timer. halfSecondElapsed() hides the
 * target panel and shows the buttons, and the first button pressed after that sets m_leaving.
 * Every widget is placed in twips through m_layout, which resizeEvent re-applies to the window's
 * size.
 */
#include "screens/results/FrmSyuuryou.h"

#include "screens/kit/messages.h"
#include "screens/kit/twipslayout.h"
#include "screens/kit/session.h"
#include "platform/cueplayer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace kz {
namespace {

// The pause between the last sound and the buttons appearing.
constexpr int kHalfSecondMs = 500;

// Places on the page (twips of 15360 × 11520).
const QRect kTitle{480, 300, 14400, 960};
const QRect kName{480, 1380, 7440, 900};
const QRect kLevel{8040, 1380, 6840, 900};
const QRect kCount{720, 2400, 6960, 720};
const QRect kSlash{7680, 2400, 480, 720};
const QRect kDayTotal{8160, 2400, 4320, 720};
const QRect kResult{480, 3360, 14400, 1440};
const QRect kPoints{480, 4920, 14400, 960};
const QRect kRecord{480, 6000, 14400, 1200};
const QRect kCleared{480, 7320, 14400, 1080};
const QRect kTarget{1680, 8400, 12000, 2520}; // over the buttons, which come after it
// Centred when shown without the other button: 5640 + 4080 / 2 = 7680, half of 15360. Beside it,
// the two buttons leave 480 twips on each side of 7680.
const QRect kMenuBeside{3120, 9360, 4080, 1200};
const QRect kMenuAlone{5640, 9360, 4080, 1200};
const QRect kAgain{8160, 9360, 4080, 1200};
const QRect kKept{480, 10680, 14400, 720};

// Lets paints and timers run while a cue plays; clicks and keys stay queued rather than being
// handled now.
void letEventsRun()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

FrmSyuuryou::FrmSyuuryou(Session& session, QWidget* parent)
    : FinishScreen(parent), m_session(session)
{
    setObjectName(QStringLiteral("FrmSyuuryou"));
    setWindowTitle(QStringLiteral("関連図"));
    // One face for the Japanese text and the digits among it: a line such as the points line
    // would otherwise take its digits from another font than its words.
    QFont face(QStringLiteral("IPAGothic"));
    face.setStyleHint(QFont::SansSerif);
    setFont(face);

    // Each label is registered with m_layout, which sizes its rectangle and type from the window's
    // size whenever the layout is applied.
    m_title = addLabel("titleLine", kTitle, 26, true);
    m_name = addLabel("nameLine", kName, 24);
    m_level = addLabel("levelLine", kLevel, 24);
    m_count = addLabel("countLine", kCount, 18);
    // The count and the day's total are aligned towards the slash between them, so the three read
    // as one line.
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_slash = addLabel("slashLabel", kSlash, 18);
    m_slash->setText(finishtext::slash());
    m_dayTotal = addLabel("dayTotalLine", kDayTotal, 18);
    m_dayTotal->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_result = addLabel("resultLine", kResult, 44, true);
    m_result->setStyleSheet(QStringLiteral("QLabel { color: #10206a; }"));
    m_points = addLabel("pointsLine", kPoints, 26);
    m_points->setStyleSheet(QStringLiteral("QLabel { color: #1d5a1d; }"));
    m_record = addLabel("recordLine", kRecord, 36, true);
    m_record->setStyleSheet(QStringLiteral("QLabel { color: #d01010; }"));
    m_cleared = addLabel("levelClearedLabel", kCleared, 30, true);
    m_cleared->setStyleSheet(QStringLiteral("QLabel { color: #b03000; }"));
    m_kept = addLabel("keptLine", kKept, 16, true);
    m_kept->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    m_kept->setWordWrap(true);
    m_target = addLabel("targetPanel", kTarget, 36, true);
    m_target->setText(finishtext::targetCleared());
    m_target->setWordWrap(true);
    m_target->setStyleSheet(QStringLiteral(
        "QLabel { background: #fff3a0; color: #c00000; border: 4px solid #e08000; }"));

    // Both buttons start hidden; halfSecondElapsed shows them.
    m_menu = addButton("menuButton", finishtext::toMenu(), kMenuBeside);
    m_again = addButton("againButton", finishtext::onceMore(), kAgain);
    connect(m_menu, &QPushButton::clicked, this, &FrmSyuuryou::toMenu);
    connect(m_again, &QPushButton::clicked, this, &FrmSyuuryou::onceMore);

    m_halfSecond.setSingleShot(true);
    m_halfSecond.setInterval(kHalfSecondMs);
    connect(&m_halfSecond, &QTimer::timeout, this, &FrmSyuuryou::halfSecondElapsed);

    // Shown only when the outcome calls for them.
    for (QLabel* l : {m_record, m_cleared, m_target})
        l->hide();
    resize(1024, 768);
}

FrmSyuuryou::~FrmSyuuryou() = default;

// Labels are centred by default, and callers re-align them afterwards where needed.
QLabel* FrmSyuuryou::addLabel(const char* name, QRect twips, double points, bool bold)
{
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    m_layout.place(l, twips, points);
    return l;
}

// Buttons are hidden until the half-second timer fires and take 22-point text.
QPushButton* FrmSyuuryou::addButton(const char* name, const QString& caption, QRect twips)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->hide();
    m_layout.place(b, twips, 22);
    return b;
}

void FrmSyuuryou::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, then the twips rectangles are recomputed for the new size.
    QWidget::resizeEvent(event);
    m_layout.apply(this);
}

void FrmSyuuryou::paintEvent(QPaintEvent*)
{
    // The background stretched over the whole screen.
    QPainter p(this);
    // The gradient spans the current height, so it is rebuilt on each paint and follows any
    // resize.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(214, 236, 255));
    g.setColorAt(1, QColor(255, 250, 226));
    p.fillRect(rect(), g);
}

void FrmSyuuryou::activate()
{
    // Raising the counter makes any playSounds still queued or running from an earlier activation
    // return. Stopping the timer keeps an earlier run's buttons from appearing.
    ++m_activation;
    m_halfSecond.stop();
    m_soundsDone = false;
    m_leaving = false;
    m_menu->hide();
    m_again->hide();
    // Re-enabled because toMenu and onceMore disabled them on the last visit.
    m_menu->setEnabled(true);
    m_again->setEnabled(true);

    Visit& visit = m_session.visit;
    const int level = visit.level();
    const int student = visit.student().number;
    // Provisional text: if the recount throws, this line stays and nothing below runs, so
    // visit.recordsTold() is not reached either.
    m_count->setText(provisionalCountLine(m_session.tables, level, student));

    FinishFacts facts;
    facts.studentName = visit.student().name;
    facts.contentCaption = visit.contentCaption();
    facts.student = student;
    facts.level = level;
    facts.resultTime = visit.lastResult().resultTime;
    facts.end = visit.lastResult().endReason;
    facts.flags = visit.lastResult().flags;

    m_outcome = recountForFinish(facts, m_session.tables, m_session.resultsFile(), visit.levels(),
                                 m_session.now());
    visit.recordsTold();

    const FinishOutcome& o = m_outcome;
    m_name->setText(o.nameLine);
    m_title->setText(o.titleLine);
    m_level->setText(o.levelLine);
    m_count->setText(o.countLine);
    m_dayTotal->setText(o.dayTotalLine);
    m_result->setText(o.resultLine);
    m_points->setText(o.pointsLine);
    m_kept->setText(o.keptLine);
    // The kept line takes space only when it has text.
    m_kept->setVisible(!o.keptLine.isEmpty());
    m_record->setText(o.recordLine);
    m_record->setVisible(o.recordLineShown);
    m_cleared->setText(finishtext::levelCleared());
    m_cleared->setVisible(o.levelClearedShown);
    m_target->setVisible(o.targetPanelShown);
    // The target panel lies over the button area and was created before the buttons, so it is
    // raised above them.
    m_target->raise();

    // The sounds follow once the screen has been shown and painted.
    const int activation = m_activation;
    // The zero-delay timer runs after the current events, once the new texts can be painted. The
    // captured number ties this call to this activation.
    QTimer::singleShot(0, this, [this, activation] { playSounds(activation); });
}

void FrmSyuuryou::playSounds(int activation)
{
    if (activation != m_activation)
        return;
    // Playing a cue and processing events may delete this widget. self becomes null if that
    // happens, so the loop checks it before touching members.
    QPointer<FrmSyuuryou> self(this);
    // Forces the paint now so the result is on screen before a cue that may block.
    if (isVisible())
        repaint();
    letEventsRun();
    for (const FinishSound& s : m_outcome.sounds) {
        if (!self || activation != m_activation)
            return;
        // A non-zero cue slot plays the configured cue; otherwise the fixed file is played.
        const SoundOutcome r = s.cueSlot ? m_session.cues.playCue(s.cueSlot)
                                         : m_session.cues.playFixed(s.fixedFile);
        letEventsRun();
        if (!self || activation != m_activation)
            return;
        // A failure that ends the program leaves m_soundsDone false and the buttons hidden, and
        // the screen cycle hears it through fatalError.
        if (r.endProgram) {
            m_halfSecond.stop();
            showMessage(this, MessageIcon::Critical, r.message, r.title);
            emit fatalError(r.message);
            return;
        }
    }
    m_soundsDone = true;
    // The timer starts only after every sound has played.
    m_halfSecond.start();
}

void FrmSyuuryou::halfSecondElapsed()
{
    // Stopped here too because the slot is public and may be called directly.
    m_halfSecond.stop();
    m_target->hide();
    const FinishOutcome::AfterTimer& a = m_outcome.afterTimer;
    m_cleared->setText(a.levelClearedText);
    m_cleared->setVisible(a.levelClearedShown);
    // The menu button's place depends on whether "もう一度" is offered, so it is re-placed and the
    // layout re-applied before it is shown.
    m_layout.place(m_menu, a.offerOnceMore ? kMenuBeside : kMenuAlone, 22);
    m_layout.apply(this);
    m_again->setVisible(a.offerOnceMore);
    m_menu->show();
    m_menu->setFocus();
}

void FrmSyuuryou::toMenu()
{
    // The first press wins: the buttons are disabled and any further click or Enter emits nothing.
    if (m_leaving)
        return;
    m_leaving = true;
    m_menu->setEnabled(false);
    m_again->setEnabled(false);
    emit menuRequested();
}

void FrmSyuuryou::onceMore()
{
    if (m_leaving)
        return;
    m_leaving = true;
    m_menu->setEnabled(false);
    m_again->setEnabled(false);
    emit againRequested();
}

void FrmSyuuryou::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the button that has the focus, as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Only a visible, enabled button that has the focus is clicked; every other key goes to
        // the base class.
        for (QPushButton* b : {m_menu, m_again})
            if (focusWidget() == b && b->isVisible() && b->isEnabled()) {
                b->click();
                return;
            }
    }
    QWidget::keyPressEvent(event);
}

} // namespace kz
