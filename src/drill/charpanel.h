#pragma once
// The character panel: a blank label answered one character at a time, from up to ten choice
// buttons or from the on-screen kana keyboard.

#include <QString>
#include <QStringList>
#include <QVector>

namespace kz {

class RandomSource;

// One key of the on-screen kana keyboard: 85 keys, 17 rows of 5. Column and row count from 1;
// the screen places key (column, row) one key-width and one key-height per step from the
// template key. Blank keys have an empty character and type nothing.
struct KanaKey {
    int number = 0;     // 1..85
    QString character;
    int column = 0, row = 0;
};
QVector<KanaKey> kanaKeyboard();

// A numeric answer (half-width digits, with an optional leading minus or one point).
bool isNumericAnswer(const QString& answer);

// The candidates for the character at `position` (0-based) of `answer`: the ten digits for a
// numeric answer, otherwise the characters at that position of the page's non-numeric answers.
// The needed character is always among them; others are removed at random down to ten.
QStringList candidateCharacters(const QString& answer, int position, const QStringList& pageAnswers,
                                RandomSource& random);

class CharacterPanel {
public:
    enum class Result { Ignored, Wrong, Progress, Complete };

    void open(int label, const QString& answer, const QString& hint, const QStringList& pageAnswers,
              RandomSource& random);
    void close() { m_label = 0; }
    // A choice button or a kana key: appends the character and compares with the answer.
    Result type(const QString& character);

    bool shown() const { return m_label != 0; }
    int label() const { return m_label; }
    const QString& typed() const { return m_typed; }
    const QString& hint() const { return m_hint; }
    const QStringList& candidates() const { return m_candidates; }

private:
    int m_label = 0;
    QString m_answer, m_hint, m_typed;
    QStringList m_pageAnswers, m_candidates;
    RandomSource* m_random = nullptr;
};

} // namespace kz
