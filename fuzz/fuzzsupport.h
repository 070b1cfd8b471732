#pragma once
// What the fuzz targets share: the input as a file in a scratch folder, and fixed chance.

#include "fieldfile/random.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace kz::fuzz {

// One scratch folder per fuzzing process (ending in "/"), with the "data" folder in it.
inline const QString& scratch()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        return dir.path() + u'/';
    }();
    return path;
}

// Writes the input to `name` in the scratch folder and returns its path.
inline QString inputFile(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = scratch() + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

class HalfRandom : public RandomSource {
public:
    double next() override { return 0.5; }
};

} // namespace kz::fuzz
