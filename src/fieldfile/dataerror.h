#pragma once
// Errors and problems found in the school's data files: every one names the file and the place.

#include <QSet>
#include <QString>
#include <exception>
#include <vector>

namespace kz {

// Thrown by the readers when a file cannot be read or holds something the rules cannot place.
class DataError : public std::exception {
public:
    DataError(QString file, QString where, QString message)
        : m_file(std::move(file)), m_where(std::move(where)), m_message(std::move(message)),
          m_utf8(text().toUtf8()) {}

    const QString& file() const { return m_file; }
    const QString& where() const { return m_where; }
    const QString& message() const { return m_message; }

    // One line for a message box or the standard error: "file (where): message".
    QString text() const
    {
        QString s = m_file;
        if (!m_where.isEmpty())
            s += QStringLiteral("（%1）").arg(m_where);
        if (!s.isEmpty())
            s += QStringLiteral(": ");
        return s + m_message;
    }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_file, m_where, m_message;
    QByteArray m_utf8;
};

// A problem that a reader noticed and stepped over (or an error kept for a report).
struct Problem {
    enum class Severity { Error, Warning, Notice };
    Severity severity = Severity::Error;
    QString file;
    QString where;
    QString message;

    static Problem error(QString file, QString where, QString message)
    {
        return {Severity::Error, std::move(file), std::move(where), std::move(message)};
    }
    static Problem warning(QString file, QString where, QString message)
    {
        return {Severity::Warning, std::move(file), std::move(where), std::move(message)};
    }
    // Worth knowing, nothing wrong.
    static Problem notice(QString file, QString where, QString message)
    {
        return {Severity::Notice, std::move(file), std::move(where), std::move(message)};
    }
    static Problem from(const DataError& e) { return error(e.file(), e.where(), e.message()); }
    QString text() const { return DataError(file, where, message).text(); }
};

// Problems as a message lists them: the first ten, one a line, then "ほかN件" for the rest.
QString problemLines(const std::vector<Problem>& problems);

// Tells each set of problems once: its lines (problemLines) the first time these problems are
// seen, empty afterwards and when there are none.
class ProblemNotices {
public:
    QString take(const std::vector<Problem>& problems);

private:
    QSet<QString> m_told;
};

} // namespace kz
