// Code page 932: decoding any bytes, and text that decoded cleanly survives encoding.
#include "fieldfile/cp932.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kz::cp932::DecodeResult decoded = kz::cp932::decode(kz::fuzz::bytes(data, size));
    if (decoded.badOffset)
        return 0;
    bool lossless = false;
    const QByteArray again = kz::cp932::encode(decoded.text, &lossless);
    if (!lossless)
        __builtin_trap();
    const kz::cp932::DecodeResult redecoded = kz::cp932::decode(again);
    if (redecoded.badOffset || redecoded.text != decoded.text)
        __builtin_trap();
    return 0;
}
