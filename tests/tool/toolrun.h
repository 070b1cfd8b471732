#pragma once
// kanrenzu-tool run by a test: in this process through kz::tool::run, or as the built program in
// a child process, with what it printed and its exit code.

#include "tool/tool.h"

#include <QDateTime>
#include <QProcess>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>

namespace kz::test {

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
    QStringList lines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

// The tool run in this process on the program folder `appFolder` at the time `now`.
inline ToolRun runToolHere(const QStringList& args, const QString& appFolder, const QDateTime& now)
{
    ToolRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = kz::tool::run(args, appFolder, now, out, err);
    out.flush();
    err.flush();
    return r;
}

// The program `program` (the built kanrenzu-tool) run with `args`, `input` on its standard input.
inline ToolRun runToolProgram(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace kz::test
