/*
 * Parses fill-in sentences into plain and blank pieces plus dummy words, renders their full,
 * practice and widest forms, thins their blanks at random by group, and runs the sentence stage.
 * The stage parses every sentence once. start and next call askNext, which draws an unasked
 * sentence, thins it and cuts the page's shared candidate list down to that sentence's choices.
 * choose checks each pick against the open answers, front first, and renders after every right
 * one; a miss shows the whole sentence and waits for next.
 */
#include "drill/sentences.h"

#include "drill/cues.h"
#include "fieldfile/random.h"
#include "fieldfile/text.h"

#include <algorithm>

namespace kz {

namespace {

const QChar kStar = QChar(0xFF0A);   // ＊
const QChar kOpen = QChar(0x3010);   // 【
const QChar kClose = QChar(0x3011);  // 】

// The group of a blank comes from the character after 【. After conversion to half width, a lone
// digit gives its value, so full-width and ASCII digits agree; anything else gives -1.
int groupOf(QChar c)
{
    const QString half = text::toHalfWidth(QString(c));
    return half.size() == 1 && half[0].isDigit() ? half[0].digitValue() : -1;
}

} // namespace

ParsedSentence parseSentence(const QString& sentence)
{
    ParsedSentence out;
    // Only text before the first ＊ is shown. For "A＊x＊＊y" the shown part is "A" and the dummies
    // are x and y; the empty entry between the two marks is dropped.
    const qsizetype star = sentence.indexOf(kStar);
    const QString shown = star < 0 ? sentence : sentence.left(star);
    if (star >= 0) {
        const QStringList rest = sentence.mid(star + 1).split(kStar);
        for (const QString& d : rest)
            if (!d.isEmpty())
                out.dummies << d;
    }
    QString plain;
    // Plain characters gather in one piece until a blank or the end, so two plain pieces never sit
    // side by side and none is empty.
    auto flush = [&] {
        if (!plain.isEmpty())
            out.pieces.append({false, 0, plain});
        plain.clear();
    };
    qsizetype i = 0;
    while (i < shown.size()) {
        // A 【 with no later 】 is kept as plain text, like any other character.
        const qsizetype close = shown[i] == kOpen ? shown.indexOf(kClose, i + 1) : -1;
        if (close < 0) {
            plain += shown[i++];
            continue;
        }
        // "【" group answer "】"; a blank without an answer could never be filled, so it is
        // dropped from the sentence rather than asked.
        const QString answer = close > i + 2 ? shown.mid(i + 2, close - i - 2) : QString();
        if (!answer.isEmpty()) {
            flush();
            out.pieces.append({true, groupOf(shown[i + 1]), answer});
        }
        // Parsing resumes after the 】 whether or not a blank was kept.
        i = close + 1;
    }
    flush();
    return out;
}

QString fullSentence(const ParsedSentence& s)
{
    QString out;
    for (const SentencePiece& p : s.pieces)
        out += p.text;
    return out;
}

QString practiceSentence(const ParsedSentence& s, QStringList* answers)
{
    QString out;
    for (const SentencePiece& p : s.pieces) {
        out += p.blank ? kOpenBlank : p.text;
        if (p.blank && answers)
            *answers << p.text;
    }
    return out;
}

QString widestSentence(const ParsedSentence& s)
{
    QString out;
    for (const SentencePiece& p : s.pieces)
        out += p.blank ? p.text + kOpenBlank : p.text;
    return out;
}

QStringList sentenceCandidates(const QStringList& sentences)
{
    QStringList out;
    for (const QString& sentence : sentences) {
        const ParsedSentence p = parseSentence(sentence);
        for (const SentencePiece& piece : p.pieces)
            if (piece.blank)
                out << piece.text;
        out << p.dummies;
    }
    out.removeAll(QString());
    // Duplicates across sentences collapse, so a word used in two sentences is offered once.
    out.removeDuplicates();
    std::sort(out.begin(), out.end());
    return out;
}

QString AskedSentence::shown() const
{
    QString out;
    for (const SentencePiece& p : pieces)
        out += p.blank ? kOpenBlank : p.text;
    return out;
}

AskedSentence thinSentence(const ParsedSentence& s, RandomSource& random)
{
    AskedSentence out;
    out.pieces = s.pieces;
    // Indices of a group's still-open blanks in sentence order. They are taken afresh for each
    // group, after earlier groups were thinned.
    auto blanksOf = [&](int group) {
        QVector<int> at;
        for (int i = 0; i < out.pieces.size(); ++i)
            if (out.pieces[i].blank && out.pieces[i].group == group)
                at << i;
        return at;
    };
    auto fill = [&](int i) { out.pieces[i].blank = false; };
    for (int group : {2, 4, 6}) {          // exactly one blank of the group stays open
        const QVector<int> at = blanksOf(group);
        if (at.isEmpty())
            continue;
        // pick is used as giving 1 to n. The k-th blank stays open and every other blank of the
        // group is filled; a group of one blank keeps it open.
        const int k = random.pick(int(at.size()));
        for (int j = 0; j < at.size(); ++j)
            if (j + 1 != k)
                fill(at[j]);
    }
    for (int group : {3, 5, 7}) {          // exactly one blank of the group is filled in
        const QVector<int> at = blanksOf(group);
        if (at.isEmpty())
            continue;
        // Here the drawn blank is the one filled, so a group of one blank ends fully filled.
        fill(at[random.pick(int(at.size())) - 1]);
    }
    for (SentencePiece& p : out.pieces) {
        if (!p.blank)
            continue;
        // The cap counts open blanks in sentence order, so every blank after the twentieth is
        // shown filled.
        if (out.answers.size() < SentenceStage::kMaxBlanks)
            out.answers << p.text;
        else
            p.blank = false;               // beyond twenty blanks: shown filled in
    }
    return out;
}

SentenceStage::SentenceStage(const QStringList& sentences, PageHost& host, RandomSource& random)
    : m_sentences(sentences), m_host(&host), m_random(&random)
{
    // m_done holds one asked flag per sentence, indexed like m_parsed.
    for (const QString& s : m_sentences)
        m_parsed << parseSentence(s);
    m_done = QVector<bool>(m_sentences.size(), false);
    m_candidates = sentenceCandidates(m_sentences);
}

QStringList SentenceStage::widestForms() const
{
    QStringList out;
    for (const ParsedSentence& p : m_parsed)
        out << widestSentence(p);
    return out;
}

int SentenceStage::needed() const
{
    return std::min<int>(kAsked, int(m_sentences.size()));
}

QString SentenceStage::caption() const
{
    // With five needed and two answered the caption reads "あと3問".
    return QStringLiteral("あと") + QString::number(needed() - m_answered) + QStringLiteral("問");
}

bool SentenceStage::start()
{
    m_answered = 0;
    m_done.fill(false);
    m_ended = false;
    // With no host, or no sentence that keeps a blank open, the stage ends at once and start
    // reports false.
    if (!m_host || !askNext()) {
        m_ended = true;
        return false;
    }
    return true;
}

bool SentenceStage::askNext()
{
    for (;;) {
        QVector<int> left;
        for (int i = 0; i < m_done.size(); ++i)
            if (!m_done[i])
                left << i;
        // Every sentence has been asked: the stage ends even when fewer were answered right
        // than it needed, so it never waits for a sentence that cannot come.
        if (left.isEmpty())
            return false;
        // The drawn sentence is marked asked before it is checked, so one that thins to no open
        // blank is skipped for the rest of the stage.
        const int i = left[m_random->pick(int(left.size())) - 1];
        m_done[i] = true;
        m_asked = thinSentence(m_parsed[i], *m_random);
        if (m_asked.answers.isEmpty())
            continue;                      // nothing left open to ask: take another sentence
        m_current = i + 1;
        m_choices = m_candidates;
        // Random non-answers are removed until the answers plus five remain, e.g. 3 answers from
        // 30 candidates keeps 8. Answers are never removed, and the loop stops when only answers
        // are left.
        const int keep = int(m_asked.answers.size()) + 5;
        while (m_choices.size() > keep) {
            QVector<int> removable;
            for (int j = 0; j < m_choices.size(); ++j)
                if (!m_asked.answers.contains(m_choices[j]))
                    removable << j;
            if (removable.isEmpty())
                break;
            m_choices.removeAt(removable[m_random->pick(int(removable.size())) - 1]);
        }
        // Open answers are taken front first, which matches render filling blanks from the left.
        m_open = m_asked.answers;
        m_choicesEnabled = true;
        m_nextShown = false;
        render();
        return true;
    }
}

void SentenceStage::render()
{
    // Because answers are taken in order, the first `filled` open blanks show their answers. With
    // 3 answers and 1 still open, the first two are filled and the last shows the open marker.
    const int filled = int(m_asked.answers.size() - m_open.size());
    int blank = 0;
    QString out;
    for (const SentencePiece& p : m_asked.pieces) {
        if (!p.blank)
            out += p.text;
        else
            out += blank++ < filled ? p.text : kOpenBlank;
    }
    m_display = out;
}

bool SentenceStage::choose(int index)
{
    // Picks are ignored after the end, after a miss while choices are disabled, and for an index
    // outside the choices.
    if (m_ended || !m_choicesEnabled || m_open.isEmpty() || index < 0 || index >= m_choices.size())
        return false;
    // Only the leftmost open answer counts, so a choice equal to a later open answer is a miss.
    if (m_choices[index] == m_open.first()) {
        m_open.removeFirst();
        render();
        m_host->playCue(Cue::Right);
        if (!m_open.isEmpty())
            return false;
        // A sentence counts only when all its open blanks are filled without a miss. The stage
        // ends at needed() or when no sentence is left.
        ++m_answered;
        if (m_answered >= needed() || !askNext()) {
            m_ended = true;
            m_choicesEnabled = false;
            return true;
        }
        return false;
    }
    m_host->playCue(Cue::Wrong);
    // After a miss every blank is shown filled, including those thinned away, and the sentence
    // does not count; only next moves on.
    m_display = fullSentence(m_parsed[m_current - 1]);
    m_choicesEnabled = false;
    m_nextShown = true;
    m_host->wrongAnswer();
    return false;
}

bool SentenceStage::next()
{
    // next acts only after a miss, while its button is shown.
    if (m_ended || !m_nextShown)
        return false;
    m_nextShown = false;
    if (!askNext()) {
        m_ended = true;
        return true;
    }
    return false;
}

} // namespace kz
