#pragma once
// Names of parameterised cases, which hold ASCII letters, digits and underscores only.

#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace kz::test {

// `text` as a case name: each run of other characters becomes one underscore, none at either
// end ("a PCM wave" → "a_PCM_wave", "draw 0.34" → "draw_0_34").
inline std::string caseName(const QString& text)
{
    std::string out;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), Qt::SkipEmptyParts))
        out += (out.empty() ? "" : "_") + word.toStdString();
    return out;
}

// Names every case by its `name` field.
struct ByName {
    template <typename Param> std::string operator()(const testing::TestParamInfo<Param>& info) const
    {
        return caseName(QString::fromUtf8(info.param.name));
    }
};

} // namespace kz::test
