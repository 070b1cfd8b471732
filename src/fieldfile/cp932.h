#pragma once
// Code page 932 (Shift-JIS with the NEC and IBM extensions), the encoding of every text file.

#include <QByteArray>
#include <QString>
#include <optional>

namespace kz::cp932 {

struct DecodeResult {
    QString text;
    // Byte offset of the first byte that is not valid code page 932; nullopt when all is valid.
    std::optional<qsizetype> badOffset;
};

DecodeResult decode(const QByteArray& bytes);

// Encodes text; characters that code page 932 cannot hold are replaced by "?" and reported
// through `lossless` when it is given.
QByteArray encode(const QString& text, bool* lossless = nullptr);

} // namespace kz::cp932
