#pragma once
// The classic date: days counted from 1899-12-30, with the time of day as the fraction.

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace kz::dates {

double fromDate(const QDate& d);             // whole number (midnight)
double fromTime(const QTime& t);             // fraction of a day, 0 <= value < 1
double fromDateTime(const QDateTime& dt);    // both together
QDate toDate(double value);                  // the calendar day of a date value
QTime toTime(double value);                  // the time of day of a date value, to the second
QDateTime toDateTime(double value);

int secondsSinceMidnight(const QTime& t);
// Seconds since midnight of `now`, with milliseconds (the clock the drill counts in).
double secondsOfDay(const QDateTime& now);

// The date shown as YYYY-MM-DD and the time as HH:MM:SS.
QString isoDate(double value);
QString isoTime(double value);

} // namespace kz::dates
