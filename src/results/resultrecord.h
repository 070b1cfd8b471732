#pragma once
// One attempt as stored in "成績累積データN.dat": a 44-byte little-endian record.

#include "config/limits.h"
#include "fieldfile/dataerror.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace kz {

// resultTime values other than a time in seconds.
namespace resultcode {
constexpr int kDisqualified = 5000;   // 失格: too many wrong answers
constexpr int kGivenUp = 6000;        // ギブアップ
constexpr int kTimeRanOut = 99999;    // 時間切れ
constexpr int kFirstUnfinished = 5000; // this and above: not a finished attempt
constexpr int kNoRecordAbove = 99997;  // above this: no record at all
} // namespace resultcode

// How an attempt ended. The drill records an attempt given up, disqualified or out of time with
// the matching code above as its time.
enum class EndReason { Normal = 0, TimeOut = 1, GiveUp = 2, Disqualified = 3 };

inline bool isFinished(int resultTime) { return resultTime < resultcode::kFirstUnfinished; }

struct ResultRecord {
    static constexpr int kSize = 44;
    // 9999-12-31 as a day count: later dates cannot be shown and are taken as damage.
    static constexpr double kLastPlausibleDay = 2958465.0;

    double recordDate = 0;      // days since 1899-12-30, a whole number (midnight)
    double recordTime = 0;      // fraction of a day, 0 <= value < 1
    std::int16_t studentNumber = 0;
    std::int16_t level = 0;
    std::int32_t resultTime = 0;
    // The last 20 bytes exactly as stored, so that a record read and written back keeps them.
    std::array<char, 5> orgCode{' ', ' ', ' ', ' ', ' '};
    std::array<char, 5> reserved1{' ', ' ', ' ', ' ', ' '};
    std::array<char, 5> reserved2{'0', ' ', ' ', ' ', ' '};
    std::array<char, 5> reserved3{0, 0, 0, 0, 0};

    // A new record of an attempt finished at `now`, with the school code padded to 5 bytes of
    // code page 932 (cut before a character that would not fit whole).
    static ResultRecord make(const QDateTime& now, int studentNumber, int level, int resultTime,
                             const QString& orgCode);

    // Exactly 44 bytes.
    QByteArray encode() const;
    void encodeInto(char* out) const;
    // Decodes the 44 bytes at `in`.
    static ResultRecord decode(const char* in);

    // The school code as text, without the padding.
    QString orgCodeText() const;

    bool operator==(const ResultRecord&) const = default;
};

// A record with its place in the file (record numbers count from 1).
struct NumberedRecord {
    qint64 recordNumber = 0;
    ResultRecord record;
};

// Why a record cannot be placed in the per-level, per-student tables (a level outside 0-35, a
// student outside 0-5000, a date that is not a plausible day, a time of day outside [0, 1), a
// negative result); nullopt when it can. Records of level 0 or student 0 are placeable but carry
// no attempt of anybody: see isCountable.
std::optional<QString> recordProblem(const ResultRecord& r);

// True when the record is one student's attempt on a level 1-35 that the readers fold into the
// tables: it has no problem, a student 1-5000 and a level 1-35.
inline bool isCountable(const ResultRecord& r)
{
    // The same tests as recordProblem, without building a message; NaN fails every comparison.
    return r.level >= 1 && r.level <= kMaxLevel && r.studentNumber >= 1
        && r.studentNumber <= kMaxStudent && r.recordDate >= 0
        && r.recordDate <= ResultRecord::kLastPlausibleDay && r.recordTime >= 0
        && r.recordTime < 1 && r.resultTime >= 0;
}

} // namespace kz
