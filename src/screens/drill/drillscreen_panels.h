#pragma once
// The panels beside the drill area: the word list with its prompt, the marker, picture,
// sentence and character panels, and the memorise, question-practice and sentence-practice
// panels. They show what the controller says; MainFrm connects their controls to it.

#include <QStringList>
#include <QWidget>
#include <array>

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

namespace kz {

class DrillController;

class DrillSidePanel : public QWidget {
    Q_OBJECT
public:
    explicit DrillSidePanel(QWidget* parent = nullptr);
    void render(const DrillController& c);
    void setUnit(double u);

    // blank stage
    QWidget* wordPanel;
    QLabel* prompt;
    QListWidget* wordList;
    // marker stage
    QWidget* markerPanel;
    QLabel *markerTerm, *markerComment;
    // picture stage
    QWidget* picturePanel;
    QPushButton* judgeButton;
    // fill-in sentences
    QWidget* sentencePanel;
    QLabel *sentenceCaption, *sentenceText;
    QListWidget* candidateList;
    QPushButton* sentenceNextButton;
    // character panel
    QWidget* charPanel;
    QLabel *hintLabel, *typedLabel;
    std::array<QPushButton*, 10> choiceButtons{};
    std::array<QPushButton*, 85> kanaKeys{};
    QPushButton* charCloseButton;
    // practice
    QWidget* memorisePanel;
    QPushButton* toPracticeButton;
    QWidget* questionPanel;
    QLabel* answerLine;
    QPushButton *fromStartButton, *practiceNextButton, *showAnswerButton, *memorisedButton;
    QPushButton *autoButton, *stopAutoButton, *showAllButton, *sentencePracticeButton;
    QLabel* speedCaption;
    QSlider* speedSlider;
    QWidget* sentencePracticePanel;
    QLabel* sentencePracticeText;
    QPushButton *sentencePracticeNextButton, *sentencePracticeEndButton;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void buildCharPanel();
    void buildPractice();
    void fitSentenceDisplay();

    // The sentence displays are as high as the page's longest sentence needs, so the candidate
    // list under one and the buttons under the other stay in one place from sentence to sentence.
    QStringList m_sentenceForms;   // the page's widest sentence forms it was last fitted to
    QSize m_fittedFor;             // (width, font pixel size) of that fit
    QString m_shownSentence;       // what the sentence display showed at the last render
};

} // namespace kz
