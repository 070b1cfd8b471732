/*
 * Builds the panels beside the drill area and, on each render, shows only the ones the drill
 * controller's current page and practice session call for. DrillSidePanel stacks eight sub-panels,
 * each a widget with a margin-free vertical layout, and all of them start hidden. render() sets
 * their visibility, copies texts, rows and candidates from the controller, and moves focus to a
 * newly shown next button so Enter carries on. setUnit() and resizes set font and button sizes and
 * refit the sentence display. That display's height is measured over the widest sentence forms, so
 * it does not jump between sentences.
 */
#include "screens/drill/drillscreen_panels.h"

#include "drill/attempt.h"
#include "drill/captions.h"
#include "drill/charpanel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace kz {

namespace {

// Every label made here wraps its text, and its object name lets it be found by name.
QLabel* label(QWidget* parent, const QString& name, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
}

// A button that Enter presses as well as Space (outside a dialog Qt leaves Enter to the window).
class EnterButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Only a visible, enabled button reacts to Enter. Other keys, and Enter on a disabled
        // button, go to QPushButton as usual.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && isEnabled() && isVisible()) {
            click();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
};

// Every button beside the drill area takes Enter as well as Space.
QPushButton* button(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new EnterButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Nothing of a list stays marked: no row selected and no current row.
void unmark(QListWidget* list)
{
    // The current row is cleared as well as the selection, so neither kind of mark stays.
    list->setCurrentRow(-1);
    list->clearSelection();
}

// A sentence as shown: each blank "(     )" held together, so a line never breaks inside it.
QString unbrokenBlanks(QString sentence)
{
    // The five spaces of a blank become no-break spaces (U+00A0), so "A(     )B" keeps its
    // parentheses and spaces on one line. A sentence without that exact blank comes back
    // unchanged.
    static const QString blank = QStringLiteral("(     )");
    static const QString held = QStringLiteral("(") + QString(5, QChar(0x00A0)) + QStringLiteral(")");
    return sentence.replace(blank, held);
}

QWidget* panel(QWidget* parent, const QString& name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    // Zero margins, so each sub-panel lines up with the side panel's own 6-pixel margin.
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    return w;
}

// Valid only for widgets made by panel(), whose layout is a QVBoxLayout.
QVBoxLayout* box(QWidget* w) { return static_cast<QVBoxLayout*>(w->layout()); }

// Sets the rows of a list only when they changed, so the student's place in it stays.
void setRows(QListWidget* list, const QStringList& rows)
{
    // The rows count as unchanged when the count and each text match in order. Then the selection
    // and the scroll position are left exactly as they are.
    bool same = list->count() == rows.size();
    for (int i = 0; same && i < rows.size(); ++i)
        same = list->item(i)->text() == rows[i];
    if (same)
        return;
    // No row stays marked: a marked word would look like a hint.
    const int top = list->verticalScrollBar() ? list->verticalScrollBar()->value() : 0;
    // The scroll value read just above is put back after refilling, so the list stays where the
    // student scrolled. A value past the new end is clamped by the scroll bar.
    list->clear();
    list->addItems(rows);
    unmark(list);
    if (list->verticalScrollBar())
        list->verticalScrollBar()->setValue(top);
}

} // namespace

