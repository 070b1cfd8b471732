// Pictures of the shared data folder: a pipe or a link under a picture's name is drawn as a
// missing picture at once, never waited on or followed.
#include "accounts.h"
#include "guiapp.h"
#include "paint/diagrampaint.h"
#include "testtree.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

TEST(Picture, a_pipe_or_a_link_under_its_name_reads_as_missing)
{
    kz::test::TestTree tree;
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(tree.path(QStringLiteral("outside.png"))));
    tree.makeFolder(QStringLiteral("data"));
    ASSERT_TRUE(red.save(tree.path(QStringLiteral("data/絵.png"))));
    const QByteArray pipe = QFile::encodeName(tree.path(QStringLiteral("data/管.png")));
    const QByteArray link = QFile::encodeName(tree.path(QStringLiteral("data/リンク.png")));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0666), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(tree.path(QStringLiteral("outside.png"))).constData(), link.constData()), 0);

    kz::test::finishesWithin(5000ms, [&] {
        EXPECT_EQ(kz::paint::loadPicture(tree.path(QStringLiteral("data/絵.png"))).pixelColor(1, 1), QColor(Qt::red));
        EXPECT_TRUE(kz::paint::loadPicture(tree.path(QStringLiteral("data/管.png"))).isNull());
        EXPECT_TRUE(kz::paint::loadPicture(tree.path(QStringLiteral("data/リンク.png"))).isNull());
    }, "loadPicture");
}
