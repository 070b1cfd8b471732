#pragma once
// One worksheet page as the student works through it: its stages (picture first, markers,
// blanks, picture last, fill-in sentences, finished), the judging of answers and what every
// label, box and list shows. The drill screen renders this state and forwards input to it.

#include "drill/charpanel.h"
#include "drill/cues.h"
#include "drill/pictures.h"
#include "drill/sentences.h"
#include "worksheet/worksheet.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kz {

class RandomSource;

enum class Stage { Idle, PicturesFirst, Markers, Blanks, PicturesLast, Sentences, Finished };

// What a label shows now (the worksheet keeps what it should show).
struct LabelView {
    QString text;
    bool visible = false;
    long long textColour = 0, backColour = 0;
    int borderStyle = 0;
    bool highlighted = false;
};

// The comment box shown for three seconds after a right answer.
struct CommentBox {
    static constexpr int kHeight = 360;   // twips: one line of comment text
    bool visible = false;
    QString text;
    int left = 0, top = 0;
};

class DrillPage {
public:
    static constexpr long long kHighlightBack = 16711680;   // blue background
    static constexpr long long kHighlightText = 16777215;   // white text

    DrillPage(Worksheet sheet, PageHost& host, RandomSource& random);
    DrillPage(const DrillPage&) = delete;
    DrillPage& operator=(const DrillPage&) = delete;

    // Starts the page: pictures first when the rule says so and there are at least three,
    // otherwise the marker stage or the first blank.
    void beginFirstStage();

    // Input is refused while blocked (disqualified, ended, paused, or a page only viewed).
    void setInputBlocked(bool blocked) { m_blocked = blocked; }
    bool inputBlocked() const { return m_blocked; }

    // --- what the screen shows
    const Worksheet& sheet() const { return m_sheet; }
    Stage stage() const { return m_stage; }
    const LabelView& label(int i) const { return m_labels.at(i); }
    bool markerBoxVisible(int slot) const { return m_boxVisible.at(slot); }
    bool markerLineVisible(int label) const { return m_lineVisible.at(label); }
    const QStringList& wordList() const { return m_words; }
    bool wordListShown() const { return m_wordsShown; }
    bool wordListEnabled() const { return m_wordsShown && !m_blocked && m_stage == Stage::Blanks; }
    bool promptShown() const { return m_wordsShown; }   // "青い部分は？" beside the word list
    int currentQuestion() const { return m_current; }
    const CommentBox& comment() const { return m_comment; }
    int displayStep() const { return m_step; }
    int openCount() const;
    // Blanks still to be answered: before the blank stage every blank of the page is still to
    // come, though the labels show their words meanwhile.
    int questionsLeft() const;
    bool isOpen(int label) const;
    const QStringList& questionOrder() const { return m_order; }   // entries still to ask
    // marker stage
    bool markerPanelShown() const { return m_stage == Stage::Markers; }
    int markerQuestion() const { return m_markerQuestion; }
    QString markerTerm() const;
    QString markerComment() const;  // the comment, or "---"
    // picture stage
    bool picturePanelShown() const { return m_pictures.active(); }
    const PictureStage& pictures() const { return m_pictures; }
    // fill-in sentences
    const SentenceStage& sentences() const { return m_sentences; }
    bool sentenceStageShown() const { return m_stage == Stage::Sentences; }
    // character panel
    const CharacterPanel& characterPanel() const { return m_panel; }

    // --- input
    void chooseWord(int index);          // double-click on the word list
    bool dragWordBack(int label);        // a word dragged from a filled label to the word list
    void clickMarker(int slot);          // marker stage
    bool dragPicture(int from, int to);  // picture stage
    void judgePictures();                // "判定"
    void chooseCandidate(int index);     // sentence stage: double-click on a choice
    void nextSentence();                 // sentence stage: "次へ" after a miss
    bool clickLabel(int label);          // opens the character panel on a blank label
    void typeCharacter(const QString& c);// a choice button or a kana key of the panel
    void closeCharacterPanel();
    void hideComment();                  // the comment timer ran out

    // --- used by practice
    void showAllTexts();                 // every shown label shows its text, colours restored
    void clearBlanks();                  // every non-blue label empty
    void showAnswer(int label);
    void restoreColours();
    void highlight(int label);
    void showMarkerOf(int label);        // its box and line; every other box and line hidden
    void hideMarkers();
    void showComment(int label);

private:
    void startPictures(bool first);
    void afterPicturesFirst();
    void startMarkers();
    void askMarker();
    void startBlanks();
    void nextQuestion();
    void endBlanks();
    void afterPicturesLast();
    void finish();
    void updateSteps();
    bool validLabel(int i) const { return i >= 1 && i <= Worksheet::kLabels && m_sheet.labels[i].used; }
    QStringList pageAnswers() const;

    Worksheet m_sheet;
    PageHost& m_host;
    RandomSource& m_random;
    Stage m_stage = Stage::Idle;
    bool m_blocked = false;
    bool m_picturesFirst = false;

    std::array<LabelView, Worksheet::kLabels + 1> m_labels{};
    std::array<bool, Worksheet::kMarkers + 1> m_boxVisible{};
    std::array<bool, Worksheet::kLabels + 1> m_lineVisible{};
    std::array<bool, Worksheet::kLabels + 1> m_asked{};
    QStringList m_words;
    QStringList m_order;
    bool m_wordsShown = false;
    int m_current = 0;
    int m_markerQuestion = 0;
    int m_step = 1;
    CommentBox m_comment;
    PictureStage m_pictures;
    SentenceStage m_sentences;
    CharacterPanel m_panel;
};

} // namespace kz
