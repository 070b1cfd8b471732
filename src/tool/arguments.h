#pragma once
// The one reader of a kanrenzu-tool command's own arguments: positional words, options with a
// value ("--pdf OUT"), flags ("--csv"), an option as often as it is given; and the numbers they
// name.

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace kz::tool {

// A wrong argument; run() prints the message and the general usage, exit 2.
struct UsageProblem {
    QString message;
};

// An option a command takes.
struct Option {
    QString name;            // "--pdf"
    bool takesValue = true;  // false: a flag
    // Called with the value as soon as the option is read, in command-line order; throws
    // UsageProblem for a value the command cannot use, and may keep what it makes of it.
    std::function<void(const QString&)> check = {};
};

// A command's arguments split by the options it takes.
class Arguments {
public:
    // A word starting with "--" that is none of `options` is refused ("知らないオプションです"), as
    // is an option that needs a value and comes last ("の値がありません"); the word after an
    // option with a value is its value, whatever it looks like; every other word is positional.
    explicit Arguments(const QStringList& args, std::initializer_list<Option> options = {});

    const QStringList& positional() const { return positional_; }
    bool has(const QString& name) const;
    // The last value given to `name`; `absent` when it was not given.
    QString value(const QString& name, const QString& absent = {}) const;
    // Every value given to `name`, in command-line order.
    QStringList values(const QString& name) const;
    // Refuses any number of positional words but `count` ("COMMAND の引数が正しくありません").
    void expectPositional(qsizetype count, const QString& command) const;

private:
    QStringList positional_;
    std::vector<std::pair<QString, QString>> given_;
};

// A whole number from `low` to `high`, or UsageProblem naming `what`.
int numberArgument(const QString& text, int low, int high, const QString& what);
// "NAME N": a whole number from `low` to `high`, checked as it is read and kept in `into`.
Option numberOption(const QString& name, int low, int high, std::optional<int>& into);
// A content number (1-based); UsageProblem when it is not a positive whole number.
int contentArgument(const QString& text);
// Refuses content `content` when the catalogue has only `contents`.
void expectContent(int content, qsizetype contents);

} // namespace kz::tool
