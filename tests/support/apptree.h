#pragma once
// A small classroom tree for the program's start-up: the path file, the program folder
// "関連図/", the data root "共有/" with its common data and sound list.

#include "datafiles.h"

namespace kz::test {

struct AppTree {
    AppTree()
    {
        tree.makeFolder(QStringLiteral("関連図"));
        tree.makeFolder(QStringLiteral("共有/関連図/data"));
        tree.makeFolder(QStringLiteral("locks"));
        writeStartFiles(tree);
        writeSoundList(tree, QStringLiteral("共有/音フォルダ/"), QStringLiteral("正解音1\nピン\n*\n"));
    }
    QString appFolder() const { return tree.path(QStringLiteral("関連図")); }
    QString dataRoot() const { return tree.path(QStringLiteral("共有/")); }
    QString programData() const { return tree.path(QStringLiteral("共有/関連図/")); }
    QString lockFolder() const { return tree.path(QStringLiteral("locks")); }
    TestTree tree;
};

} // namespace kz::test
