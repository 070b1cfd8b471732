/*
 * Converts Qt dates and times to and from day counts since 1899-12-30, with the time of day as the
 * fraction, and formats them.
 */
#include "fieldfile/dates.h"

#include <cmath>

namespace kz::dates {
namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kSecondsPerDay = 86400.0;
} // namespace

double fromDate(const QDate& d)
{
    return double(kEpoch.daysTo(d));
}

double fromTime(const QTime& t)
{
    return double(t.msecsSinceStartOfDay()) / (kSecondsPerDay * 1000.0);
}

double fromDateTime(const QDateTime& dt)
{
    // For example, 1899-12-29 06:00 gives -1 and 0.25, so -1.25; toDate truncates that back to -1
    // and toTime reads 0.25.
    const double day = fromDate(dt.date());
    const double frac = fromTime(dt.time());
    // Before the epoch the fraction still counts forward from midnight, away from zero.
    return day < 0 ? day - frac : day + frac;
}

QDate toDate(double value)
{
    // Non-finite values and values beyond three million days either way give an invalid QDate.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return {};
    return kEpoch.addDays(static_cast<qint64>(std::trunc(value)));
}

QTime toTime(double value)
{
    if (!std::isfinite(value))
        return {};
    const double frac = std::fabs(value - std::trunc(value));
    long long secs = std::llround(frac * kSecondsPerDay);
    // Rounding a fraction just under one can give 86400 seconds, so it is held at 23:59:59.
    if (secs >= 86400)
        secs = 86399;
    return QTime(0, 0).addSecs(int(secs));
}

QDateTime toDateTime(double value)
{
    return QDateTime(toDate(value), toTime(value));
}

int secondsSinceMidnight(const QTime& t)
{
    return t.msecsSinceStartOfDay() / 1000;
}

QString isoDate(double value)
{
    return toDate(value).toString(QStringLiteral("yyyy-MM-dd"));
}

QString isoTime(double value)
{
    return toTime(value).toString(QStringLiteral("HH:mm:ss"));
}

double secondsOfDay(const QDateTime& now)
{
    return now.time().msecsSinceStartOfDay() / 1000.0;
}

} // namespace kz::dates