DrillSidePanel::DrillSidePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sidePanel"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);

    // Each sub-panel is built here or in the two build helpers, then added to the outer layout
    // below, top to bottom in the loop's order.
    wordPanel = panel(this, QStringLiteral("wordPanel"));
    prompt = label(wordPanel, QStringLiteral("promptLabel"), drilltext::prompt());
    wordList = new QListWidget(wordPanel);
    wordList->setObjectName(QStringLiteral("wordList"));
    box(wordPanel)->addWidget(prompt);
    box(wordPanel)->addWidget(wordList, 1);

    markerPanel = panel(this, QStringLiteral("markerPanel"));
    markerTerm = label(markerPanel, QStringLiteral("markerTermLabel"));
    markerTerm->setStyleSheet(QStringLiteral("QLabel { color: #0000c0; font-weight: bold; }"));
    box(markerPanel)->addWidget(markerTerm);
    box(markerPanel)->addWidget(label(markerPanel, QStringLiteral("markerAskLabel"), drilltext::markerAsk()));
    markerComment = label(markerPanel, QStringLiteral("markerCommentLabel"));
    box(markerPanel)->addWidget(markerComment);

    picturePanel = panel(this, QStringLiteral("picturePanel"));
    box(picturePanel)->addWidget(label(picturePanel, QStringLiteral("pictureAskLabel"), drilltext::pictureAsk()));
    judgeButton = button(picturePanel, QStringLiteral("judgeButton"), drilltext::judge());
    box(picturePanel)->addWidget(judgeButton);

    sentencePanel = panel(this, QStringLiteral("sentencePanel"));
    sentenceCaption = label(sentencePanel, QStringLiteral("sentenceCaption"));
    sentenceText = label(sentencePanel, QStringLiteral("sentenceText"), drilltext::pleaseWait());
    sentenceText->setTextFormat(Qt::PlainText);
    sentenceText->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid gray; padding: 4px; }"));
    sentenceText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    candidateList = new QListWidget(sentencePanel);
    candidateList->setObjectName(QStringLiteral("candidateList"));
    sentenceNextButton = button(sentencePanel, QStringLiteral("sentenceNextButton"), drilltext::next());
    // Its place stays while it is hidden: the candidate list does not move when it appears.
    QSizePolicy keep = sentenceNextButton->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    sentenceNextButton->setSizePolicy(keep);
    box(sentencePanel)->addWidget(sentenceCaption);
    box(sentencePanel)->addWidget(sentenceText);
    box(sentencePanel)->addWidget(sentenceNextButton);   // right under the sentence it shows
    box(sentencePanel)->addWidget(candidateList, 1);

    buildCharPanel();
    buildPractice();

    // All eight sub-panels start hidden, and render() shows the ones it needs. Only the word,
    // sentence and character panels take spare height (stretch 1).
    for (QWidget* w : {wordPanel, markerPanel, picturePanel, sentencePanel, charPanel, memorisePanel,
                       questionPanel, sentencePracticePanel}) {
        v->addWidget(w, w == wordPanel || w == sentencePanel || w == charPanel ? 1 : 0);
        w->hide();
    }
    v->addStretch(0);
}

void DrillSidePanel::buildCharPanel()
{
    charPanel = panel(this, QStringLiteral("charPanel"));
    hintLabel = label(charPanel, QStringLiteral("hintLabel"));
    typedLabel = label(charPanel, QStringLiteral("typedLabel"));
    typedLabel->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid gray; }"));
    box(charPanel)->addWidget(hintLabel);
    box(charPanel)->addWidget(typedLabel);
    auto* choices = new QGridLayout;
    choices->setSpacing(2);
    // Ten choice buttons in two rows of five: i = 7 goes to row 1, column 2.
    for (int i = 0; i < 10; ++i) {
        choiceButtons[i] = button(charPanel, QStringLiteral("choice%1").arg(i + 1), QString());
        choices->addWidget(choiceButtons[i], i / 5, i % 5);
    }
    box(charPanel)->addLayout(choices);
    auto* keys = new QGridLayout;
    keys->setSpacing(1);
    for (const KanaKey& k : kanaKeyboard()) {
        // Keys numbered outside 1 to 85 have no slot in kanaKeys and are skipped.
        if (k.number < 1 || k.number > 85)
            continue;
        QPushButton* b = button(charPanel, QStringLiteral("kanaKey%1").arg(k.number), k.character);
        // A key with a blank character becomes a disabled, flat gap in the grid.
        b->setEnabled(!k.character.trimmed().isEmpty());
        b->setFlat(k.character.trimmed().isEmpty());
        // Keys never take focus, so pressing them leaves focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        kanaKeys[k.number - 1] = b;
        // The keyboard's rows and columns count from 1; the grid's count from 0.
        keys->addWidget(b, k.row - 1, k.column - 1);
    }
    box(charPanel)->addLayout(keys, 1);
    charCloseButton = button(charPanel, QStringLiteral("charCloseButton"), QStringLiteral("閉じる"));
    box(charPanel)->addWidget(charCloseButton);
}

