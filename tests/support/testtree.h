#pragma once
// Small data trees for tests, built in a temporary folder that disappears with the object.

#include "fieldfile/random.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace kz::test {

class TestTree {
public:
    TestTree();
    QString root() const; // ends in "/"
    QString path(const QString& relative) const;
    // Writes UTF-8 `text` as code page 932; "\n" becomes CR LF unless `crlf` is false.
    QString writeText(const QString& relative, const QString& text, bool crlf = true) const;
    QString writeBytes(const QString& relative, const QByteArray& bytes) const;
    QByteArray readBytes(const QString& relative) const;
    QString readText(const QString& relative) const; // decoded code page 932
    void makeFolder(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

// A random source that returns the given draws in turn, then repeats the last one.
class FixedRandom : public RandomSource {
public:
    explicit FixedRandom(std::vector<double> draws) : m_draws(std::move(draws)) {}
    double next() override
    {
        if (m_draws.empty())
            return 0.0;
        const double v = m_draws[m_index < m_draws.size() ? m_index : m_draws.size() - 1];
        ++m_index;
        return v;
    }

private:
    std::vector<double> m_draws;
    size_t m_index = 0;
};

} // namespace kz::test
