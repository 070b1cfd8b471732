#pragma once
// Fill-in sentences: their syntax ("【", group digit, answer, "】" blanks; "＊" dummy words),
// the thinning of blanks by group and the sentence stage of a page.

#include <QString>
#include <QStringList>
#include <QVector>

namespace kz {

class RandomSource;
class PageHost;

// One piece of a sentence up to its first "＊": plain text or a blank with its group digit.
struct SentencePiece {
    bool blank = false;
    int group = 0;      // digit value of the group character, -1 when it is not a digit
    QString text;       // plain text, or the blank's answer
};

struct ParsedSentence {
    QVector<SentencePiece> pieces; // the shown part, before the first "＊"
    QStringList dummies;           // the words between "＊" marks (a last one may run to the end)
};

ParsedSentence parseSentence(const QString& sentence);

// The sentence with every blank filled in, up to its first "＊" (shown after a wrong answer).
QString fullSentence(const ParsedSentence& s);

// Sentence practice: every blank open as "(     )", up to the first "＊".
QString practiceSentence(const ParsedSentence& s, QStringList* answers = nullptr);

inline const QString kOpenBlank = QStringLiteral("(     )");

// A text at least as long as any form the sentence takes while it is asked (each blank as its
// answer followed by "(     )"): the sentence display is sized once for the page by it.
QString widestSentence(const ParsedSentence& s);

// Answers and dummy words of all sentences, without duplicates or empty entries, ascending.
QStringList sentenceCandidates(const QStringList& sentences);

// A sentence as asked: groups 2, 4, 6 keep exactly one blank open, groups 3, 5, 7 have exactly one
// blank filled in, other groups keep every blank. At most 20 blanks stay open; the rest are filled.
struct AskedSentence {
    QVector<SentencePiece> pieces; // blanks that stay open are the pieces with blank == true
    QStringList answers;           // answers of the open blanks in sentence order
    QString shown() const;         // open blanks as "(     )", filled ones as their answers
};
AskedSentence thinSentence(const ParsedSentence& s, RandomSource& random);

// The fill-in sentence stage of one page.
class SentenceStage {
public:
    static constexpr int kAsked = 5;       // a page asks at most five sentences
    static constexpr int kMaxBlanks = 20;

    SentenceStage() = default;
    SentenceStage(const QStringList& sentences, PageHost& host, RandomSource& random);

    // Asks the first sentence. False when the page has no sentence.
    bool start();
    // A double-click on the choice at `index`. Returns true when the stage has just ended.
    bool choose(int index);
    // "次へ" after a miss. Returns true when the stage has just ended.
    bool next();

    int current() const { return m_current; }        // 1-based sentence number, 0 = none
    const QString& display() const { return m_display; }
    const QStringList& choices() const { return m_choices; }
    bool choicesEnabled() const { return m_choicesEnabled; }
    bool nextShown() const { return m_nextShown; }
    int answered() const { return m_answered; }
    int needed() const;                               // min(5, number of sentences)
    QString caption() const;                          // "あと" n "問"
    bool ended() const { return m_ended; }
    const QStringList& candidates() const { return m_candidates; }
    const QStringList& openAnswers() const { return m_open; }
    // widestSentence of every sentence of the page.
    QStringList widestForms() const;

private:
    bool askNext();   // false when no sentence is left to ask: the stage ends
    void render();

    QStringList m_sentences;
    QVector<ParsedSentence> m_parsed;
    PageHost* m_host = nullptr;
    RandomSource* m_random = nullptr;
    QVector<bool> m_done;
    QStringList m_candidates;
    QStringList m_choices;
    AskedSentence m_asked;
    QStringList m_open;         // answers still open in the shown sentence
    QString m_display;
    int m_current = 0;
    int m_answered = 0;
    bool m_choicesEnabled = false;
    bool m_nextShown = false;
    bool m_ended = false;
};

} // namespace kz