void DrillSidePanel::buildPractice()
{
    memorisePanel = panel(this, QStringLiteral("memorisePanel"));
    box(memorisePanel)->addWidget(label(memorisePanel, QStringLiteral("memoriseTitle"), drilltext::memoriseTitle()));
    box(memorisePanel)->addWidget(label(memorisePanel, QStringLiteral("memoriseThen"), drilltext::memoriseThen()));
    QLabel* arrow = label(memorisePanel, QStringLiteral("memoriseArrow"), QStringLiteral("↓"));
    arrow->setAlignment(Qt::AlignCenter);
    box(memorisePanel)->addWidget(arrow);
    toPracticeButton = button(memorisePanel, QStringLiteral("toPracticeButton"), drilltext::toPractice());
    box(memorisePanel)->addWidget(toPracticeButton);

    questionPanel = panel(this, QStringLiteral("questionPanel"));
    answerLine = label(questionPanel, QStringLiteral("answerLine"));
    answerLine->setAlignment(Qt::AlignCenter);
    answerLine->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid gray; font-weight: bold; }"));
    box(questionPanel)->addWidget(answerLine);
    showAnswerButton = button(questionPanel, QStringLiteral("showAnswerButton"), drilltext::showAnswer());
    practiceNextButton = button(questionPanel, QStringLiteral("practiceNextButton"), drilltext::next());
    memorisedButton = button(questionPanel, QStringLiteral("memorisedButton"), drilltext::memorised());
    fromStartButton = button(questionPanel, QStringLiteral("fromStartButton"), drilltext::practiceFromStart());
    autoButton = button(questionPanel, QStringLiteral("autoButton"), drilltext::autoPractice());
    stopAutoButton = button(questionPanel, QStringLiteral("stopAutoButton"), drilltext::stopAuto());
    speedSlider = new QSlider(Qt::Horizontal, questionPanel);
    speedSlider->setObjectName(QStringLiteral("speedSlider"));
    // The slider takes the practice session's range and start value. render() does not set its
    // value again.
    speedSlider->setRange(PracticeSession::kSliderMin, PracticeSession::kSliderMax);
    speedSlider->setValue(PracticeSession::kSliderStart);
    speedCaption = label(questionPanel, QStringLiteral("speedCaption"));
    showAllButton = button(questionPanel, QStringLiteral("showAllButton"), drilltext::showAll());
    sentencePracticeButton = button(questionPanel, QStringLiteral("sentencePracticeButton"), drilltext::sentencePractice());
    // Added in this order, so the controls stand top to bottom in this order.
    for (QWidget* w : std::initializer_list<QWidget*>{showAnswerButton, practiceNextButton, memorisedButton,
                                                      fromStartButton, autoButton, stopAutoButton, speedCaption, speedSlider,
                                                      showAllButton, sentencePracticeButton})
        box(questionPanel)->addWidget(w);

    sentencePracticePanel = panel(this, QStringLiteral("sentencePracticePanel"));
    box(sentencePracticePanel)->addWidget(
        label(sentencePracticePanel, QStringLiteral("sentencePracticeNote"), PracticeSession::sentenceNote()));
    sentencePracticeText = label(sentencePracticePanel, QStringLiteral("sentencePracticeText"));
    sentencePracticeText->setTextFormat(Qt::PlainText);
    sentencePracticeText->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid gray; padding: 4px; }"));
    sentencePracticeText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box(sentencePracticePanel)->addWidget(sentencePracticeText);
    sentencePracticeNextButton = button(sentencePracticePanel, QStringLiteral("sentencePracticeNextButton"), drilltext::next());
    sentencePracticeEndButton = button(sentencePracticePanel, QStringLiteral("sentencePracticeEndButton"),
                                       drilltext::sentencePracticeEnd());
    box(sentencePracticePanel)->addWidget(sentencePracticeNextButton);
    box(sentencePracticePanel)->addWidget(sentencePracticeEndButton);
}

