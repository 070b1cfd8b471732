/*
 * Converts attempt records between ResultRecord and their 44-byte stored form, and checks whether
 * a record's values can be placed. encodeInto and decode share the same fixed offsets: doubles at
 * 0 and 8, 16-bit fields at 16 and 18, the 32-bit result at 20, then four 5-byte blocks copied
 * byte for byte. A record decoded and encoded again therefore yields the same 44 bytes.
 */
#include "results/resultrecord.h"

#include "fieldfile/cp932.h"
#include "fieldfile/dates.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace kz {
namespace {


template <typename T>
void put(char* out, T value)
{
    qToLittleEndian(value, out);
}

template <typename T>
T get(const char* in)
{
    return qFromLittleEndian<T>(in);
}

void putDouble(char* out, double v)
{
    // The double travels as its 64-bit pattern, so it is stored little-endian on any host and its
    // exact bits survive.
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put<quint64>(out, bits);
}

double getDouble(const char* in)
{
    const quint64 bits = get<quint64>(in);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace

ResultRecord ResultRecord::make(const QDateTime& now, int studentNumber, int level,
                                int resultTime, const QString& orgCode)
{
    ResultRecord r;
    r.recordDate = dates::fromDate(now.date());
    r.recordTime = dates::fromTime(now.time());
    r.studentNumber = std::int16_t(studentNumber);
    r.level = std::int16_t(level);
    r.resultTime = resultTime;
    // Whole characters only: a double-byte character that would straddle the fifth byte is
    // left out rather than cut in half.
    QByteArray code;
    for (const QChar c : orgCode) {
        const QByteArray bytes = cp932::encode(QString(c));
        // Example "AB漢字": A and B take 1 byte each and 漢 takes 2, making 4; 字 would make 6, so the
        // loop stops and byte 5 stays a space.
        if (code.size() + bytes.size() > 5)
            break;
        code += bytes;
    }
    // Spaces first, so the at most 5 code bytes copied next leave the rest as padding.
    r.orgCode.fill(' ');
    std::memcpy(r.orgCode.data(), code.constData(), size_t(code.size()));
    return r;
}

void ResultRecord::encodeInto(char* out) const
{
    putDouble(out + 0, recordDate);
    putDouble(out + 8, recordTime);
    put<qint16>(out + 16, studentNumber);
    put<qint16>(out + 18, level);
    put<qint32>(out + 20, resultTime);
    std::memcpy(out + 24, orgCode.data(), 5);
    std::memcpy(out + 29, reserved1.data(), 5);
    std::memcpy(out + 34, reserved2.data(), 5);
    std::memcpy(out + 39, reserved3.data(), 5);
}

QByteArray ResultRecord::encode() const
{
    // encodeInto writes every byte from 0 to 43, so no zero fill is left showing.
    QByteArray out(kSize, '\0');
    encodeInto(out.data());
    return out;
}

ResultRecord ResultRecord::decode(const char* in)
{
    ResultRecord r;
    r.recordDate = getDouble(in + 0);
    r.recordTime = getDouble(in + 8);
    r.studentNumber = get<qint16>(in + 16);
    r.level = get<qint16>(in + 18);
    r.resultTime = get<qint32>(in + 20);
    std::memcpy(r.orgCode.data(), in + 24, 5);
    std::memcpy(r.reserved1.data(), in + 29, 5);
    std::memcpy(r.reserved2.data(), in + 34, 5);
    std::memcpy(r.reserved3.data(), in + 39, 5);
    return r;
}

QString ResultRecord::orgCodeText() const
{
    QByteArray bytes(orgCode.data(), 5);
    // Trailing spaces and NUL bytes both count as padding, so either padding gives the same text.
    while (!bytes.isEmpty() && (bytes.back() == ' ' || bytes.back() == '\0'))
        bytes.chop(1);
    return cp932::decode(bytes).text;
}

std::optional<QString> recordProblem(const ResultRecord& r)
{
    // The tests run in this order, and only the first failure is reported.
    if (r.level < 0 || r.level > kMaxLevel)
        return QStringLiteral("レベル %1 は 0～35 の範囲にありません").arg(r.level);
    if (r.studentNumber < 0 || r.studentNumber > kMaxStudent)
        return QStringLiteral("生徒番号 %1 は 0～5000 の範囲にありません").arg(r.studentNumber);
    // isfinite is needed because NaN fails both the < 0 and the > limit comparisons and would
    // otherwise pass.
    if (!std::isfinite(r.recordDate) || r.recordDate < 0 || r.recordDate > ResultRecord::kLastPlausibleDay)
        return QStringLiteral("日付の値 %1 は日付として読めません").arg(r.recordDate);
    if (!std::isfinite(r.recordTime) || r.recordTime < 0 || r.recordTime >= 1)
        return QStringLiteral("時刻の値 %1 は 0 以上 1 未満ではありません").arg(r.recordTime);
    if (r.resultTime < 0)
        return QStringLiteral("成績 %1 が負の値です").arg(r.resultTime);
    return std::nullopt;
}

} // namespace kz
