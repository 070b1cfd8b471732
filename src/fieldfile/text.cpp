#include "fieldfile/text.h"

#include <cmath>
#include <limits>

namespace kz::text {

QString toHalfWidth(const QString& s)
{
    QString out = s;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // The full-width block lies 0xFEE0 above ASCII: "Ａ" (U+FF21) minus 0xFEE0 is U+0041 "A".
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QChar(u' ');
    }
    return out;
}

QString toFullWidth(const QString& s)
{
    QString out = s;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x21 && u <= 0x7E)
            c = QChar(char16_t(u + 0xFEE0));
        else if (u == u' ')
            c = QChar(char16_t(0x3000));
    }
    return out;
}

double leadingNumber(QStringView s, bool* found)
{
    if (found)
        *found = false;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        qsizetype j = i + 1;
        qsizetype frac = 0;
        while (j < n && s[j] >= u'0' && s[j] <= u'9') {
            ++j;
            ++frac;
        }
        // A point is taken only with a digit on one side of it. "5." reads 5 and ".5" reads 0.5,
        // but a lone "." is left unread, so no digits are found and the result is 0.
        if (digits + frac > 0) {
            i = j;
            digits += frac;
        }
    }
    if (digits == 0)
        return 0.0;
    // An exponent is taken only with at least one digit. In "3e" or "3e+" the letter is left out
    // and 3 is read.
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-'))
            ++j;
        qsizetype expDigits = 0;
        while (j < n && s[j] >= u'0' && s[j] <= u'9') {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            i = j;
    }
    // A whole number of up to 15 digits is exactly a double: no conversion of text needed.
    const qsizetype signs = s[start] == u'+' || s[start] == u'-' ? 1 : 0;
    // The prefix is only a sign and digits. For "-42abc" the digits are accumulated to 4 and then
    // 42, and -42 is returned.
    if (start + signs + digits == i && digits <= 15) {
        double whole = 0;
        for (qsizetype k = start + signs; k < i; ++k)
            whole = whole * 10 + (s[k].unicode() - u'0');
        if (found)
            *found = true;
        return s[start] == u'-' ? -whole : whole;
    }
    bool ok = false;
    const double v = s.mid(start, i - start).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0.0;
    if (found)
        *found = true;
    return v;
}

int leadingInt(QStringView s)
{
    // nearbyint follows the default rounding mode: "2.5" reads 2 and "3.5" reads 4.
    const double v = std::nearbyint(leadingNumber(s));
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

std::optional<int> leadingIntWithin(QStringView s, int lo, int hi)
{
    const double v = std::nearbyint(leadingNumber(s));
    // The test is written negated so that anything not comparable falls outside too. A range
    // without 0 in it gives nullopt for an empty cell.
    if (!(v >= double(lo) && v <= double(hi)))
        return std::nullopt;
    return int(v);
}

QString fixedWidth(const QString& s, int n)
{
    if (s.size() >= n)
        return s.left(n);
    return s + QString(n - s.size(), u' ');
}

QString rightAligned(long long value, int n)
{
    return rightAligned(QString::number(value), n);
}

QString rightAligned(const QString& s, int n)
{
    if (s.size() >= n)
        return s;
    return QString(n - s.size(), u' ') + s;
}

QString trimBlanks(const QString& s)
{
    // The two ends close in. A string of only blanks meets at b == e and gives an empty string.
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

} // namespace kz::text
