#pragma once
// A GUI application for GoogleTest programs that draw (fonts need one); made once, offscreen
// unless the environment says otherwise.

#include <QGuiApplication>

namespace kz::test {

inline void ensureGuiApplication()
{
    static int argc = 1;
    static char name[] = "kanrenzu-test";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
}

} // namespace kz::test
