#pragma once
// The catalogue's lock over POSIX: an exclusive open-file-description lock of the lock file beside
// "関連図目次.txt" (CatalogueFiles::lock), held while a PC compares the catalogue with what it
// loaded and replaces it, so that two PCs saving at once cannot both pass the comparison. The
// lock goes with the descriptor, so a program that dies while saving leaves no lock behind.

#include "worksheet/cataloguefile.h"

namespace kz {

class PosixCatalogueLock final : public CatalogueLock {
public:
    // How long a save waits for another PC's save before it answers Busy.
    static constexpr int kPatienceMs = 2000;

    explicit PosixCatalogueLock(int patienceMs = kPatienceMs) : m_patienceMs(patienceMs) {}
    Status hold(const QString& lockFile, const std::function<void()>& work, QString* error) override;

private:
    int m_patienceMs;
};

} // namespace kz
