/*
 * Drives practice on an attached DrillPage in three modes. In Memorise, pointing at a label
 * highlights it and shows its marker and comment. In Questions, blanks are asked in rounds in the
 * sheet's order until each one is marked memorised. In Sentences, each fill-in sentence is shown
 * in turn. Automatic practice uses two alternating flags, armed here and fired by outside calls to
 * autoAnswerTick and autoNextTick; attach resets every state and must come first.
 */
#include "drill/practice.h"

#include "drill/page.h"
#include "drill/sentences.h"
#include "fieldfile/random.h"

#include <algorithm>

namespace kz {

namespace {
int entryLabel(const QString& entry) { return entry.right(3).trimmed().toInt(); }
// Shown on the answer line while the answer is hidden.
const QString kUnknown = QStringLiteral("？");
} // namespace

void PracticeSession::attach(DrillPage* page, RandomSource* random)
{
    m_page = page;
    m_random = random;
    m_mode = Mode::Memorise;
    m_list.clear();
    m_memorised.fill(false);
    m_current = 0;
    m_answerLine.clear();
    m_auto = false;
    m_answerTimer = m_nextTimer = false;
    m_nextShown = m_memorisedShown = false;
    m_sentence = 0;
    m_sentenceText.clear();
    m_sentenceAnswers.clear();
}

void PracticeSession::pointAt(int label)
{
    if (!ready() || m_mode != Mode::Memorise || m_page->characterPanel().shown()
        || m_page->picturePanelShown() || m_page->markerPanelShown())
        return;
    // Only labels 1 to 40 are accepted, and only ones the page currently shows.
    if (label < 1 || label > 40 || !m_page->sheet().labels[label].used || !m_page->label(label).visible)
        return;
    m_page->highlight(label);
    m_page->showMarkerOf(label);
    m_page->showComment(label);
}

QString PracticeSession::speedCaption() const
{
    return QStringLiteral("答えまで %1 秒").arg(m_answerDelay / 1000.0, 0, 'f', 1);
}

void PracticeSession::setSpeed(int sliderValue)
{
    m_slider = std::clamp(sliderValue, kSliderMin, kSliderMax);
    // The delays are in milliseconds: a slider of 50 gives 500 before the answer and 500 before
    // the next question, and the next delay stays at 1000 from a slider of 100 upwards.
    m_answerDelay = 10 * m_slider;
    m_nextDelay = std::min(10 * m_slider, 1000);
}

void PracticeSession::toPractice(int sliderValue)
{
    if (!ready())
        return;
    setSpeed(sliderValue);
    m_mode = Mode::Questions;
    restart();
}

int PracticeSession::memorisedCount() const
{
    int n = 0;
    for (int i = 1; i <= 40; ++i)
        n += m_memorised[i];
    return n;
}

void PracticeSession::refill()
{
    // A round is the sheet's order minus the memorised labels; the blanks are emptied for it.
    m_list.clear();
    for (const QString& e : m_page->sheet().orderList)
        if (!memorised(entryLabel(e)))
            m_list << e;
    m_page->clearBlanks();
}

void PracticeSession::restart()
{
    if (!ready())
        return;
    // The number of blanks to practise is the count of shown labels that are not given.
    m_count = 0;
    for (int i = 1; i <= 40; ++i) {
        const WordLabel& w = m_page->sheet().labels[i];
        m_count += w.used && w.shown && !w.given;
    }
    m_memorised.fill(false);
    refill();
    next();
}

void PracticeSession::next()
{
    if (!ready() || m_mode != Mode::Questions)
        return;
    m_answerLine = kUnknown;
    m_nextShown = m_memorisedShown = false;
    m_current = 0;
    // The last answer's comment belongs to the last question: at a quick automatic pace it
    // would otherwise still stand beside the next one.
    m_page->hideComment();
    // With no blanks or no order entries there is no current question.
    if (m_count == 0 || m_page->sheet().orderList.isEmpty()) {
        m_current = 0;                      // nothing to practise on this page
        return;
    }
    if (m_list.isEmpty())
        refill();
    // Memorised labels get their answers back after refill has emptied the blanks.
    for (int i = 1; i <= 40; ++i)
        if (m_memorised[i])
            m_page->showAnswer(i);
    if (memorisedCount() >= m_count) {
        restart();                          // everything memorised: from the beginning
        return;
    }
    // The guard bounds the number of draws; if it runs out, m_current stays 0 and nothing is
    // highlighted.
    for (int guard = 0; guard < 1000; ++guard) {
        if (m_list.isEmpty())
            refill();                       // only memorised labels were left in this round
        const QString key = m_list.first().left(3);
        int run = 0;
        while (run < m_list.size() && m_list[run].left(3) == key)
            ++run;
        // This is the same draw as on the test page: one entry from the run sharing the front
        // three-character key, with no draw when the run has a single entry.
        const int k = run == 1 ? 1 : m_random->pick(run);
        const int label = entryLabel(m_list[k - 1]);
        m_list.removeAt(k - 1);
        // Memorised labels are shown and skipped for the rest of the round.
        if (memorised(label)) {
            m_page->showAnswer(label);
            continue;
        }
        m_current = label;
        break;
    }
    if (m_current == 0)
        return;
    m_page->restoreColours();
    m_page->highlight(m_current);
    m_page->showMarkerOf(m_current);
}

void PracticeSession::showAnswer()
{
    if (!ready() || m_mode != Mode::Questions || m_current == 0)
        return;
    m_page->showAnswer(m_current);
    m_answerLine = m_page->sheet().labels[m_current].answer;
    m_page->showComment(m_current);
    // In manual mode the next and memorised buttons appear; in automatic mode the next tick moves
    // on instead.
    if (!m_auto)
        m_nextShown = m_memorisedShown = true;
}

void PracticeSession::markMemorised()
{
    if (!ready() || m_mode != Mode::Questions || m_current == 0)
        return;
    m_answerLine = kUnknown;
    m_memorised[m_current] = true;
    m_memorisedShown = false;
    // In automatic mode the pending next tick is dropped, and the cycle waits for the answer tick
    // again.
    if (m_auto) {
        m_nextTimer = false;
        m_answerTimer = true;
    }
}

void PracticeSession::startAuto()
{
    if (!ready() || m_mode != Mode::Questions)
        return;
    // Clearing the list makes next start a fresh round.
    m_list.clear();
    next();
    m_auto = true;
    m_nextShown = m_memorisedShown = false;
    m_page->clearBlanks();
    m_answerTimer = true;
    m_nextTimer = false;
}

void PracticeSession::stopAuto()
{
    m_auto = false;
    m_nextShown = m_memorisedShown = false;
    m_answerTimer = m_nextTimer = false;
}

void PracticeSession::autoAnswerTick()
{
    if (!m_auto || !m_answerTimer)
        return;
    // Each tick disarms itself and arms the other, so answer and next alternate.
    m_answerTimer = false;
    m_nextTimer = true;
    showAnswer();
}

void PracticeSession::autoNextTick()
{
    if (!m_auto || !m_nextTimer)
        return;
    m_nextTimer = false;
    m_answerTimer = true;
    next();
}

void PracticeSession::stopTimers()
{
    stopAuto();
}

void PracticeSession::showAll()
{
    if (!ready())
        return;
    // Leaving question mode stops the automatic cycle first.
    stopAuto();
    m_mode = Mode::Memorise;
    m_current = 0;
    m_answerLine.clear();
    m_page->showAllTexts();
    m_page->hideMarkers();
}

bool PracticeSession::sentencePracticeOffered() const
{
    return ready() && !m_page->sheet().sentences.isEmpty() && !m_auto;
}

void PracticeSession::startSentences()
{
    if (!sentencePracticeOffered())
        return;
    stopAuto();
    m_mode = Mode::Sentences;
    m_sentence = 0;
    nextSentence();
}

void PracticeSession::nextSentence()
{
    if (!ready() || m_mode != Mode::Sentences)
        return;
    const QStringList& all = m_page->sheet().sentences;
    // m_sentence counts the sentences shown so far, so it is also the 1-based index of the current
    // one; past the last sentence nothing changes.
    if (m_sentence >= all.size())
        return;
    ++m_sentence;
    m_sentenceAnswers.clear();
    m_sentenceText = practiceSentence(parseSentence(all[m_sentence - 1]), &m_sentenceAnswers);
}

void PracticeSession::endSentences()
{
    // This only ends sentence mode; any other mode is left unchanged.
    if (m_mode == Mode::Sentences)
        m_mode = Mode::Questions;
}

} // namespace kz
