#pragma once
// Untimed practice of a page: memorising by pointing at labels, question practice with the
// answer on demand, the automatic slideshow and sentence practice. Practice records nothing.

#include <QString>
#include <QStringList>
#include <array>

namespace kz {

class DrillPage;
class RandomSource;

class PracticeSession {
public:
    enum class Mode { Memorise, Questions, Sentences };
    static constexpr int kSliderMin = 10, kSliderMax = 300, kSliderStart = 100;

    // A freshly loaded page: back to memorising, marks cleared, timers off.
    void attach(DrillPage* page, RandomSource* random);

    // Memorise panel: pointing at a label highlights it and shows its box, line and comment.
    void pointAt(int label);

    void toPractice(int sliderValue);   // "練習へ"
    void restart();                     // "最初から練習"
    void next();                        // "次へ"
    void showAnswer();                  // "答えを見る"
    void markMemorised();               // "この問題覚えた"
    void startAuto();                   // "練習自動"
    void stopAuto();                    // "自動のストップ"
    void autoAnswerTick();              // answer delay ran out
    void autoNextTick();                // next-question delay ran out
    void setSpeed(int sliderValue);     // answer delay 10 × v ms; next delay 10 × v ms, at most 1000
    QString speedCaption() const;       // the slider's caption: the answer delay in seconds
    void showAll();                     // "すべて表示"
    void startSentences();              // "空欄問題練習"
    void nextSentence();                // "次へ" in sentence practice
    void endSentences();                // "空欄問題練習終わり"
    void stopTimers();

    Mode mode() const { return m_mode; }
    int current() const { return m_current; }
    bool memorised(int label) const { return label >= 1 && label <= 40 && m_memorised[label]; }
    int practiceCount() const { return m_count; }
    const QStringList& list() const { return m_list; }
    const QString& answerLine() const { return m_answerLine; }
    bool automatic() const { return m_auto; }
    bool answerTimerRunning() const { return m_answerTimer; }
    bool nextTimerRunning() const { return m_nextTimer; }
    int answerDelay() const { return m_answerDelay; }
    int nextDelay() const { return m_nextDelay; }
    int sliderValue() const { return m_slider; }
    // Buttons of the question practice panel.
    bool nextShown() const { return m_nextShown; }
    bool memorisedShown() const { return m_memorisedShown; }
    bool answerShown() const { return m_mode == Mode::Questions && !m_auto; }
    bool sentencePracticeOffered() const;   // the page has fill-in sentences
    // Sentence practice.
    int sentenceNumber() const { return m_sentence; }
    const QString& sentenceText() const { return m_sentenceText; }
    const QStringList& sentenceAnswers() const { return m_sentenceAnswers; }
    static QString sentenceNote() { return QStringLiteral("（出題時はもう少しかっこの数は減ります）"); }

private:
    bool ready() const { return m_page != nullptr; }
    void refill();
    int memorisedCount() const;

    DrillPage* m_page = nullptr;
    RandomSource* m_random = nullptr;
    Mode m_mode = Mode::Memorise;
    QStringList m_list;
    int m_count = 0;
    std::array<bool, 41> m_memorised{};
    int m_current = 0;
    QString m_answerLine;
    bool m_auto = false;
    bool m_answerTimer = false, m_nextTimer = false;
    int m_slider = kSliderStart;
    int m_answerDelay = 1000, m_nextDelay = 1000;
    bool m_nextShown = false, m_memorisedShown = false;
    int m_sentence = 0;
    QString m_sentenceText;
    QStringList m_sentenceAnswers;
};

} // namespace kz
