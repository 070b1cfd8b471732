/*
 * Turns problem lists into message text and tells each distinct list once.
 */
#include "fieldfile/dataerror.h"

#include <QStringList>

namespace kz {

QString problemLines(const std::vector<Problem>& problems)
{
    constexpr size_t kShown = 10;
    QStringList lines;
    for (size_t i = 0; i < problems.size() && i < kShown; ++i)
        lines << problems[i].text();
    // With 13 problems the message has ten lines and then "ほか3件".
    if (problems.size() > kShown)
        lines << QStringLiteral("ほか%1件").arg(problems.size() - kShown);
    return lines.join(u'\n');
}

QString ProblemNotices::take(const std::vector<Problem>& problems)
{
    if (problems.empty())
        return {};
    QStringList all;
    for (const Problem& p : problems)
        all << p.text();
    // The key is every problem's line in order, so the same problems in another order count as a
    // new set.
    const QString key = all.join(u'\n');
    if (m_told.contains(key))
        return {};
    m_told.insert(key);
    return problemLines(problems);
}

} // namespace kz
