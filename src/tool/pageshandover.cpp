// kanrenzu-tool's drawing commands: each hands the command line, as read, over to
// kanrenzu-tool-pages, which replaces this process.

#include "tool/pageshandover.h"

#include "tool/commands.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <unistd.h>
#include <vector>

namespace kz::tool {
namespace {

QStringList candidates()
{
    return pagesProgramCandidates(QCoreApplication::applicationDirPath(), QStringLiteral(KZ_PACKAGED_PAGES_FOLDER));
}

int handOver(const Options& o, QTextStream& out, QTextStream& err)
{
    // The pages program gets the same app folder and the same current time to the millisecond,
    // then the command and its arguments as they were read.
    QStringList args{QStringLiteral("--app-folder"), o.appFolder, QStringLiteral("--now"),
                     o.now.toString(Qt::ISODateWithMs), o.command};
    args += o.args;
    // execv replaces the process, so anything still buffered in these streams would be lost.
    out.flush();
    err.flush();
    for (const QString& candidate : candidates()) {
        const QFileInfo program(candidate);
        if (!program.isFile() || !program.isExecutable())
            continue;
        // The byte arrays stay in this vector until execv, so the char pointers taken from them
        // stay valid; the list ends with the null pointer that execv needs.
        std::vector<QByteArray> bytes{QFile::encodeName(program.absoluteFilePath())};
        for (const QString& a : args)
            bytes.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
    }
    // Reached only when no candidate exists or every execv returned, which execv does only on
    // failure.
    err << QStringLiteral("印刷とグラフのプログラム %1 を起動できません（%2 の中）\n")
               .arg(QString::fromLatin1(kPagesProgramName),
                    candidates().join(QStringLiteral("、")));
    return DataErrors;
}

} // namespace

int cmdPrintWorksheet(const Options& o, QTextStream& out, QTextStream& err)
{
    return handOver(o, out, err);
}

int cmdPrintContent(const Options& o, QTextStream& out, QTextStream& err)
{
    return handOver(o, out, err);
}

int cmdGraph(const Options& o, QTextStream& out, QTextStream& err)
{
    return handOver(o, out, err);
}

} // namespace kz::tool