void DrillSidePanel::setUnit(double u)
{
    QFont f(QStringLiteral("IPAGothic"));
    // Every size scales with u and has a floor. At u = 1 the text is 15 px, the large text 20 px,
    // keys 26 px and choices 30 px high. At u = 0.4 they bottom out at 8, 10, 14 and 16.
    f.setPixelSize(std::max(8, int(std::lround(15 * u))));
    setFont(f);
    QFont big = f;
    big.setPixelSize(std::max(10, int(std::lround(20 * u))));
    markerTerm->setFont(big);
    sentenceText->setFont(big);
    sentencePracticeText->setFont(big);
    answerLine->setFont(big);
    typedLabel->setFont(big);
    const int key = std::max(14, int(std::lround(26 * u)));
    // Unused slots of kanaKeys stay null and are skipped.
    for (QPushButton* b : kanaKeys)
        if (b)
            b->setFixedHeight(key);
    for (QPushButton* b : choiceButtons)
        b->setFixedHeight(std::max(16, int(std::lround(30 * u))));
    // The sentence font changed, so the display's height is measured again.
    fitSentenceDisplay();
}

void DrillSidePanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // A new width changes how the sentences wrap.
    fitSentenceDisplay();
}

void DrillSidePanel::fitSentenceDisplay()
{
    const QMargins m = layout()->contentsMargins();
    const int w = width() - m.left() - m.right();
    const QSize key(w, sentenceText->font().pixelSize());
    // Nothing is done without a width, or when width and font size match the last fit and a height
    // is already set. The minimum-height check makes the first call fit.
    if (w <= 0 || (key == m_fittedFor && sentenceText->minimumHeight() > 0))
        return;
    m_fittedFor = key;
    // Measured on the display itself, with its font, padding and border: the forms one after
    // the other, then its own text again. Two lines at least, and never more than half the
    // panel, so the list keeps room for its words.
    const QString shown = sentenceText->text();
    int h = 0;
    QStringList forms = m_sentenceForms;
    // The wait text and a two-line sample are measured too, so the box holds the placeholder and
    // never has room for fewer than two lines.
    forms << drilltext::pleaseWait() << QStringLiteral("あ\nあ");
    for (const QString& t : forms) {
        sentenceText->setText(unbrokenBlanks(t));
        h = std::max(h, sentenceText->heightForWidth(w));
    }
    // The shown text is restored after measuring, so what the student sees does not change.
    sentenceText->setText(shown);
    // Once the panel has a height, the box is capped at half of it: at 600 pixels it stays at most
    // 300 high.
    if (height() > 0)
        h = std::min(h, height() / 2);
    sentenceText->setFixedHeight(h);
    // Sentence practice shows the same sentences in the same box: its "次へ" stays put too.
    sentencePracticeText->setFixedHeight(h);
}

