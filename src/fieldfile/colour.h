#pragma once
// Colours as stored in the data files: blue × 65536 + green × 256 + red.

namespace kz::colour {

constexpr long long kBlue = 16711680;
constexpr long long kRed = 255;
constexpr long long kLightGreen = 12648384;
constexpr long long kWhite = 16777215;

constexpr int red(long long c) { return int(c & 0xFF); }
constexpr int green(long long c) { return int((c >> 8) & 0xFF); }
constexpr int blue(long long c) { return int((c >> 16) & 0xFF); }
constexpr long long value(int r, int g, int b) { return (long long)b * 65536 + g * 256 + r; }

} // namespace kz::colour
