#include "fieldfile/cp932.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace kz::cp932 {
namespace {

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
    // Decoded to wide characters, the one step of iconv's own (a UTF-16 target would add a second
    // converter, loaded from its own module at the first file read); every character of code page
    // 932 lies in the Basic Multilingual Plane.
    static_assert(sizeof(wchar_t) == 4, "wide characters hold a whole code point");
    DecodeResult result;
    Iconv cd("WCHAR_T", "CP932");
    if (!cd.valid()) {
        result.badOffset = 0;
        return result;
    }
    std::vector<wchar_t> out(size_t(bytes.size()) + 4);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* outPtr = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size() * sizeof(wchar_t);
    while (inLeft > 0) {
        const size_t r = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) { // cannot happen with the size above, but stay safe
                const size_t used = size_t(outPtr - reinterpret_cast<char*>(out.data()));
                out.resize(out.size() * 2);
                outPtr = reinterpret_cast<char*>(out.data()) + used;
                outLeft = out.size() * sizeof(wchar_t) - used;
                continue;
            }
            result.badOffset = in - bytes.constData();
            break;
        }
    }
    const qsizetype produced = qsizetype((outPtr - reinterpret_cast<char*>(out.data())) / sizeof(wchar_t));
    result.text = produced > 0 ? QString(produced, Qt::Uninitialized) : QString(QStringView(u"").data(), 0);
    QChar* text = result.text.data();
    for (qsizetype i = 0; i < produced; ++i) {
        if (out[size_t(i)] > 0xFFFF) { // beyond the plane: as UTF-16 has it, a surrogate pair
            result.text = QString::fromWCharArray(out.data(), produced);
            break;
        }
        text[i] = QChar(char16_t(out[size_t(i)]));
    }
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
        if (outLeft < 1) {
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = static_cast<size_t>(out.size() - used);
        }
        *outPtr++ = '?';
        --outLeft;
        const QChar c = *reinterpret_cast<const QChar*>(in);
        const size_t step = (c.isHighSurrogate() && inLeft >= 4) ? 4 : 2;
        in += step;
        inLeft -= step;
    }
    out.resize(outPtr - out.data());
    return out;
}

} // namespace kz::cp932
