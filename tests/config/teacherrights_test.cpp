// The names with "先生": which open every level, the data button, the passcode and the graph's
// "印刷", and which rights a confirmed student has with and without the sign-in.
#include "config/teacherrights.h"

#include "casenames.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

// "データ処理" goes only to the name "先生" itself; every name containing "先生" signs in with the
// passcode and gets the graph's "印刷".
TEST(TeacherNames, decideTheDataButtonThePasscodeAndTheGraphPrintButton)
{
    struct Case {
        const char16_t* name;
        bool teacher;
        bool passcodeAndPrint;
    };
    for (const Case& c : {Case{u"先生", true, true}, Case{u"先生        ", true, true},
                          Case{u"先生A", false, true}, Case{u"田中先生", false, true},
                          Case{u"花子", false, false}}) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(isTeacherName(name), c.teacher) << name.toStdString();
        EXPECT_EQ(needsTeacherPasscode(name), c.passcodeAndPrint) << name.toStdString();
        EXPECT_EQ(showsGraphPrint(name), c.passcodeAndPrint) << name.toStdString();
    }
}

struct PrintCase {
    const char* name;
    const char16_t* student;
    bool signedIn;
    bool shown;
};

class GraphPrintButton : public testing::TestWithParam<PrintCase> {};

TEST_P(GraphPrintButton, isShownToASignedInNameWithTheTeachersTitle)
{
    const PrintCase& c = GetParam();
    EXPECT_EQ(teacherRights(QString::fromUtf16(c.student).leftJustified(20), c.signedIn).graphPrint, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, GraphPrintButton,
                         testing::Values(PrintCase{"a student", u"山田", false, false},
                                         PrintCase{"the teacher", u"先生", true, true},
                                         PrintCase{"a named teacher", u"田中先生", true, true},
                                         PrintCase{"a teacher not signed in", u"田中先生", false, false}),
                         test::ByName());

// What asking for the passcode leads to, for a name with "先生" and for a teachers-only screen.
struct AnswerCase {
    const char* name;
    PasscodeAnswer answer;
    TeacherSignIn nameResult;
    SignInNotice::Kind nameNotice;
    bool screenOpens;
    SignInNotice::Kind screenNotice;
    const char16_t* said; // in both notices (empty: nothing checked)
};

class SignInAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(SignInAnswers, giveTheRightsOrTheScreenAndSayWhy)
{
    const AnswerCase& c = GetParam();
    const QString why = QStringLiteral("権限がありません");
    const NameSignIn name = nameSignIn(c.answer, why);
    EXPECT_EQ(name.result, c.nameResult);
    EXPECT_EQ(name.notice.kind, c.nameNotice);
    const ScreenSignIn screen = teachersOnlySignIn(c.answer, QStringLiteral("目次と印刷の画面"), why);
    EXPECT_EQ(screen.opens, c.screenOpens);
    EXPECT_EQ(screen.notice.kind, c.screenNotice);
    if (!c.screenOpens)
        EXPECT_TRUE(screen.notice.text.contains(QStringLiteral("目次と印刷の画面")));
    const QString said = QString::fromUtf16(c.said);
    if (!said.isEmpty()) {
        EXPECT_TRUE(name.notice.text.contains(said)) << name.notice.text.toStdString();
        EXPECT_TRUE(screen.notice.text.contains(said)) << screen.notice.text.toStdString();
    }
}

using K = SignInNotice::Kind;
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInAnswers,
    testing::Values(
        AnswerCase{"the right passcode", PasscodeAnswer::Correct, TeacherSignIn::SignedIn, K::None, true, K::None, u""},
        AnswerCase{"a wrong passcode", PasscodeAnswer::Wrong, TeacherSignIn::Refused, K::Warning, false, K::Warning, u"パスコードが違います。"},
        AnswerCase{"asking cancelled", PasscodeAnswer::Cancelled, TeacherSignIn::Refused, K::None, false, K::Information, u""},
        AnswerCase{"no passcode set", PasscodeAnswer::NotSet, TeacherSignIn::WithoutRights, K::Information, false, K::Information, u"kanrenzu-tool teacher-passcode"},
        AnswerCase{"an unreadable record", PasscodeAnswer::Unreadable, TeacherSignIn::WithoutRights, K::Warning, false, K::Warning, u"権限がありません"}),
    test::ByName());

} // namespace
} // namespace kz
