#pragma once
// A worksheet written in a data folder and loaded as the drill loads it.

#include "config/configuration.h"
#include "datafiles.h"
#include "worksheet/worksheet.h"

namespace kz::test {

// The data folder "関連図/data/" with a worksheet in it, loaded with a fixed chance.
struct SheetTree {
    TestTree tree;
    CommonData common;

    SheetTree() { tree.makeFolder(QStringLiteral("関連図/data")); }
    QString dataFolder() const { return tree.path(QStringLiteral("関連図/data/")); }
    QString write(const QString& name, const QString& text) const { return writeWorksheet(tree, name, text); }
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
