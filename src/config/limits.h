#pragma once
// The limits every file of a school shares: the levels of a content and the students' numbers.

namespace kz {

// Levels are numbered 1 to kMaxLevel in the level table, the results file and every screen.
inline constexpr int kMaxLevel = 35;
// Students are numbered 1 to kMaxStudent in the roster and the results file (0 stands for a
// record's own name in the results file).
inline constexpr int kMaxStudent = 5000;

} // namespace kz
