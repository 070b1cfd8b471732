// The rules about worksheet file names: variants, continuation pages, the author, owner labels.
#include "worksheet/catalogue.h"
#include "worksheet/worksheet.h"

#include "config/configuration.h"
#include "fieldfile/random.h"
#include "fieldfile/text.h"
#include "roster/roster.h"

#include <cmath>

namespace kz {

namespace {

constexpr int kPrefixLength = 10;
const QChar kWideAsterisk(u'＊');

bool ownSchool(const QString& fileName, const QString& orgCode)
{
    // An empty school code never matches; otherwise the first five characters must equal it
    // exactly.
    return !orgCode.isEmpty() && fileName.size() >= 5 && fileName.left(5) == orgCode;
}

} // namespace

int worksheetAuthorNumber(const QString& fileName)
{
    // Characters 7 to 10: "ABCDE_0123…" reads 123. Anything negative or above kMaxStudent gives
    // −1.
    const double v = text::leadingNumber(fileName.mid(6, 4));
    if (v < 0 || v > kMaxStudent)
        return -1;
    return int(v);
}

int allowanceFor(int itemCount)
{
    if (itemCount < 10)
        return 3;
    // For example 25 items give floor(8.0) = 8, and 40 items give floor(12.5) = 12, capped to 11.
    const int a = int(std::floor(0.3 * itemCount + 0.5));
    return a > 11 ? 11 : a;
}

int variantCount(const QString& title)
{
    if (title.size() < 3 || title.back() != kWideAsterisk)
        return 0;
    // The digit before the final "＊": a title ending in "３＊" gives 3.
    return int(text::leadingNumber(text::toHalfWidth(title.mid(title.size() - 2, 1))));
}

QString worksheetTitleOfFile(const QString& fileName)
{
    QString t = fileName.mid(kPrefixLength);
    if (t.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        t.chop(4);
    return t;
}

QString drawVariant(const QString& fileName, RandomSource& random)
{
    const int n = variantCount(worksheetTitleOfFile(fileName));
    if (n <= 0)
        return fileName;
    const qsizetype dot = fileName.indexOf(u'.');
    // Without a "." at index 2 or later there is no position two characters before it to write
    // into.
    if (dot < 2)
        return fileName;
    int k = random.pick(n);
    if (k > 9)
        k = 9; // one character holds the variant number
    QString out = fileName;
    // Full-width digits follow "０" in order, so k = 3 writes "３".
    out[dot - 2] = QChar(char16_t(u'０' + k));
    return out;
}

QString nextPageName(const QString& fileName, const QString& suffix)
{
    return fileName.left(kPrefixLength) + suffix + QStringLiteral(".txt");
}

QString worksheetAuthor(const QString& fileName, const CommonData* common, const Roster* roster)
{
    if (!common || !ownSchool(fileName, common->orgCode))
        return QStringLiteral("他塾生");
    const int n = worksheetAuthorNumber(fileName);
    // An own-school file whose student cannot be looked up gives an empty name rather than "他塾生".
    if (!roster || n < 0)
        return {};
    return text::trimBlanks(roster->rosterName(n));
}

QString ownerLabel(const QString& fileName, const QString& orgCode, const Roster& roster,
                   OwnerLabelList list)
{
    if (!ownSchool(fileName, orgCode))
        return QStringLiteral("他塾　　　");
    const int n = worksheetAuthorNumber(fileName);
    if (n < 0 || !roster.knows(n))
        return QStringLiteral("？？？　　");
    const QString pad = list == OwnerLabelList::Level ? QStringLiteral("＊＊＊＊＊　　　　　　")
                                                      : QStringLiteral("＊＊＊＊＊     ");
    // The name is padded with "＊" and cut to five characters, so "ab" gives "ab＊＊＊".
    return (text::trimBlanks(roster.rosterName(n)) + pad).left(5);
}

} // namespace kz
