#pragma once
// A GUI application for tests that draw with fonts but open no window (GoogleTest programs).

#include <QGuiApplication>

namespace kz::test {

// Makes the program's QGuiApplication once, on the offscreen platform unless QT_QPA_PLATFORM
// names another: these tests never need a display.
inline void ensureGuiApplication(const char* programName = "kanrenzu-test")
{
    static int argc = 1;
    static char name[64] = {};
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qstrncpy(name, programName, sizeof name);
    new QGuiApplication(argc, argv);
}

} // namespace kz::test
