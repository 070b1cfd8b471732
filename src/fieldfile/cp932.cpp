/*
 * Converts between code page 932 bytes and QString. Decoding looks bytes up in the generated
 * tables: a byte's kSingle entry is its character, kLead marks the first byte of a pair whose
 * second byte indexes that byte's kPairRow row of kPairs, and kInvalid marks a byte that decodes
 * to nothing. Encoding goes through the C library's iconv.
 */
#include "fieldfile/cp932.h"

#include <cerrno>
#include <iconv.h>

namespace kz::cp932 {
namespace {

#include "cp932table.inc"

constexpr char16_t kLead = 0xFFFE;
constexpr char16_t kInvalid = 0xFFFF;

// Owns an iconv descriptor and closes it when it goes out of scope. Copying is deleted so the
// descriptor is closed once, and a failed open leaves valid() false.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace

DecodeResult decode(const QByteArray& bytes)
{
    // Looked up in the table the build made from the C library's converter: the same characters,
    // and the same first byte that is not valid, as the converter gives.
    DecodeResult result;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size == 0) {
        result.text = QString(QStringView(u"").data(), 0);
        return result;
    }
    // Every byte or pair gives one UTF-16 unit, so size units are always enough; the text is then
    // cut to what was produced.
    result.text = QString(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.text.data());
    qsizetype produced = 0;
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = kSingle[in[i]];
        if (c < kLead) {
            out[produced++] = c;
            ++i;
            continue;
        }
        // A first byte at the very end of the input, or a pair the table has no character for,
        // stops decoding at that first byte. The text holds what came before it, and badOffset is
        // that byte's index.
        const char16_t pair = c == kLead && i + 1 < size ? kPairs[kPairRow[in[i]]][in[i + 1]] : kInvalid;
        if (pair == kInvalid) {
            result.badOffset = i;
            break;
        }
        out[produced++] = pair;
        i += 2;
    }
    result.text.truncate(produced);
    return result;
}

QByteArray encode(const QString& text, bool* lossless)
{
    if (lossless)
        *lossless = true;
    Iconv cd("CP932", "UTF-16LE");
    QByteArray out;
    if (!cd.valid()) {
        if (lossless)
            *lossless = false;
        return out;
    }
    // The output starts at two bytes per character plus slack. It doubles whenever iconv reports
    // it full, keeping the bytes already written.
    out.resize(text.size() * 2 + 16);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        const size_t r = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG) {
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = static_cast<size_t>(out.size() - used);
            continue;
        }
        // A character code page 932 has no place for: write "?" and step over it
        // (a surrogate pair is one character).
        if (lossless)
            *lossless = false;
        // The "?" needs one byte, so a full buffer is grown first.
        if (outLeft < 1) {
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = static_cast<size_t>(out.size() - used);
        }
        *outPtr++ = '?';
        --outLeft;
        const QChar c = *reinterpret_cast<const QChar*>(in);
        // Four bytes are stepped only when a high surrogate has another unit after it; a lone one
        // at the end steps two.
        const size_t step = (c.isHighSurrogate() && inLeft >= 4) ? 4 : 2;
        in += step;
        inLeft -= step;
    }
    out.resize(outPtr - out.data());
    return out;
}

} // namespace kz::cp932
