#pragma once
// A shared library that the program opens when it first needs it rather than at its start, where
// loading it would cost every run of every program its time; and the functions looked up in it.

#include <dlfcn.h>

namespace kz {

class OpenedLater {
public:
    // Opens the library by its file name ("libcrypto.so.3"); never closed.
    explicit OpenedLater(const char* fileName) : m_library(dlopen(fileName, RTLD_NOW | RTLD_LOCAL)) {}

    // Looks function `name` up as `f`: false, `f` null, when the library or the function is missing.
    template <class F>
    bool find(const char* name, F& f) const
    {
        f = m_library ? reinterpret_cast<F>(dlsym(m_library, name)) : nullptr;
        return f != nullptr;
    }

private:
    void* m_library;
};

} // namespace kz
