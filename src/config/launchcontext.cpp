#include "config/configuration.h"

#include "fieldfile/colour.h"

#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace kz {

long long seasonColour(int month)
{
    switch (month) {
    case 1:
    case 2:
        return 33023;    // orange
    case 6:
    case 7:
    case 8:
        return 12632064; // teal
    case 9:
    case 10:
    case 11:
        return 16576;    // dark orange-brown
    default:
        return colour::kLightGreen; // March to May, and December
    }
}

namespace {

QString fromIcu(const icu::UnicodeString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// Era name ("令和") and era year (1 in an era's first year) of a day by the Japanese calendar.
bool japaneseEra(const QDate& date, QString* era, int* year)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale("ja_JP@calendar=japanese");
    std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(*utc, locale, status));
    if (U_FAILURE(status))
        return false;
    // Noon UTC of the day, so that no zone shift can move it to a neighbouring day.
    const double days = double(QDate(1970, 1, 1).daysTo(date));
    const UDate at = (days * 86400.0 + 43200.0) * 1000.0;
    cal->setTime(at, status);
    const int32_t y = cal->get(UCAL_YEAR, status);
    if (U_FAILURE(status))
        return false;
    icu::SimpleDateFormat fmt(icu::UnicodeString(u"G"), locale, status);
    if (U_FAILURE(status))
        return false;
    fmt.adoptCalendar(cal.release());
    icu::UnicodeString out;
    fmt.format(at, out);
    *era = fromIcu(out);
    *year = int(y);
    return true;
}

} // namespace

QString startDateText(const QDate& date)
{
    if (!date.isValid())
        return {};
    static const char16_t* const kWeekdays[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    QString era;
    int year = 0;
    if (!japaneseEra(date, &era, &year)) {
        era = QStringLiteral("西暦");
        year = date.year();
    }
    return QStringLiteral("%1%2年 %3月 %4日（%5）")
        .arg(era)
        .arg(year)
        .arg(date.month())
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(QString::fromUtf16(kWeekdays[date.dayOfWeek() - 1]));
}

LaunchContext LaunchContext::at(const QDate& today)
{
    LaunchContext c;
    c.seasonColour = kz::seasonColour(today.month());
    c.startDateText = kz::startDateText(today);
    return c;
}

} // namespace kz
