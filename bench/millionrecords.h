#pragma once
// A results file of 1,000,000 records (or as many as asked) from a school of 2000 students over
// three years, written once per benchmark program into a temporary folder, with a level table
// of 12 levels.

#include "config/leveltable.h"
#include "fieldfile/dates.h"
#include "results/resultrecord.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <random>

namespace bench {

using namespace kz;

constexpr qint64 kRecords = 1000000;
constexpr int kStudents = 2000;
constexpr int kLevels = 12;
inline const QDateTime kNow(QDate(2026, 12, 12), QTime(15, 30));

struct Fixture {
    QTemporaryDir dir;
    QString path;
    LevelTable table;

    explicit Fixture(qint64 records = kRecords)
    {
        path = dir.path() + QStringLiteral("/成績累積データ1.dat");
        // Students 1-5000 of whom 2000 are on the roster; attempts spread over three years.
        std::mt19937 gen(20261212);
        std::vector<int> roster;
        for (int s = 1; s <= 5000 && int(roster.size()) < kStudents; s += 2)
            roster.push_back(s);
        std::uniform_int_distribution<int> pickStudent(0, kStudents - 1);
        std::uniform_int_distribution<int> pickLevel(1, kLevels);
        std::uniform_int_distribution<int> pickTime(20, 400);
        const double today = dates::fromDate(kNow.date());
        QByteArray bytes(records * ResultRecord::kSize, '\0');
        const ResultRecord pattern = ResultRecord::make(kNow, 1, 1, 1, QStringLiteral("12345"));
        for (qint64 i = 0; i < records; ++i) {
            ResultRecord r = pattern;
            r.studentNumber = std::int16_t(roster[size_t(pickStudent(gen))]);
            r.level = std::int16_t(pickLevel(gen));
            r.resultTime = pickTime(gen);
            r.recordDate = today - double((records - 1 - i) * 1095 / records);
            if (i % 50 == 0)
                r.resultTime = 6000;
            r.encodeInto(bytes.data() + i * ResultRecord::kSize);
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
        f.close();

        table.levelCount = table.highestLevel = kLevels;
        for (int l = 1; l <= kLevels; ++l) {
            LevelSetting& s = table.level(l).setting;
            s.targetTime = 60 + 10 * l;
            s.minimumTime = 300;
            s.clearPoints = 50;
            s.clearCount = 5;
            s.multiplier = 1.5;
            s.banCount = 30;
            s.judgeDays = 30;
            s.banDays = 1;
        }
    }
};

inline Fixture& millionRecords()
{
    static Fixture f;
    return f;
}

// The floors' read: the whole records of the file `name` (encoded) into `buffer`, which is kept
// from one call to the next. Returns their length in bytes.
inline qint64 readWholeRecords(const QByteArray& name, QByteArray& buffer)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    const off_t length = ::lseek(fd, 0, SEEK_END) / ResultRecord::kSize * ResultRecord::kSize;
    if (buffer.size() < length)
        buffer.resize(length);
    if (::pread(fd, buffer.data(), size_t(length), 0) != length)
        std::abort();
    ::close(fd);
    return length;
}

inline Fixture& twoMillionRecords()
{
    static Fixture f(2 * kRecords);
    return f;
}

} // namespace bench
