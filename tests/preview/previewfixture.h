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

} // namespace kz::test
