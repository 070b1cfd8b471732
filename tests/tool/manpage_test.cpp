// kanrenzu-tool(1), made from the command table: every command's usage is in it as --help says it.
#include "toolrun.h"
#include "tool/tool.h"

#include <gtest/gtest.h>

namespace {

// The page's text as a reader sees it, for the escapes the page uses.
QString shown(QString roff)
{
    roff.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    roff.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    return roff;
}

TEST(ToolManualPage, holdsEveryCommandsSynopsisSummaryAndDetailsAsTheUsageDoes)
{
    const QString page = shown(kz::tool::manPage());
    EXPECT_TRUE(page.startsWith(QStringLiteral(".TH KANRENZU-TOOL 1 ")));
    EXPECT_TRUE(page.contains(kz::tool::versionText()));
    for (const kz::tool::Command& c : kz::tool::commandTable()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(page.contains(QStringLiteral(".TP\n.B %1\n%2\n").arg(QString::fromUtf8(c.synopsis),
                                                                         QString::fromUtf8(c.summary))));
        for (const QString& line : QString::fromUtf8(c.details).split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(page.contains(QStringLiteral(".br\n") + line + u'\n')) << line.toStdString();
    }
    EXPECT_TRUE(page.contains(QStringLiteral(".SH 終了コード\n0 問題なし、")));
}

TEST(ToolManualPage, isWhatTheHiddenOptionPrints)
{
    const kz::test::ToolRun r = kz::test::runToolHere({QStringLiteral("--man")}, QStringLiteral("/nonexistent"),
                                                      QDateTime::currentDateTime());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, kz::tool::manPage());
    EXPECT_FALSE(kz::tool::usage().contains(QStringLiteral("--man")));
}

} // namespace
