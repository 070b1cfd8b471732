// The printed sheets without pixels: the print parameters of the preview and of both layouts,
// what each half shows, the sentences as printed and the window printed as it shows.
#include "casenames.h"
#include "previewfixture.h"

#include "preview/printsheet.h"

#include <gtest/gtest.h>

using namespace kz;
using namespace kz::test;

namespace {

struct ParameterCase {
    const char* name;
    PrintLayout layout;
    bool sentences;
    double factor, questionLeft, answerLeft, referenceWidth, referenceHeight;
};

class PrintParameterCases : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(PrintParameterCases, giveTheSizeFactorOffsetsAndReferenceSizes)
{
    const ParameterCase& c = GetParam();
    // Each case changes only the layout and the sentences flag, and every case expects the same
    // top fraction of 0.07.
    const PrintParameters p = printParameters(c.layout, c.sentences);
    EXPECT_DOUBLE_EQ(p.sizeFactor, c.factor);
    EXPECT_DOUBLE_EQ(p.leftFraction[0], c.questionLeft);
    EXPECT_DOUBLE_EQ(p.leftFraction[1], c.answerLeft);
    EXPECT_DOUBLE_EQ(p.topFraction, 0.07);
    EXPECT_DOUBLE_EQ(p.referenceWidth, c.referenceWidth);
    EXPECT_DOUBLE_EQ(p.referenceHeight, c.referenceHeight);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintParameterCases, ::testing::Values(
    ParameterCase{"one page without sentences", PrintLayout::OnePage, false, 0.45, 0.035, 0.53, 106 / 0.45, 104 / 0.45 / 2},
    ParameterCase{"one page with sentences", PrintLayout::OnePage, true, 0.4, 0.07, 0.57, 106 / 0.4, 104 / 0.4 / 2},
    ParameterCase{"two pages", PrintLayout::TwoPages, true, 0.4 * 2.1, 0.07, 0.07, 106 / 0.84, 104 / 0.84},
    ParameterCase{"two pages without sentences", PrintLayout::TwoPages, false, 0.45 * 2.1, 0.07, 0.07, 106 / 0.945, 104 / 0.945}),
    ByName());

TEST(PrintTransform, placesTheAnswerHalfAtItsFractionAndKeepsTheDrillPageProportions)
{
    // The page width is the larger side, so the fractions below are landscape fractions: 0.53 ×
    // 3508 = 1859.24 for the answer half, 0.035 × 3508 = 122.78 for the question half, and 0.07 ×
    // 2480 = 173.6 for the top.
    const QSizeF a4Landscape(3508, 2480);
    const PrintParameters p = printParameters(PrintLayout::OnePage, false);
    const SheetTransform q = sheetTransform(p, SheetHalf::Question, a4Landscape, 1);
    const SheetTransform a = sheetTransform(p, SheetHalf::Answer, a4Landscape, 1);
    EXPECT_DOUBLE_EQ(a.left, 0.53 * 3508);
    EXPECT_DOUBLE_EQ(q.left, 0.035 * 3508);
    EXPECT_DOUBLE_EQ(q.top, 0.07 * 2480);
    // x' = left + x × width / reference width / 100, in ten-thousandths of the page's width.
    EXPECT_NEAR(q.page().width(), 3508 * 0.45 * 100 / 106, 1e-6);
    // The sheet keeps the drill page's 4 : 3 within a few percent, and fits beside the other half.
    EXPECT_NEAR(q.page().height() / q.page().width(), 0.75, 0.04);
    // These two checks keep the halves apart. The question sheet must end before the answer half
    // starts, and the answer sheet must end inside the page width.
    EXPECT_LT(q.page().right(), a.left);
    EXPECT_LT(a.page().right(), 3508);
}

TEST(PrintFontSizes, followBothLayouts)
{
    // The sizes are in points, wider than high. On one page the size is scaled by the factor and
    // by the width-to-height ratio: 12 × 0.4 × 842 / 595 ≈ 6.79. The portrait two-page case gets
    // only the factor: 12 × 0.84 = 10.08.
    const QSizeF landscape(842, 595);
    EXPECT_DOUBLE_EQ(sheetFontSize(printParameters(PrintLayout::OnePage, true), 12, landscape), 12 * 0.4 * 842 / 595.0);
    EXPECT_DOUBLE_EQ(sheetFontSize(printParameters(PrintLayout::TwoPages, true), 12, QSizeF(595, 842)), 12 * 0.84);
    EXPECT_DOUBLE_EQ(baseFontSize(printParameters(PrintLayout::OnePage, true)), 40);
}

struct SentenceCase {
    const char* name;
    const char* sentence;
    const char* question;
    const char* answer;
};

class PrintedSentences : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(PrintedSentences, emptyTheBlanksOnTheQuestionAndKeepTheAnswers)
{
    const SentenceCase& c = GetParam();
    EXPECT_EQ(sheetSentence(QString::fromUtf8(c.sentence), SheetHalf::Question), QString::fromUtf8(c.question));
    EXPECT_EQ(sheetSentence(QString::fromUtf8(c.sentence), SheetHalf::Answer), QString::fromUtf8(c.answer));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintedSentences, ::testing::Values(
    SentenceCase{"two blanks", "植物は【1光】を受けて【2デンプン】をつくる。", "植物は【　　】を受けて【　　】をつくる。",
                 "植物は【光】を受けて【デンプン】をつくる。"},
    SentenceCase{"cut at the first star", "【3水】を運ぶ管。＊師管＊気孔", "【　　】を運ぶ管。", "【水】を運ぶ管。"},
    SentenceCase{"no blank", "これは説明です。", "これは説明です。", "これは説明です。"},
    SentenceCase{"a sentence that is only a dummy", "＊葉脈", "", ""}), ByName());

TEST(PrintedSentences, atMostTwentyArePrinted)
{
    // Twenty-five sentences go in. Only the first twenty come out, in their order, so the last one
    // printed is the twentieth with its answer filled in.
    QStringList many;
    for (int i = 1; i <= 25; ++i)
        many << QStringLiteral("文%1【1答%1】").arg(i);
    const QStringList printed = sheetSentences(many, SheetHalf::Answer);
    ASSERT_EQ(printed.size(), 20);
    EXPECT_EQ(printed.last(), QStringLiteral("文20【答20】"));
}

// The labels of one sheet by their texts: the empty ones as "□".
QStringList texts(const Diagram& d)
{
    QStringList out;
    for (const DiagramLabel& l : d.labels)
        out << (l.text.isEmpty() ? QStringLiteral("□") : l.text);
    return out;
}

class SheetHalves : public ::testing::Test {
protected:
    PreviewTree t;
    // The labels cover each case. がく stays filled on both sheets. 柱頭 and 子房 are blanked on the
    // question sheet. The full-width and the ASCII star label appear on neither. The last record
    // supplies the one blank-filling sentence.
    PreviewScene scene = t.show(titleRecord(QStringLiteral("花")) + labelRecord(1, QStringLiteral("がく"), 16711680)
                                + labelRecord(2, QStringLiteral("柱頭"), 0)
                                + labelRecord(3, QStringLiteral("＊胞子"), 0)
                                + labelRecord(5, QStringLiteral("*花たく"), 16711680)
                                + labelRecord(4, QStringLiteral("子房"), 255, {{8, "255"}, {18, "6000*500*255"}})
                                + record({{2, "空欄問題"}, {11, "【1光】を受ける"}}));
};

TEST_F(SheetHalves, everyLabelNotBlueIsEmptyOnTheQuestionSheetAndFilledOnTheAnswerSheet)
{
    const SheetPlan question = sheetPlan(scene, SheetHalf::Question);
    const SheetPlan answer = sheetPlan(scene, SheetHalf::Answer);
    // The texts come out in label order with the two starred labels dropped. 子房 is listed fourth
    // in the records, yet it comes third here because the fifth label is skipped.
    EXPECT_EQ(texts(question.diagram), QStringList({"がく", "□", "□"})) << "blue shows; black and red are blanks";
    EXPECT_EQ(texts(answer.diagram), QStringList({"がく", "柱頭", "子房"})) << "a \"＊\" or \"*\" label on neither";
    EXPECT_EQ(question.title, QStringLiteral("花"));
    EXPECT_EQ(question.sentences, QStringList{QStringLiteral("【　　】を受ける")});
    EXPECT_EQ(answer.sentences, QStringList{QStringLiteral("【光】を受ける")});
    // A label with a single border is a white box with a black border on paper.
    EXPECT_TRUE(question.diagram.labels[1].border);
    EXPECT_TRUE(question.diagram.labels[1].opaque);
    EXPECT_EQ(question.diagram.labels[1].backColour, 16777215);
    EXPECT_EQ(question.diagram.boxes.size(), 1) << "the red marker box";
}

TEST_F(SheetHalves, theWindowPagesHideStarAndRedLabelsAndTheQuestionPageEmptiesAllButBlue)
{
    // Unlike the printed answer sheet, the answer window page also drops 子房, so only two labels
    // remain.
    EXPECT_EQ(texts(windowPage(scene, SheetHalf::Answer, false)), QStringList({"がく", "柱頭"}));
    const Diagram question = windowPage(scene, SheetHalf::Question, false);
    EXPECT_EQ(texts(question), QStringList({"がく", "□"}));
    EXPECT_EQ(question.lines.size(), 1) << "the marker line stays";
    // The true flag removes lines on the question page only. The answer page keeps its single line
    // either way.
    EXPECT_TRUE(windowPage(scene, SheetHalf::Question, true).lines.isEmpty()) << "ラインを消す";
    EXPECT_EQ(windowPage(scene, SheetHalf::Answer, true).lines.size(), 1) << "the answer page keeps its lines";
}

} // namespace
