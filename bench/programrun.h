#pragma once
// A program run as a child process with its standard output going to a file: its wall time
// (process start included) and its peak memory. A program that fails ends the benchmark. And
// the demonstration tree, for the benchmarks that run the programs on it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

struct ProgramRun {
    double ms = 0;
    long peakKb = 0;
};

// `command`: the program (a path, or a name looked up in PATH) and its arguments.
inline ProgramRun runProgram(const QStringList& command, const QString& outPath)
{
    std::vector<QByteArray> bytes;
    for (const QString& a : command)
        bytes.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : bytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray out = QFile::encodeName(outPath);
    QElapsedTimer t;
    t.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const ProgramRun r{double(t.nsecsElapsed()) / 1e6, usage.ru_maxrss};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (%d)\n", argv[0], status);
        std::exit(1);
    }
    return r;
}

// The demonstration tree installed into `dest` by the scripts of the source folder `source`;
// false (and said) when the script failed.
inline bool installDemoTree(const QString& source, const QString& dest)
{
    QProcess install;
    install.start(QStringLiteral("bash"), {source + QStringLiteral("/scripts/install-demo.sh"), dest});
    install.waitForFinished(120000);
    if (install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0)
        return true;
    std::fprintf(stderr, "install-demo.sh failed\n");
    return false;
}

} // namespace bench
