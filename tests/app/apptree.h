#pragma once
// A small classroom tree for the program's start-up: the path file, the program folder
// "関連図/", the data root "共有/" with its common data and sound list.

#include "testtree.h"

namespace kz::test {

struct AppTree {
    AppTree()
    {
        tree.makeFolder(QStringLiteral("関連図"));
        tree.makeFolder(QStringLiteral("共有/関連図/data"));
        tree.makeFolder(QStringLiteral("locks"));
        tree.writeText(QStringLiteral("パスデータ.txt"),
                       QStringLiteral("\"%1\",2,3,4,5,6,7,8,9,10\n").arg(dataRoot()));
        tree.writeText(QStringLiteral("共有/共通データ.txt"),
                       QStringLiteral("4\n\"12345東町教室\"\n0\n0\n,,,,,\n"));
        tree.writeText(QStringLiteral("共有/音フォルダ/新音ファイル.txt"),
                       QStringLiteral("正解音1\nピン\n*\n"));
    }
    QString appFolder() const { return tree.path(QStringLiteral("関連図")); }
    QString dataRoot() const { return tree.path(QStringLiteral("共有/")); }
    QString programData() const { return tree.path(QStringLiteral("共有/関連図/")); }
    QString lockFolder() const { return tree.path(QStringLiteral("locks")); }
    TestTree tree;
};

} // namespace kz::test
