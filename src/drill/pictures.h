#pragma once
// The picture-reordering stage ("絵入れ替え"): pictures shuffled between their slots, put back
// by swapping two at a time, judged with "判定".

#include "worksheet/worksheet.h"

namespace kz {

class RandomSource;

// The file shown in picture slot `slot` at present (its own file or another slot's, while the
// pictures are being put back): the path inside the data folder, empty for an unused slot.
QString placedPicturePath(const Worksheet& sheet, int slot);

class PictureStage {
public:
    static constexpr int kMinimumPictures = 3;   // fewer pictures never make a stage

    // Shuffles the pictures' current placement so that at least one slot holds another slot's
    // picture (when the slots do not all name the same file). Sets the stage active.
    void start(std::array<Picture, Worksheet::kPictures + 1>& pictures, int count,
               RandomSource& random);

    bool active() const { return m_active; }
    // Drag slot `from` onto slot `to`: their current pictures change places. False when nothing
    // changed (stage not active, a slot outside 1..count, or a picture dropped on itself).
    bool swap(int from, int to);
    // "判定": true when every slot holds its own picture (dummy slots count as right); the stage
    // is then over.
    bool judge();
    int rightCount() const;
    void stop() { m_active = false; }

private:
    std::array<Picture, Worksheet::kPictures + 1>* m_pictures = nullptr;
    int m_count = 0;
    bool m_active = false;
};

} // namespace kz
