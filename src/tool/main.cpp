// kanrenzu-tool: the command-line companion of kanrenzu for teachers and administrators. It runs
// without QtGui; the commands that draw pages go over to kanrenzu-tool-pages (pageshandover.cpp).

#include "tool/tool.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return kz::tool::runProgram(app);
}
