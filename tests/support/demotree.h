#pragma once
// The demonstration data tree, installed once per test program into a temporary folder by the
// project's own install script.

#include <QString>

namespace kz::test {

// The folder that plays the program folder's role in the installed tree ("…/関連図/").
// Installs the tree on first use; fails the calling test when the install script fails.
QString demoAppFolder();
// The installed tree's data root ("…/共有/").
QString demoDataRoot();

} // namespace kz::test
