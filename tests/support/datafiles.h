#pragma once
// The school's data files in a test tree, one writer for each kind. The tree is laid out as a
// classroom's: the program data "関連図/" with its worksheets in "関連図/data/", the roster at
// the tree's root, the data root "共有/" named by the path file beside the program folder.

#include "testtree.h"

#include <QStringList>
#include <initializer_list>
#include <utility>

namespace kz::test {

// Worksheet records of 20 values: `values` at their field numbers (1-20) over `base`.
inline QString record(std::initializer_list<std::pair<int, QString>> values, QStringList base = QStringList(20))
{
    for (const auto& [n, v] : values)
        base[n - 1] = v;
    return base.join(u',') + u'\n';
}
inline QString titleRecord(const QString& title, bool ordered = false, const QString& next = QStringLiteral("*"))
{
    return record({{1, ordered ? QStringLiteral("題名順") : QStringLiteral("題名")}, {2, title}, {20, next}});
}
// A word label with the fields the drill reads; `more` overrides any of them.
inline QString labelRecord(int n, const QString& text, long long textColour = 0,
                           std::initializer_list<std::pair<int, QString>> more = {})
{
    return record(more, {{}, "Label1", QString::number(n), QString::number(100 * n), "500", "1200",
                         QString::number(textColour), "16777215", "1", text, {}, "1", "12", "360", "*", "*", {},
                         "*", {}, "0"});
}
// The worksheet file `name` in "関連図/data/".
inline QString writeWorksheet(const TestTree& tree, const QString& name, const QString& records)
{
    return tree.writeText(QStringLiteral("関連図/data/") + name, records);
}

// The catalogue "関連図/data/関連図目次.txt": each value quoted on a line of its own.
inline QString writeCatalogue(const TestTree& tree, const QStringList& values)
{
    return tree.writeText(QStringLiteral("関連図/data/関連図目次.txt"), u'"' + values.join(QStringLiteral("\"\n\"")) + QStringLiteral("\"\n"));
}

// The level table "関連図/タイム回数データN.txt" of content N: the header line, then `rows`.
inline QString writeLevelTable(const TestTree& tree, int content, const QString& rows)
{
    return tree.writeText(QStringLiteral("関連図/タイム回数データ%1.txt").arg(content),
                          QStringLiteral("目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\n") + rows);
}

// One line of the roster "新名簿.txt" as the school's other programs write it, and the roster.
inline QString rosterEntry(int number, int cohort, const QString& name, int status = 0)
{
    // One call puts every value in, so that a "%1" in a name stays in the name.
    return QStringLiteral("%1,%2,0,0,\"%3\",%4,\"\",\"\"\n")
        .arg(QString::number(number), QString::number(cohort), name, QString::number(status));
}
inline QString writeRoster(const TestTree& tree, const QString& entries)
{
    return tree.writeText(QStringLiteral("新名簿.txt"), entries);
}

// The results file at `relative`: the records one after another.
template <typename Records> QString writeResults(const TestTree& tree, const QString& relative, const Records& records)
{
    QByteArray bytes;
    for (const auto& r : records)
        bytes += r.encode();
    return tree.writeBytes(relative, bytes);
}

// The sound list "新音ファイル.txt" in `folder` ("" or ending in "/").
inline QString writeSoundList(const TestTree& tree, const QString& folder, const QString& text)
{
    return tree.writeText(folder + QStringLiteral("新音ファイル.txt"), text);
}

// The path file "パスデータ.txt" naming the data root "共有/", and the common data
// "共有/共通データ.txt" of the school "12345東町教室".
inline void writeStartFiles(const TestTree& tree)
{
    tree.writeText(QStringLiteral("パスデータ.txt"),
                   QStringLiteral("\"%1\",2,3,4,5,6,7,8,9,10\n").arg(tree.path(QStringLiteral("共有/"))));
    tree.writeText(QStringLiteral("共有/共通データ.txt"), QStringLiteral("4\n\"12345東町教室\"\n0\n0\n,,,,,\n"));
}

} // namespace kz::test
