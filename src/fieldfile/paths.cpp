/*
 * Turns stored paths, which may use "\", into "/" paths, and maps a name taken from a data file to
 * a path inside a given folder. resolveInFolder first rejects names that are absolute, carry a
 * drive letter or contain "." or ".." through isContainedName. It then walks the name one
 * component at a time, matching each component against the folder's entries while ignoring ASCII
 * letter case.
 */
#include "fieldfile/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace kz::paths {

QString normalise(const QString& stored)
{
    QString s = stored;
    s.replace(u'\\', u'/');
    return s;
}

// Runs of trailing slashes collapse to one: "a\b\\" gives "a/b/", and "/" stays "/".
QString asFolder(const QString& folder)
{
    QString s = normalise(folder);
    while (s.size() > 1 && s.endsWith(u'/'))
        s.chop(1);
    if (!s.endsWith(u'/'))
        s += u'/';
    return s;
}

QString lastComponent(const QString& folder)
{
    QString s = normalise(folder);
    while (s.endsWith(u'/'))
        s.chop(1);
    const qsizetype slash = s.lastIndexOf(u'/');
    return slash < 0 ? s : s.mid(slash + 1);
}

bool isContainedName(const QString& name)
{
    const QString n = normalise(name);
    // A second character ':' catches Windows drive paths such as "C:\x". Empty parts are skipped,
    // so "a//b" is accepted while "./a" and "a/../b" are not.
    if (n.trimmed().isEmpty() || n.startsWith(u'/') || (n.size() >= 2 && n[1] == u':'))
        return false;
    const QStringList parts = n.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    for (const QString& p : parts)
        if (p == QStringLiteral(".") || p == QStringLiteral(".."))
            return false;
    return true;
}

namespace {

// Only A–Z fold to a–z; full-width letters and every other character must match exactly.
bool asciiCaseEqual(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> resolveInFolder(const QString& folder, const QString& name, QString* why)
{
    if (!isContainedName(name)) {
        if (why)
            *why = QStringLiteral("ファイル名「%1」はフォルダの外を指すため使えません").arg(name);
        return std::nullopt;
    }
    const QStringList parts = normalise(name).split(u'/', Qt::SkipEmptyParts);
    QString current = asFolder(folder);
    // Each component first tries its exact spelling and falls back to the first entry in the
    // listing that differs only in ASCII case. Under folder "/s", with "data/ab.CSV" on disk, the
    // name "Data\Ab.csv" gives "/s/data/ab.CSV". A component that matches nothing keeps its own
    // spelling, so the result is the path the file would have.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const bool last = i == parts.size() - 1;
        QString chosen = part;
        if (!QFileInfo::exists(current + part)) {
            const QDir dir(current);
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& e : entries) {
                if (asciiCaseEqual(e, part)) {
                    chosen = e;
                    break;
                }
            }
        }
        current += chosen;
        if (!last)
            current += u'/';
    }
    return current;
}

} // namespace kz::paths
