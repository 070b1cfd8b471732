/*
 * Builds the on-screen kana keyboard, tells numeric answers apart and draws the choice characters
 * that CharacterPanel offers while a blank is answered one character at a time. open stores the
 * answer, hint and page answers and draws choices for position 0. Each type call then appends a
 * character and redraws choices for the next position, or clears the typed text and starts again
 * from position 0. type relies on the random source kept by open.
 */
#include "drill/charpanel.h"

#include "fieldfile/random.h"

namespace kz {

QVector<KanaKey> kanaKeyboard()
{
    // Character k-1 of this string is key k; a full-width space (U+3000) marks a blank key, which
    // keeps an empty character.
    static const QString kLayout = QStringLiteral(
        "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもや　ゆ　よらりるれろわん"
        "　　　がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽゃ　ゅ　ょっー");
    QVector<KanaKey> keys;
    for (int k = 1; k <= 85; ++k) {
        KanaKey key;
        key.number = k;
        if (k <= kLayout.size() && kLayout[k - 1] != QChar(0x3000))
            key.character = kLayout[k - 1];
        // Key 13, for example, gets column 12 % 5 + 1 = 3 and row 12 / 5 + 1 = 3.
        key.column = (k - 1) % 5 + 1;
        key.row = (k - 1) / 5 + 1;
        keys << key;
    }
    return keys;
}

bool isNumericAnswer(const QString& answer)
{
    if (answer.isEmpty())
        return false;
    bool digit = false;
    int points = 0;
    // A minus passes only at index 0, and ++points runs only for a point, so a second point fails:
    // "-3.5" is numeric, while "1.2.3" and "-" are not.
    for (qsizetype i = 0; i < answer.size(); ++i) {
        const QChar c = answer[i];
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'-' && i == 0)
            continue;
        else if (c == u'.' && ++points == 1)
            continue;
        else
            return false;
    }
    return digit;
}

QStringList candidateCharacters(const QString& answer, int position, const QStringList& pageAnswers,
                                RandomSource& random)
{
    if (position < 0 || position >= answer.size())
        return {};
    const QString needed = answer.mid(position, 1);
    QStringList out;
    if (isNumericAnswer(answer)) {
        for (char d = '0'; d <= '9'; ++d)
            out << QString(QChar(d));
    } else {
        for (const QString& a : pageAnswers)
            if (!isNumericAnswer(a) && position < a.size())
                out << a.mid(position, 1);
    }
    if (!out.contains(needed))
        out << needed;                     // the answer can always be typed
    out.removeDuplicates();
    // Only entries other than the needed one are ever removed, so the answer stays typeable.
    while (out.size() > 10) {
        QVector<int> removable;
        for (int i = 0; i < out.size(); ++i)
            if (out[i] != needed)
                removable << i;
        out.removeAt(removable[random.pick(int(removable.size())) - 1]);
    }
    return out;
}

void CharacterPanel::open(int label, const QString& answer, const QString& hint,
                          const QStringList& pageAnswers, RandomSource& random)
{
    m_label = label;
    m_answer = answer;
    m_hint = hint;
    m_hint.remove(QChar(u'\\'));
    m_typed.clear();
    m_pageAnswers = pageAnswers;
    m_random = &random;
    m_candidates = candidateCharacters(m_answer, 0, m_pageAnswers, random);
}

CharacterPanel::Result CharacterPanel::type(const QString& character)
{
    if (!shown() || character.isEmpty())
        return Result::Ignored;
    m_typed += character;
    if (!m_answer.startsWith(m_typed)) {
        m_typed.clear();
        m_candidates = candidateCharacters(m_answer, 0, m_pageAnswers, *m_random);
        return Result::Wrong;
    }
    if (m_typed == m_answer)
        return Result::Complete;
    m_candidates = candidateCharacters(m_answer, int(m_typed.size()), m_pageAnswers, *m_random);
    return Result::Progress;
}

} // namespace kz
