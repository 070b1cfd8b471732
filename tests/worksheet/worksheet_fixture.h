#pragma once
// Worksheet files for the tests: records of 20 values written the way worksheet files are.

#include "config/configuration.h"
#include "testtree.h"
#include "worksheet/worksheet.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace kz::test {

// A record: every value of the list at its field number (1-20), the others empty.
inline QString record(std::initializer_list<std::pair<int, QString>> values)
{
    QStringList f(20);
    for (const auto& [n, v] : values)
        f[n - 1] = v;
    return f.join(u',') + u'\n';
}

inline QString titleRecord(const QString& title, bool ordered = false, const QString& next = QStringLiteral("*"))
{
    return record({{1, ordered ? QStringLiteral("題名順") : QStringLiteral("題名")}, {2, title}, {20, next}});
}

// A word label with the fields the drill reads; `more` overrides any of them.
inline QString labelRecord(int n, const QString& text, long long textColour = 0,
                           std::initializer_list<std::pair<int, QString>> more = {})
{
    QStringList f(20);
    f[1] = QStringLiteral("Label1");
    f[2] = QString::number(n);
    f[3] = QString::number(100 * n);
    f[4] = QStringLiteral("500");
    f[5] = QStringLiteral("1200");
    f[6] = QString::number(textColour);
    f[7] = QStringLiteral("16777215");
    f[8] = QStringLiteral("1");
    f[9] = text;
    f[11] = QStringLiteral("1");
    f[12] = QStringLiteral("12");
    f[13] = QStringLiteral("360");
    f[14] = QStringLiteral("*");
    f[15] = QStringLiteral("*");
    f[17] = QStringLiteral("*");
    f[18] = QString();
    f[19] = QStringLiteral("0");
    for (const auto& [k, v] : more)
        f[k - 1] = v;
    return f.join(u',') + u'\n';
}

// A data folder with a worksheet in it, loaded with a fixed chance.
struct SheetTree {
    TestTree tree;
    CommonData common;

    SheetTree() { tree.makeFolder(QStringLiteral("data")); }
    QString dataFolder() const { return tree.path(QStringLiteral("data/")); }
    QString write(const QString& name, const QString& text) const
    {
        return tree.writeText(QStringLiteral("data/") + name, text);
    }
    Worksheet load(const QString& name, std::vector<double> draws = {0.5}) const
    {
        WorksheetContext context;
        context.dataFolder = dataFolder();
        context.common = &common;
        FixedRandom random(std::move(draws));
        return loadWorksheet(context, name, random);
    }
};

} // namespace kz::test
