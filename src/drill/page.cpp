/*
 * Runs one worksheet page through a fixed chain of stages: pictures first or markers, then blanks,
 * then pictures last or sentences, then finish, which tells the host. The page works on its own
 * copies of the word list and question order and uses them up as answers come in, while the
 * worksheet keeps the right answers. LabelView entries hold what each label shows now. Input
 * methods check m_blocked and the stage, judge against the worksheet's answers and report cues and
 * misses to the host. Random draws use the shared random source, whose pick(n) is used as a
 * 1-based index.
 */
#include "drill/page.h"

#include "fieldfile/random.h"

#include <algorithm>

namespace kz {

namespace {
// Label number from the last three characters of an entry, e.g. an entry ending in " 12" gives 12;
// nextQuestion uses the first three characters as the entry's group key.
int entryLabel(const QString& entry) { return entry.right(3).trimmed().toInt(); }
} // namespace

DrillPage::DrillPage(Worksheet sheet, PageHost& host, RandomSource& random)
    : m_sheet(std::move(sheet)), m_host(host), m_random(random)
{
    // These are copies because the page removes words and entries as they are answered, while
    // dragWordBack looks entries up in the sheet's untouched order list.
    m_words = m_sheet.wordList;
    m_order = m_sheet.orderList;
    m_sentences = SentenceStage(m_sheet.sentences, m_host, m_random);
    // Before any stage every shown label displays its answer, so the picture and marker stages
    // work on the whole diagram.
    showAllTexts();
}

// ---------------------------------------------------------------- label display

void DrillPage::showAllTexts()
{
    for (int i = 1; i <= Worksheet::kLabels; ++i) {
        const WordLabel& w = m_sheet.labels[i];
        LabelView& v = m_labels[i];
        v.visible = w.used && w.shown;
        v.text = w.given ? w.text : w.answer;
        v.textColour = w.textColour;
        v.backColour = w.backColour;
        v.borderStyle = w.borderStyle;
        v.highlighted = false;
    }
}

void DrillPage::clearBlanks()
{
    for (int i = 1; i <= Worksheet::kLabels; ++i) {
        const WordLabel& w = m_sheet.labels[i];
        if (!w.used || w.given)
            continue;
        m_labels[i].text.clear();
        if (w.backStyle == 0)
            m_labels[i].borderStyle = 1;   // a transparent blank gets a border to be seen
    }
}

void DrillPage::showAnswer(int label)
{
    if (validLabel(label))
        m_labels[label].text = m_sheet.labels[label].answer;
}

void DrillPage::restoreColours()
{
    for (int i = 1; i <= Worksheet::kLabels; ++i) {
        m_labels[i].textColour = m_sheet.labels[i].textColour;
        m_labels[i].backColour = m_sheet.labels[i].backColour;
        m_labels[i].highlighted = false;
    }
}

void DrillPage::highlight(int label)
{
    // Restoring first leaves at most one label highlighted.
    restoreColours();
    if (!validLabel(label))
        return;
    m_labels[label].backColour = kHighlightBack;
    m_labels[label].textColour = kHighlightText;
    m_labels[label].highlighted = true;
}

void DrillPage::hideMarkers()
{
    m_boxVisible.fill(false);
    m_lineVisible.fill(false);
}

void DrillPage::showMarkerOf(int label)
{
    hideMarkers();
    if (validLabel(label) && m_sheet.labels[label].marker) {
        m_boxVisible[label] = true;
        m_lineVisible[label] = true;
    }
}

void DrillPage::showComment(int label)
{
    if (!validLabel(label))
        return;
    QString c = m_sheet.labels[label].comment;
    // An empty comment, a lone "*" or a lone backslash means no comment box; a leading backslash
    // is dropped from the text.
    if (c.isEmpty() || c == u"*" || c == u"\\")
        return;
    if (c.startsWith(u'\\'))
        c.remove(0, 1);
    const WordLabel& w = m_sheet.labels[label];
    m_comment.text = QStringLiteral(" ") + c + QStringLiteral(" ");
    // With top 500 the box goes at 140; with top 200 it would start above the page, so it goes
    // below, at top plus height.
    m_comment.left = w.left;
    // Just above the label, or just below it when there is no room above.
    m_comment.top = w.top - CommentBox::kHeight > 0 ? w.top - CommentBox::kHeight : w.top + w.height;
    m_comment.visible = true;
    m_host.commentShown();
}

void DrillPage::hideComment()
{
    m_comment.visible = false;
}

bool DrillPage::isOpen(int label) const
{
    if (!validLabel(label))
        return false;
    const WordLabel& w = m_sheet.labels[label];
    // A blank stays open while it is shown, not given, and its text differs from the answer; a
    // hidden or given label never counts as open.
    return w.shown && !w.given && m_labels[label].text != w.answer;
}

int DrillPage::openCount() const
{
    int n = 0;
    for (int i = 1; i <= Worksheet::kLabels; ++i)
        n += isOpen(i);
    return n;
}

int DrillPage::questionsLeft() const
{
    // Before the blank stage the labels still show their answers, so blanks are counted from the
    // flags alone; in later stages openCount measures what remains.
    switch (m_stage) {
    case Stage::Idle:
    case Stage::PicturesFirst:
    case Stage::Markers: {
        int n = 0;
        for (int i = 1; i <= Worksheet::kLabels; ++i) {
            const WordLabel& w = m_sheet.labels[i];
            n += w.used && w.shown && !w.given;
        }
        return n;
    }
    case Stage::Finished:
        return 0;
    default:
        return openCount();
    }
}

QString DrillPage::markerTerm() const
{
    return validLabel(m_markerQuestion) ? m_sheet.labels[m_markerQuestion].answer : QString();
}

QString DrillPage::markerComment() const
{
    if (!validLabel(m_markerQuestion))
        return QString();
    const QString& c = m_sheet.labels[m_markerQuestion].comment;
    if (c.isEmpty() || c == u"*" || c == u"\\")
        return QStringLiteral("---");
    // A leading "\" marks the comment's layout, as in the comment box; it is not shown.
    return c.startsWith(u'\\') ? c.mid(1) : c;
}

// ---------------------------------------------------------------- stages

void DrillPage::beginFirstStage()
{
    // This only runs from Idle, so a second call does nothing.
    if (m_stage != Stage::Idle)
        return;
    m_step = 1;
    // Every label keeps its words through the picture and marker stages: the student sorts the
    // pictures and finds the boxes on the whole diagram. The blank stage empties them.
    if (m_sheet.pictureRule == PictureRule::First && m_sheet.pictureCount >= PictureStage::kMinimumPictures)
        startPictures(true);
    else
        afterPicturesFirst();
}

void DrillPage::startPictures(bool first)
{
    m_picturesFirst = first;
    // m_picturesFirst decides which continuation judgePictures takes once the pictures are right.
    m_stage = first ? Stage::PicturesFirst : Stage::PicturesLast;
    hideMarkers();
    m_pictures.start(m_sheet.pictures, m_sheet.pictureCount, m_random);
}

void DrillPage::afterPicturesFirst()
{
    // With fewer than two marker labels the page goes straight to the blanks.
    if (m_sheet.markerLabels.size() > 1)
        startMarkers();
    else
        startBlanks();
}

void DrillPage::startMarkers()
{
    m_stage = Stage::Markers;
    m_wordsShown = false;
    m_asked.fill(false);
    askMarker();
}

void DrillPage::askMarker()
{
    // Labels already asked in this stage are left out, so each marker label is asked once.
    QVector<int> left;
    for (int l : m_sheet.markerLabels)
        if (validLabel(l) && !m_asked[l])
            left << l;
    if (left.isEmpty()) {
        m_markerQuestion = 0;
        startBlanks();
        return;
    }
    // Uniform among the labels not yet asked (one draw, never a redraw loop).
    m_markerQuestion = left[m_random.pick(int(left.size())) - 1];
    // Given left {3, 7, 9} and a draw of 2, label 7 is asked and marked as asked.
    m_asked[m_markerQuestion] = true;
    // Every used marker box is shown so the student chooses among all of them; the lines stay
    // hidden.
    for (int b = 1; b <= Worksheet::kMarkers; ++b)
        m_boxVisible[b] = m_sheet.markers[b].used;
    m_lineVisible.fill(false);
}

void DrillPage::startBlanks()
{
    m_stage = Stage::Blanks;
    clearBlanks();
    // This is set before nextQuestion, which highlights and shows the marker only while the word
    // list is shown.
    m_wordsShown = true;
    nextQuestion();
}

void DrillPage::nextQuestion()
{
    hideMarkers();
    m_current = 0;
    for (;;) {
        // A blank already filled (through the character panel) is not asked again.
        m_order.erase(std::remove_if(m_order.begin(), m_order.end(),
                                     [&](const QString& e) { return !isOpen(entryLabel(e)); }),
                      m_order.end());
        if (m_order.isEmpty()) {
            endBlanks();
            return;
        }
        // Entries sharing the first entry's three-character key form a run at the front, and one
        // of them is drawn at random. With "A01  3", "A01 12" and "B02  7" the run is 2, and a
        // draw of 2 asks label 12.
        const QString key = m_order.first().left(3);
        int run = 0;
        while (run < m_order.size() && m_order[run].left(3) == key)
            ++run;
        const int k = m_random.pick(run);
        m_current = entryLabel(m_order[k - 1]);
        m_order.removeAt(k - 1);
        // An entry naming an unused label is discarded, and the loop cleans the order and draws
        // again.
        if (validLabel(m_current))
            break;
    }
    restoreColours();
    if (m_wordsShown) {
        showMarkerOf(m_current);
        highlight(m_current);
    }
    updateSteps();
}

void DrillPage::updateSteps()
{
    // apply shows the labels of one step plus every label without a step code, and hides the rest.
    // It returns true when that step has labels and none of them is still open.
    auto apply = [&](int step) {
        const QChar s = QChar(u'0' + step);
        int inStep = 0, answered = 0;
        for (int i = 1; i <= Worksheet::kLabels; ++i) {
            const WordLabel& w = m_sheet.labels[i];
            if (!w.used)
                continue;
            if (w.steps.isEmpty()) {
                m_labels[i].visible = w.shown;
            } else if (w.steps.contains(s)) {
                ++inStep;
                answered += !isOpen(i);
                m_labels[i].visible = w.shown;
            } else {
                m_labels[i].visible = false;
            }
        }
        return inStep > 0 && inStep == answered;
    };
    int highest = 0;
    for (int i = 1; i <= Worksheet::kLabels; ++i)
        for (QChar c : m_sheet.labels[i].steps)
            if (c >= u'1' && c <= u'9')
                highest = std::max(highest, c.digitValue());
    // When no label on the page has a step digit, visibility is left as it is.
    if (highest == 0)
        return;
    m_step = std::clamp(m_step, 1, 9);
    // Completed steps are skipped: with steps 1 to 3 and step 1 fully answered, step 2 is shown,
    // and so on up to the highest step.
    while (apply(m_step) && m_step < highest)
        ++m_step;
    // When the drawn question belongs to a hidden step, the display jumps to the first step in
    // that label's code so the highlighted blank can be seen.
    if (validLabel(m_current) && !m_labels[m_current].visible) {
        const QString& code = m_sheet.labels[m_current].steps;
        if (!code.isEmpty() && code[0] >= u'1' && code[0] <= u'9') {
            m_step = code[0].digitValue();
            apply(m_step);
        }
    }
}

void DrillPage::endBlanks()
{
    m_current = 0;
    restoreColours();
    hideMarkers();
    if (m_sheet.pictureRule == PictureRule::Last && m_sheet.pictureCount >= PictureStage::kMinimumPictures) {
        // The word list is hidden during the closing picture stage.
        m_wordsShown = false;
        startPictures(false);
    } else {
        afterPicturesLast();
    }
}

void DrillPage::afterPicturesLast()
{
    if (m_sheet.sentences.isEmpty()) {
        finish();
        return;
    }
    m_stage = Stage::Sentences;
    m_wordsShown = false;
    // When the sentence stage reports that it cannot start, the page finishes at once.
    if (!m_sentences.start())
        finish();
}

void DrillPage::finish()
{
    m_stage = Stage::Finished;
    m_wordsShown = false;
    m_current = 0;
    // An open character panel is closed before the host is told the page is done.
    m_panel.close();
    m_host.lastStageFinished();
}

// ---------------------------------------------------------------- input

void DrillPage::chooseWord(int index)
{
    if (!wordListEnabled() || !validLabel(m_current) || index < 0 || index >= m_words.size())
        return;
    const WordLabel& w = m_sheet.labels[m_current];
    // A wrong word stays in the list; the host plays the wrong cue and is told of the miss.
    if (m_words[index] != w.answer) {
        m_host.playCue(Cue::Wrong);
        m_host.wrongAnswer();
        return;
    }
    m_labels[m_current].text = w.answer;
    showComment(m_current);
    m_words.removeAt(index);               // exactly the word chosen, not every copy
    m_host.playCue(Cue::Right);
    // The blanks end as soon as no blank is open, even if order entries remain; otherwise
    // nextQuestion also drops entries answered in the meantime.
    if (openCount() == 0)
        endBlanks();
    else
        nextQuestion();
}

bool DrillPage::dragWordBack(int label)
{
    if (m_blocked || m_stage != Stage::Blanks || !validLabel(label))
        return false;
    const WordLabel& w = m_sheet.labels[label];
    // Only a filled blank that is shown and not given can give its word back.
    if (w.given || !w.shown || m_labels[label].text.isEmpty())
        return false;
    m_words << m_labels[label].text;
    m_labels[label].text.clear();
    // The emptied blank is asked again: its entry returns to the question order.
    for (const QString& e : m_sheet.orderList)
        if (entryLabel(e) == label && !m_order.contains(e)) {
            // lower_bound assumes the order is ascending, which places the entry back beside its
            // three-character group; the loop stops after the first matching entry.
            m_order.insert(std::lower_bound(m_order.begin(), m_order.end(), e), e);
            break;
        }
    return true;
}

void DrillPage::clickMarker(int slot)
{
    if (m_blocked || m_stage != Stage::Markers || slot < 1 || slot > Worksheet::kMarkers
        || !m_boxVisible[slot])
        return;
    // The slot is compared with a label number, so marker slot n belongs to label n.
    if (slot == m_markerQuestion) {
        m_host.playCue(Cue::Right);
        askMarker();
    } else {
        m_host.playCue(Cue::Wrong);
        m_host.wrongAnswer();
    }
}

bool DrillPage::dragPicture(int from, int to)
{
    if (m_blocked)
        return false;
    return m_pictures.swap(from, to);
}

void DrillPage::judgePictures()
{
    if (m_blocked || !m_pictures.active())
        return;
    if (m_pictures.judge()) {
        m_host.playCue(Cue::Judge);
        // Correct pictures continue the chain from where the picture stage began.
        if (m_picturesFirst)
            afterPicturesFirst();
        else
            afterPicturesLast();
    } else {
        m_host.playCue(Cue::Wrong);
        m_host.wrongAnswer();
    }
}

void DrillPage::chooseCandidate(int index)
{
    if (m_blocked || m_stage != Stage::Sentences)
        return;
    // A true result from choose ends the page.
    if (m_sentences.choose(index))
        finish();
}

void DrillPage::nextSentence()
{
    if (m_blocked || m_stage != Stage::Sentences)
        return;
    if (m_sentences.next())
        finish();
}

QStringList DrillPage::pageAnswers() const
{
    // The answers of every used, non-given label, shown or hidden, are handed to the character
    // panel.
    QStringList out;
    for (int i = 1; i <= Worksheet::kLabels; ++i)
        if (m_sheet.labels[i].used && !m_sheet.labels[i].given)
            out << m_sheet.labels[i].answer;
    return out;
}

bool DrillPage::clickLabel(int label)
{
    // Only a blank of the diagram with no list and no panel beside it: never while pictures are
    // sorted, boxes are found, a word or a sentence is chosen, or after the page is done.
    if (m_blocked || m_stage == Stage::Finished || m_wordsShown || m_stage == Stage::Sentences
        || m_stage == Stage::Markers || picturePanelShown() || m_panel.shown() || !isOpen(label))
        return false;
    highlight(label);
    m_panel.open(label, m_sheet.labels[label].answer, m_sheet.labels[label].comment, pageAnswers(),
                 m_random);
    return true;
}

void DrillPage::typeCharacter(const QString& c)
{
    if (m_blocked || !m_panel.shown())
        return;
    // The label is read before the character is typed, since Complete closes the panel.
    const int label = m_panel.label();
    switch (m_panel.type(c)) {
    case CharacterPanel::Result::Ignored:
    case CharacterPanel::Result::Progress:
        return;
    case CharacterPanel::Result::Wrong:
        m_host.playCue(Cue::Wrong);
        m_host.wrongAnswer();
        return;
    case CharacterPanel::Result::Complete:
        // Unlike chooseWord, no next question or stage change follows; nextQuestion later drops
        // the filled blank from the order.
        m_labels[label].text = m_sheet.labels[label].answer;
        m_panel.close();
        restoreColours();
        showComment(label);
        m_host.playCue(Cue::Right);
        return;
    }
}

void DrillPage::closeCharacterPanel()
{
    m_panel.close();
    // This also clears the highlight that clickLabel put on the blank.
    restoreColours();
}

} // namespace kz
