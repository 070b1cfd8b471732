// `kanrenzu-tool results --csv` on results files of 1,000,000 and 5,000,000 records, run as a
// program of its own: its time against the floor of a plain C formatter that reads the same
// file and writes the same bytes, and the peak memory of the program on either file (which must
// not grow with the file). The two outputs are compared byte for byte once.
#include "millionrecords.h"
#include "programrun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Days since 1899-12-30 to year, month and day (the proleptic Gregorian calendar).
void civil(long long days, int& y, int& m, int& d)
{
    long long z = days - 25569 + 719468; // to days since 1970-01-01, then since 0000-03-01
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// The floor: read the file in parts of 1 MB, write each row with snprintf-free formatting.
double cFormatter(const QString& path, const QString& outPath)
{
    QElapsedTimer t;
    t.start();
    FILE* in = std::fopen(QFile::encodeName(path).constData(), "rb");
    FILE* out = std::fopen(QFile::encodeName(outPath).constData(), "wb");
    std::fputs("\xEF\xBB\xBFrecord,date,time,student,level,result,org\r\n", out);
    static char buf[44 * 23831];
    static char line[128];
    long long number = 0;
    size_t got;
    while ((got = std::fread(buf, 44, sizeof buf / 44, in)) > 0) {
        for (size_t i = 0; i < got; ++i) {
            const char* r = buf + i * 44;
            double date, time;
            std::int16_t student, level;
            std::int32_t result;
            std::memcpy(&date, r, 8);
            std::memcpy(&time, r + 8, 8);
            std::memcpy(&student, r + 16, 2);
            std::memcpy(&level, r + 18, 2);
            std::memcpy(&result, r + 20, 4);
            int y, mo, d;
            civil((long long)date, y, mo, d);
            long long secs = std::llround(std::fabs(time - std::trunc(time)) * 86400.0);
            secs = std::min(secs, 86399LL);
            int org = 5;
            while (org > 0 && (r[24 + org - 1] == ' ' || r[24 + org - 1] == 0))
                --org;
            const int n = std::sprintf(line, "%lld,%04d-%02d-%02d,%02lld:%02lld:%02lld,%d,%d,%d,%.*s\r\n",
                                       ++number, y, mo, d, secs / 3600, secs / 60 % 60, secs % 60, student,
                                       level, result, org, r + 24);
            std::fwrite(line, 1, size_t(n), out);
        }
    }
    std::fclose(in);
    std::fclose(out);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/demo");
    if (!bench::installDemoTree(QStringLiteral(KZ_SOURCE_DIR), root))
        return 1;
    const QString appFolder = root + QStringLiteral("/関連図/");
    const QString results = root + QStringLiteral("/共有/関連図/成績累積データ1.dat");
    const QString tool = QStringLiteral(KZ_TOOL_PATH);
    const QString toolOut = dir.path() + QStringLiteral("/tool.csv");
    const QString floorOut = dir.path() + QStringLiteral("/floor.csv");
    const QStringList args{QStringLiteral("--app-folder"), appFolder, QStringLiteral("results"),
                           QStringLiteral("1"), QStringLiteral("--csv")};

    for (const qint64 millions : {1, 5}) {
        {
            bench::Fixture f(millions * bench::kRecords);
            QFile::remove(results);
            if (!QFile::copy(f.path, results))
                return 1;
        }
        bench::ProgramRun best{1e300, 0};
        double floorMs = 1e300;
        for (int i = 0; i < 3; ++i) {
            const bench::ProgramRun r =
                bench::runProgram(QStringList{tool} + args, i == 0 ? toolOut : QStringLiteral("/dev/null"));
            best.ms = std::min(best.ms, r.ms);
            best.peakKb = std::max(best.peakKb, r.peakKb);
            floorMs = std::min(floorMs, cFormatter(results, i == 0 ? floorOut : QStringLiteral("/dev/null")));
        }
        QFile a(toolOut), b(floorOut);
        a.open(QIODevice::ReadOnly);
        b.open(QIODevice::ReadOnly);
        const bool same = a.readAll() == b.readAll();
        std::printf("results --csv, %lld000000 records: %.0f ms = %.2f x the C formatter (%.0f ms); "
                    "peak memory %.1f MB; output %s\n",
                    (long long)millions, best.ms, best.ms / floorMs, floorMs, double(best.peakKb) / 1024,
                    same ? "the same bytes" : "DIFFERENT");
    }
    return 0;
}
