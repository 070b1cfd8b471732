// Writes the decoding table of code page 932 (cp932table.inc) as the C library's own converter
// decodes it, every byte and every pair of bytes asked of it once, at build time. The reader then
// decodes a file by looking its bytes up, without opening the converter (whose module the C
// library would load from disk at the first file read of every run). The build stops when the
// converter is missing or gives something the table cannot hold.
//
// Usage: kz_cp932_table OUTPUT-FILE

#include <cstdio>
#include <cwchar>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

constexpr unsigned kInvalid = 0xFFFF; // no character: the decoder stops at this byte
constexpr unsigned kLead = 0xFFFE;    // the first byte of a pair

// The one character the bytes decode to, all of them used, or kInvalid.
unsigned decodeOne(iconv_t cd, const unsigned char* bytes, size_t size)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    size_t inLeft = size;
    wchar_t out[4];
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0
        || outPtr - reinterpret_cast<char*>(out) != sizeof(wchar_t))
        return kInvalid;
    return unsigned(out[0]);
}

// What stands before cell n of a row of 256: a line break every 16 cells.
const char* before(unsigned n)
{
    return n == 0 ? "\n    " : n % 16 ? ", " : ",\n    ";
}

bool fail(const char* why)
{
    std::fprintf(stderr, "kz_cp932_table: %s\n", why);
    return false;
}

bool writeTable(const char* path)
{
    static_assert(sizeof(wchar_t) == 4, "wide characters hold a whole code point");
    const iconv_t cd = iconv_open("WCHAR_T", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return fail("the C library has no converter for CP932");
    unsigned single[256];
    std::vector<int> leads;
    std::vector<std::vector<unsigned>> pairs;
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned char one[1] = {static_cast<unsigned char>(b)};
        single[b] = decodeOne(cd, one, 1);
        if (single[b] >= kLead && single[b] != kInvalid)
            return fail("a character beyond what the table holds");
        if (single[b] != kInvalid)
            continue;
        std::vector<unsigned> row(256, kInvalid);
        bool any = false;
        for (unsigned t = 0; t < 256; ++t) {
            const unsigned char two[2] = {static_cast<unsigned char>(b), static_cast<unsigned char>(t)};
            row[t] = decodeOne(cd, two, 2);
            if (row[t] > 0xFFFF || row[t] == kLead)
                return fail("a character beyond what the table holds");
            any = any || row[t] != kInvalid;
        }
        if (any) {
            single[b] = kLead;
            leads.push_back(int(b));
            pairs.push_back(row);
        }
    }
    iconv_close(cd);

    std::string text = "// Made at build time by kz_cp932_table from the C library's converter: do not edit.\n"
                       "// kSingle: a byte's character, 0xFFFE for the first byte of a pair, 0xFFFF for none.\n"
                       "// kPairRow: the row of kPairs of a first byte. kPairs: the character of each second byte.\n";
    char cell[16];
    text += "constexpr char16_t kSingle[256] = {";
    for (unsigned b = 0; b < 256; ++b) {
        std::snprintf(cell, sizeof cell, "%s0x%04X", before(b), single[b]);
        text += cell;
    }
    text += "};\nconstexpr unsigned char kPairRow[256] = {";
    for (unsigned b = 0; b < 256; ++b) {
        int row = 0;
        for (size_t i = 0; i < leads.size(); ++i)
            if (leads[i] == int(b))
                row = int(i);
        std::snprintf(cell, sizeof cell, "%s%d", before(b), row);
        text += cell;
    }
    text += "};\nconstexpr char16_t kPairs[" + std::to_string(leads.size()) + "][256] = {";
    for (const std::vector<unsigned>& row : pairs) {
        text += "\n  {";
        for (unsigned t = 0; t < 256; ++t) {
            std::snprintf(cell, sizeof cell, "%s0x%04X", before(t), row[t]);
            text += cell;
        }
        text += "},";
    }
    text += "};\n";

    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return fail("cannot write the table");
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written ? true : fail("cannot write the table");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return fail("usage: kz_cp932_table OUTPUT-FILE"), 2;
    return writeTable(argv[1]) ? 0 : 1;
}
