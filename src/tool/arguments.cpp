/*
 * Splits a command's words into options and positional words once, in the constructor, and answers
 * later questions from the two lists it keeps. Each option's check runs as its value is read, so a
 * bad value throws before any later word is looked at. The free helpers turn text into whole
 * numbers within bounds and throw UsageProblem for anything else.
 */
#include "tool/arguments.h"

#include <algorithm>

namespace kz::tool {

Arguments::Arguments(const QStringList& args, std::initializer_list<Option> options)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Matching is by exact text, so "--pdf=OUT" is not the option "--pdf"; because it starts
        // with "--", it is refused.
        const auto option = std::find_if(options.begin(), options.end(), [&a](const Option& o) { return o.name == a; });
        if (option == options.end()) {
            if (a.startsWith(QStringLiteral("--")))
                throw UsageProblem{QStringLiteral("知らないオプションです: %1").arg(a)};
            positional_ << a;
            continue;
        }
        QString value;
        if (option->takesValue) {
            if (i + 1 >= args.size())
                throw UsageProblem{QStringLiteral("%1 の値がありません").arg(a)};
            // The pre-increment consumes the value, so the loop does not read it again as a word
            // of its own.
            value = args[++i];
        }
        if (option->check)
            option->check(value);
        // A flag is kept with an empty value, so has() finds it and value() returns an empty
        // string for it.
        given_.emplace_back(a, value);
    }
}

bool Arguments::has(const QString& name) const
{
    return std::any_of(given_.begin(), given_.end(), [&name](const auto& g) { return g.first == name; });
}

QString Arguments::value(const QString& name, const QString& absent) const
{
    const QStringList all = values(name);
    // For "--pdf a --pdf b" this returns "b".
    return all.isEmpty() ? absent : all.last();
}

QStringList Arguments::values(const QString& name) const
{
    QStringList all;
    for (const auto& [option, value] : given_)
        if (option == name)
            all << value;
    return all;
}

void Arguments::expectPositional(qsizetype count, const QString& command) const
{
    if (positional_.size() != count)
        throw UsageProblem{QStringLiteral("%1 の引数が正しくありません").arg(command)};
}

int numberArgument(const QString& text, int low, int high, const QString& what)
{
    bool ok = false;
    // toInt fails on empty text, on text that is not a number and on values beyond int, so all of
    // these give the same message.
    const int n = text.toInt(&ok);
    if (!ok || n < low || n > high)
        throw UsageProblem{QStringLiteral("%1 は %2 から %3 の整数で指定してください: %4")
                               .arg(what)
                               .arg(low)
                               .arg(high)
                               .arg(text)};
    return n;
}

Option numberOption(const QString& name, int low, int high, std::optional<int>& into)
{
    return {name, true, [name, low, high, &into](const QString& value) { into = numberArgument(value, low, high, name); }};
}

int contentArgument(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1)
        throw UsageProblem{QStringLiteral("内容の番号は 1 以上の整数で指定してください: %1").arg(text)};
    return n;
}

void expectContent(int content, qsizetype contents)
{
    // Only the upper bound is checked here; contentArgument has already refused numbers below 1.
    if (content > contents)
        throw UsageProblem{QStringLiteral("内容 %1 はありません（内容は %2 個です）").arg(content).arg(contents)};
}

} // namespace kz::tool
