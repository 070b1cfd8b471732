#pragma once
// Whether a results file can only have grown since a reader looked at it. Between two rewrites
// the file only grows: the PCs append whole records. Every rewrite (a record changed, deleted or
// put back) writes the change log beside the file before its new content goes in place and
// again afterwards. So a reader that keeps what it read may add what was appended since, when
// the change log is as it was and the file is the same file, not one put in its place; the
// reader checks besides that the last record it read still stands at its place.

#include "results/resultsfile.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <optional>

namespace kz {

class FileLook {
public:
    // Looks at the results file `path` and its change log. Taken before the file is read, so
    // that a change made after the look shows at the next one.
    static FileLook of(const QString& path);

    // The file may only have grown since `earlier`: the same file and the same change log.
    bool onlyGrownSince(const FileLook& earlier) const;
    // Nothing tells of a change since `earlier`: besides, the same length and time of change.
    bool unchangedSince(const FileLook& earlier) const;

private:
    struct Stamp {
        qint64 size = -1;
        QDateTime modified;
        QDateTime born;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);

    QString m_path;
    Stamp m_file;
    Stamp m_log;
};

// Reading on from where a reader stopped, `seen` records into the file: the part is read from
// the last record seen on (the first record when none was), so that its place can be checked.
inline qint64 readOnFrom(qint64 seen)
{
    return std::max<qint64>(seen, 1);
}
// The records of `part`, read from readOnFrom(seen) on, that follow the `seen` records read
// before, the last of which was `lastSeen`; nullopt when that record no longer stands at its
// place, or the part does not begin there.
std::optional<QByteArrayView> recordsAfter(qint64 seen, QByteArrayView lastSeen, const RecordStore::Window& part);

} // namespace kz
