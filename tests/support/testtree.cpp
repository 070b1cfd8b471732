/*
 * Builds and reads files under a fresh temporary folder. Every path is the folder's root plus a
 * relative name, and writes create missing parent folders and replace any earlier contents. Text
 * is encoded to code page 932 on write and decoded from it on read. Failing to create the folder
 * or to write a file throws std::runtime_error, while a file that cannot be read yields empty
 * bytes and so empty text.
 */
#include "testtree.h"

#include "fieldfile/cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace kz::test {

TestTree::TestTree()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TestTree::root() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TestTree::path(const QString& relative) const
{
    return root() + relative;
}

void TestTree::makeFolder(const QString& relative) const
{
    QDir().mkpath(path(relative));
}

QString TestTree::writeBytes(const QString& relative, const QByteArray& bytes) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    // A short write counts as a failure, just as a failed open does.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
    return p;
}

QString TestTree::writeText(const QString& relative, const QString& text, bool crlf) const
{
    QString t = text;
    if (crlf)
        t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    bool lossless = true;
    const QByteArray bytes = cp932::encode(t, &lossless);
    // Throws rather than write bytes that would decode to other text than the test gave.
    if (!lossless)
        throw std::runtime_error("test text has characters code page 932 cannot hold");
    return writeBytes(relative, bytes);
}

QByteArray TestTree::readBytes(const QString& relative) const
{
    QFile f(path(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString TestTree::readText(const QString& relative) const
{
    return cp932::decode(readBytes(relative)).text;
}

} // namespace kz::test
