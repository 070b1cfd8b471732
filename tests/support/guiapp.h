#pragma once
// A GUI application for tests that draw with fonts but open no window (GoogleTest programs).

#include <QGuiApplication>

namespace kz::test {

// Makes the program's QGuiApplication once; the tests run on the platform of QT_QPA_PLATFORM.
inline void ensureGuiApplication(const char* programName)
{
    static int argc = 1;
    static char name[64] = {};
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance())
        return;
    qstrncpy(name, programName, sizeof name);
    new QGuiApplication(argc, argv);
}

} // namespace kz::test
