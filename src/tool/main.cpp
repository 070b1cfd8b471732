// kanrenzu-tool: the command-line companion of kanrenzu for teachers and administrators.

#include "platform/clock.h"
#include "tool/tool.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const int code = kz::tool::run(app.arguments().mid(1), QCoreApplication::applicationDirPath(),
                                   kz::SystemClock().now(), out, err);
    out.flush();
    err.flush();
    return code;
}
