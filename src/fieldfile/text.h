#pragma once
// Text helpers shared by every subsystem: the number rules, widths and fixed-width fields.

#include <QString>
#include <QStringView>
#include <optional>

namespace kz::text {

// Full-width ASCII forms (U+FF01..U+FF5E) and the ideographic space become their half-width
// twins; everything else (kana included) stays as it is. Used before reading numbers.
QString toHalfWidth(const QString& s);

// Half-width ASCII (U+0021..U+007E) becomes its full-width twin, a space the ideographic space.
QString toFullWidth(const QString& s);

// The leading-number rule: the longest numeric prefix after leading blanks (sign, digits, one
// decimal point, exponent); 0 when there is none. `found` tells whether any digit was read.
double leadingNumber(QStringView s, bool* found = nullptr);

// leadingNumber rounded the way a whole-number field reads it (half to even), clamped to int.
int leadingInt(QStringView s);

// leadingInt for a field that holds only [lo, hi]: nullopt when the number read lies outside
// (a value the field would overflow). An empty or non-numeric cell still reads as 0.
std::optional<int> leadingIntWithin(QStringView s, int lo, int hi);

// Cut to n characters, or pad with spaces on the right to n characters.
QString fixedWidth(const QString& s, int n);

// A number right-aligned in a field of n characters (wider numbers are not cut).
QString rightAligned(long long value, int n);
QString rightAligned(const QString& s, int n);

// Trims half-width blanks (spaces and tabs) on both ends; full-width spaces are kept.
QString trimBlanks(const QString& s);

} // namespace kz::text