void DrillSidePanel::render(const DrillController& c)
{
    const DrillPage* page = c.page();
    // live means there is a page and it is not only viewed. The panels that take answers appear
    // only when live, and page is read behind live only when it is set.
    const bool live = page && !c.viewOnly();

    if (page) {
        const QStringList forms = page->sentences().widestForms();
        // The display is refitted only when the set of widest forms changes. Clearing m_fittedFor
        // makes fitSentenceDisplay measure even at the same width.
        if (forms != m_sentenceForms) {
            m_sentenceForms = forms;
            m_fittedFor = QSize();
            fitSentenceDisplay();
        }
    }

    // The word list shows even on a page that is only viewed, but then it is disabled.
    const bool words = page && page->wordListShown();
    wordPanel->setVisible(words);
    if (words) {
        setRows(wordList, page->wordList());
        wordList->setEnabled(live && page->wordListEnabled());
    }

    markerPanel->setVisible(live && page->markerPanelShown());
    // isVisibleTo checks visibility relative to this panel, so the texts are set even while the
    // whole side panel is hidden.
    if (markerPanel->isVisibleTo(this)) {
        markerTerm->setText(page->markerTerm());
        markerComment->setText(page->markerComment());
    }

    // The picture panel shows whenever the page has it, but the judge button shows only when live.
    picturePanel->setVisible(page && page->picturePanelShown());
    judgeButton->setVisible(live);

    const bool sentences = live && page->sentenceStageShown();
    sentencePanel->setVisible(sentences);
    if (sentences) {
        const SentenceStage& s = page->sentences();
        sentenceCaption->setText(s.caption());
        // An empty display shows the wait text in place of a sentence.
        sentenceText->setText(s.display().isEmpty() ? drilltext::pleaseWait() : unbrokenBlanks(s.display()));
        setRows(candidateList, s.choices());
        candidateList->setEnabled(s.choicesEnabled());
        // Whenever the sentence changes (a blank filled, a miss, the next sentence) the word just
        // chosen is no longer marked: a marked word would look like a hint for the next blank.
        const QString state = sentenceText->text() + (s.choicesEnabled() ? u'1' : u'0');
        // The key joins the shown text with 1 or 0 for whether choices are enabled, so enabling or
        // disabling the list also counts as a change.
        if (state != m_shownSentence) {
            m_shownSentence = state;
            unmark(candidateList);
        }
        // The visibility before the change is read first, so focus moves only when the button
        // newly appears.
        const bool wasShown = sentenceNextButton->isVisibleTo(this);
        sentenceNextButton->setVisible(s.nextShown());
        if (s.nextShown() && !wasShown)
            sentenceNextButton->setFocus();   // after a miss, Enter or Space goes on
    }

    const bool chars = live && page->characterPanel().shown();
    charPanel->setVisible(chars);
    if (chars) {
        const CharacterPanel& p = page->characterPanel();
        hintLabel->setText(p.hint());
        typedLabel->setText(p.typed());
        const QStringList& cands = p.candidates();
        // Candidates beyond ten are not shown. Buttons past the end of the list are hidden and
        // emptied.
        for (int i = 0; i < 10; ++i) {
            choiceButtons[i]->setVisible(i < cands.size());
            choiceButtons[i]->setText(i < cands.size() ? cands[i] : QString());
        }
    }

    const PracticeSession& pr = c.practice();
    // The kana keyboard needs the whole height: practice waits while it is open.
    const bool practice = c.practiceAvailable() && !chars;
    using Mode = PracticeSession::Mode;
    // At most one of the three practice panels shows, chosen by the session's mode.
    memorisePanel->setVisible(practice && pr.mode() == Mode::Memorise);
    questionPanel->setVisible(practice && pr.mode() == Mode::Questions);
    sentencePracticePanel->setVisible(practice && pr.mode() == Mode::Sentences);
    if (questionPanel->isVisibleTo(this)) {
        const bool automatic = pr.automatic();
        answerLine->setText(pr.answerLine());
        showAnswerButton->setVisible(pr.answerShown());
        // "次へ" takes the focus when it comes, "答えを見る" when it goes: Enter, Enter, … runs
        // through the questions.
        const bool nextWasShown = practiceNextButton->isVisibleTo(this);
        practiceNextButton->setVisible(pr.nextShown());
        if (pr.nextShown() && !nextWasShown)
            practiceNextButton->setFocus();
        else if (!pr.nextShown() && nextWasShown && pr.answerShown())
            showAnswerButton->setFocus();
        memorisedButton->setVisible(pr.memorisedShown());
        // In automatic mode, the manual controls give way to the stop button, the speed slider and
        // its caption.
        fromStartButton->setVisible(!automatic);
        autoButton->setVisible(!automatic);
        stopAutoButton->setVisible(automatic);
        speedSlider->setVisible(automatic);
        speedCaption->setVisible(automatic);
        speedCaption->setText(pr.speedCaption());
        showAllButton->setVisible(!automatic);
        sentencePracticeButton->setVisible(pr.sentencePracticeOffered());
    }
    // Blanks in the practice sentence are held together, as in the drill sentence.
    if (sentencePracticePanel->isVisibleTo(this))
        sentencePracticeText->setText(unbrokenBlanks(pr.sentenceText()));
}

} // namespace kz
