#pragma once
// Who is at this PC, for the change log of a results file: the PC's name and the operating-system
// account the program runs as.

#include "results/recordedit.h"

#include <QDateTime>
#include <QString>

namespace kz {

// The login name of the account this process runs as (its real user), or "uid N" when the
// system has no name for it.
QString accountName();

// The author of a change made now from this PC; `program` is added to the PC's name when set
// ("kanrenzu-tool").
EditAuthor editAuthorHere(const QDateTime& now, const QString& program = {});

} // namespace kz
