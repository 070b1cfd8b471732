// The sequential-input reader and the records it gives, over any bytes.
#include "fieldfile/fieldreader.h"
#include "fieldfile/text.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the values per record, from 1 to 24: a first byte of 47 gives 47 % 24
    // + 1 = 24.
    const int perRecord = data[0] % 24 + 1;
    try {
        // The remaining bytes are the file.
        kz::FieldReader in = kz::FieldReader::fromBytes(kz::fuzz::bytes(data + 1, size - 1), QStringLiteral("f"));
        kz::RecordReader records(in, perRecord);
        kz::LineRecord r;
        while (records.next(r)) {
            // A record marked whole with any other count of values traps, so the fuzzer reports
            // it.
            if (r.whole && r.values.size() != perRecord)
                __builtin_trap();
            for (const QString& v : r.values) {
                (void)kz::text::leadingInt(v);
                (void)kz::text::leadingIntWithin(v, -32768, 32767);
                (void)kz::text::toHalfWidth(v);
            }
        }
    } catch (const kz::DataError&) {
    }
    return 0;
}
