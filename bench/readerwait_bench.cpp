// How long a reader of the results file waits while 8 processes append to it without pause.
//
//   bench_readerwait [reads] [appenders] [gate|whole|both]
//
// Runs twice: with the store's locks (the gate that lets a waiting reader in before new
// appends), and with plain whole-file locks as a baseline (appenders wait in the kernel for the
// exclusive lock, the reader tries a shared lock and waits a second when it is taken). Prints,
// for each, the reader's waits: median, 95th percentile and longest, and how many appends ran.
// A baseline read gives up after kGiveUpMs and counts as that long.
#include "platform/filelock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace kz;

const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0));

[[noreturn]] void appendWithStore(const QString& path, int student)
{
    PosixRecordStore store; // flushed to the disk, as the program appends
    const ResultsFile file(store, path);
    for (int i = 0;; ++i)
        file.appendRecord(student, 1 + i % 35, i % 4000, kNow, {});
}

[[noreturn]] void appendWholeFile(const QString& path, int student)
{
    const QByteArray name = QFile::encodeName(path);
    for (int i = 0;; ++i) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0666);
        FileLock::acquire(fd, FileLock::Mode::Exclusive);
        struct stat st {};
        ::fstat(fd, &st);
        const QByteArray r = ResultRecord::make(kNow, student, 1 + i % 35, i % 4000, {}).encode();
        if (::pwrite(fd, r.constData(), 44, st.st_size / 44 * 44) != 44)
            ::_exit(1);
        ::fdatasync(fd);
        ::close(fd);
    }
}

constexpr qint64 kGiveUpMs = 60000;

qint64 readWholeFile(const QString& path)
{
    QElapsedTimer t;
    t.start();
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        const int fd = ::open(name.constData(), O_RDONLY);
        if (FileLock::tryAcquire(fd, FileLock::Mode::Shared)) {
            struct stat st {};
            ::fstat(fd, &st);
            QByteArray bytes(std::min<qint64>(st.st_size, 20000 * 44), '\0');
            if (::pread(fd, bytes.data(), size_t(bytes.size()), 0) < 0)
                std::perror("pread");
            ::close(fd);
            return t.elapsed();
        }
        ::close(fd);
        if (t.elapsed() >= kGiveUpMs)
            return t.elapsed();
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

qint64 readWithStore(const QString& path)
{
    QElapsedTimer t;
    t.start();
    PosixRecordStore store;
    const ResultsFile file(store, path, sleepingWait);
    file.readWindow(ResultsFile::kRecentWindow);
    return t.elapsed();
}

void run(const char* title, bool withStore, int reads, int appenders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("成績累積データ1.dat"));
    std::vector<pid_t> children;
    for (int a = 1; a <= appenders; ++a) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (withStore)
                appendWithStore(path, a);
            appendWholeFile(path, a);
        }
        children.push_back(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<qint64> waits;
    for (int r = 0; r < reads; ++r) {
        waits.push_back(withStore ? readWithStore(path) : readWholeFile(path));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (pid_t pid : children)
        ::kill(pid, SIGKILL);
    for (pid_t pid : children)
        ::waitpid(pid, nullptr, 0);
    QFile f(path);
    const qint64 appended = f.size() / 44;
    std::sort(waits.begin(), waits.end());
    std::printf("%-28s reads %3d  median %6lld ms  p95 %6lld ms  longest %6lld ms  appends %lld\n",
                title, reads, waits[waits.size() / 2], waits[waits.size() * 95 / 100], waits.back(),
                appended);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const int reads = argc > 1 ? std::atoi(argv[1]) : 100;
    const int appenders = argc > 2 ? std::atoi(argv[2]) : 8;
    const std::string mode = argc > 3 ? argv[3] : "both";
    if (mode != "whole")
        run("gate (the store)", true, reads, appenders);
    if (mode != "gate")
        run("whole-file locks (baseline)", false, reads, appenders);
    return 0;
}
