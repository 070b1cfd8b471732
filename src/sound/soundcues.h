#pragma once
// The named sound cues and the list file that names their wave files ("新音ファイル.txt").

#include "fieldfile/dataerror.h"
#include "fieldfile/random.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace kz {

// Cue slots 1..10 (the order of the names in soundCueName).
namespace cue {
inline constexpr int RightAnswer = 1;      // 正解音1: a right answer in the judge
inline constexpr int RightAnswerClick = 2; // 正解音2: a right answer on list and label clicks
inline constexpr int WrongAnswer = 3;      // 間違い音1: a wrong answer in the judge
inline constexpr int NoNameChosen = 4;     // 間違い音2: confirming without a chosen name
inline constexpr int PersonalBest = 8;     // 自己最高音2: a new personal best
inline constexpr int NoRecord = 10;        // 不合格音1: no record, time at or under the minimum
inline constexpr int Count = 10;
inline constexpr int MaxFiles = 20;        // wave files per cue
} // namespace cue

// The two sounds that the list does not name.
inline QString bestOfAllSoundFile() { return QStringLiteral("最高1.wav"); }
inline QString levelClearedSoundFile() { return QStringLiteral("合格.wav"); }

// The cue name of a slot 1..10 ("正解音1" …), empty outside.
QString soundCueName(int slot);
// The slot of a cue name, 0 when the value is not a cue name.
int soundCueSlot(const QString& value);

// One named cue with up to 20 wave files (names without ".wav"), one chosen at random per play.
// A cue is `defined` when its last section in the list ended with "*" within 20 names; an
// undefined cue plays nothing.
struct SoundCue {
    QString name;
    QStringList files;
    bool defined = false;
    QString where; // where its section begins in the list file ("3行目 1番目の値")

    int count() const { return defined ? int(files.size()) : 0; }
};

// The ten cues read from one list file, with the folder that holds the wave files.
struct SoundCueList {
    QString folder;   // the sound folder, ending in "/"
    QString listFile; // as named in messages
    std::array<SoundCue, cue::Count> cues;
    std::vector<Problem> problems; // sections that the reader had to step over

    SoundCueList();
    // The cue of slot 1..10; nullptr outside.
    const SoundCue* cue(int slot) const;
    // The full path of a wave file named in the list (".wav" added) or a fixed sound file
    // (`withExtension` true), kept inside the sound folder. nullopt with a reason otherwise.
    std::optional<QString> wavePath(const QString& name, bool withExtension, QString* why = nullptr) const;
};

// Reads the list file. The sound folder is the list file's folder. Values that are not a cue
// name where a section is expected are skipped; a section is up to 20 names and "*". Throws
// DataError when the list file is missing or unreadable.
SoundCueList loadSoundCues(const QString& listFile);

// The file of a play: Int(count × r) + 1 with one draw, as an index 0..count-1 into `files`;
// nullopt (and no draw) when the cue is undefined or has no files.
std::optional<int> pickSoundFile(const SoundCue& cue, RandomSource& random);

} // namespace kz
