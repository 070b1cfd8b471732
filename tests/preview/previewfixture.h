#pragma once
// A worksheet written in a data folder and read as the preview reads it.

#include "config/configuration.h"
#include "datafiles.h"
#include "preview/previewscene.h"

namespace kz::test {

struct PreviewTree {
    TestTree tree;
    CommonData common;

    PreviewTree() { tree.makeFolder(QStringLiteral("関連図/data")); }
    PreviewScene show(const QString& records, const QString& name = QStringLiteral("12345-0003地方.txt")) const
    {
        writeWorksheet(tree, name, records);
        WorksheetContext context;
        context.dataFolder = tree.path(QStringLiteral("関連図/data/"));
        context.common = &common;
        return loadPreview(context, name);
    }
};

// A "Line2" (or "Line3", "Line4") record from (x1, y1) to (x2, y2) between labels `from` and `to`.
inline QString lineRecord(const QString& kind, int n, long long colour, int width, int from = 0, int to = 0)
{
    return record({{2, kind}, {3, QString::number(n)}, {4, "100"}, {5, "200"}, {6, "300"}, {7, "400"},
                   {8, QString::number(colour)}, {9, QString::number(width)}, {11, QString::number(from)},
                   {12, QString::number(to)}, {13, "0"}, {14, "0"}, {15, "0"}, {16, "0"}});
}

// A worksheet whose diagram fills the drill page, with `count` sentences: "始NN", `filler`
// characters, the blank "【答NN】", `filler` characters more and "終NN。".
inline QString sentenceSheet(int count, int filler)
{
    QString records = titleRecord(QStringLiteral("文の多い図")) + labelRecord(1, QStringLiteral("図の下"), 16711680, {{5, "10800"}, {14, "600"}});
    const QString text = QStringLiteral("あいうえおかきくけこさしすせそたちつてと").repeated(filler / 20 + 1).left(filler);
    for (int n = 1; n <= count; ++n) {
        const QString nn = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        records += record({{2, "空欄問題"},
                           {11, QStringLiteral("始%1%2【1答%1】%2終%1。").arg(nn, text)}});
    }
    return records;
}

} // namespace kz::test
