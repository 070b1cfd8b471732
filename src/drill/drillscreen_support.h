#pragma once
// What the drill screen needs around an attempt: the time of day the controller counts in, and
// where the picture shown in a slot is found.

#include <QDateTime>
#include <QString>

namespace kz {

struct Worksheet;

// Seconds since midnight of `now`, with milliseconds.
double secondsOfDay(const QDateTime& now);

// The file shown in picture slot `slot` at present (its own file or another slot's, while the
// pictures are being put back): the path inside the data folder, empty for an unused slot.
QString placedPicturePath(const Worksheet& sheet, int slot);

} // namespace kz
