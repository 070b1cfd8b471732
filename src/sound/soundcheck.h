#pragma once
// Checks of a sound folder for the teachers' check command: the list file, its cues and the
// wave files they name.

#include "fieldfile/dataerror.h"

#include <QString>
#include <vector>

namespace kz {

// Why the file at `path` is not a wave file that can be played (missing, unreadable, not a RIFF
// WAVE file, no format or data part); empty when it looks sound.
QString waveFileFault(const QString& path);

// Problems of the sound folder (ending in "/"): a missing list file is an error; a played cue
// without a valid section is a warning; a missing or broken wave file of cues 1-4 is an error
// (their failures end the program), of the other cues and the fixed sounds a warning.
std::vector<Problem> checkSoundFolder(const QString& soundFolder);

} // namespace kz
