/*
 * Builds, parses and applies the rewrite journal in two formats: an older one (magic ending 01)
 * holding a file's whole new content, and a patch one (02) holding only the bytes written at an
 * offset plus the new length. Each is written first as a prepared journal whose checksums let a
 * reader tell a torn write, and becomes due only through a later block: the commit block naming
 * the target for the whole format, the due mark for the patch format. parse() classifies a full
 * journal, readHead() the same from the header and journal size alone, and replay() writes a due
 * one over its file.
 */
#include "platform/rewritejournal.h"

#include "fieldfile/sharedfile.h"

#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kz::journal {
namespace {

constexpr char kWholeMagic[8] = {'K', 'Z', 'J', 'R', 'N', 'L', '0', '1'};
constexpr char kPatchMagic[8] = {'K', 'Z', 'J', 'R', 'N', 'L', '0', '2'};
constexpr qint64 kMagicSize = 8;

// The earlier format's fields.
constexpr qint64 kNameOffset = 26;
// The whole format's header sum covers the bytes from 8 up to here: the length, the content sum,
// the name size and the name.
constexpr qint64 kHeaderSumOffset = kNameOffset + kMaxNameBytes;

// The patch format's fields.
constexpr qint64 kNewLengthAt = 8;
constexpr qint64 kPatchAtAt = 16;
constexpr qint64 kPatchSizeAt = 24;
constexpr qint64 kPatchSumAt = 32;
constexpr qint64 kPatchNameSizeAt = 40;
constexpr qint64 kPatchNameAt = 42;
// With 298 here, kMaxNameBytes is 256, and the assertion below fixes the due mark at 306 and the
// body's start at 314.
constexpr qint64 kPatchHeaderSumAt = kPatchNameAt + kMaxNameBytes; // 298
static_assert(kPatchHeaderSumAt + 8 == kDueOffset && kDueOffset + 8 == kPatchHeaderSize);

constexpr quint64 kP1 = 0x9E3779B185EBCA87ull;
constexpr quint64 kP2 = 0xC2B2AE3D27D4EB4Full;
constexpr quint64 kP3 = 0x165667B19E3779F9ull;

// Guards the headers and the whole format's content; patch bodies use Checksum instead.
quint64 fnv1a(const char* data, qint64 size)
{
    quint64 h = 14695981039346656037ull;
    for (qint64 i = 0; i < size; ++i) {
        h ^= quint8(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

quint64 rotl(quint64 x, int r)
{
    return (x << r) | (x >> (64 - r));
}

void put64(QByteArray& out, qint64 at, quint64 value)
{
    qToLittleEndian(value, out.data() + at);
}

quint64 get64(const QByteArray& in, qint64 at)
{
    return qFromLittleEndian<quint64>(in.constData() + at);
}

// A target must be one name inside the results folder: not empty, not . or .., with no slash and
// no NUL.
bool plainName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && !name.contains(u'/') && !name.contains(QChar(0));
}

// Compares only the bytes present, up to eight, so a journal cut to "KZJ" matches both magics and
// parse() sorts it by size.
bool startsWith(const QByteArray& bytes, const char (&magic)[8])
{
    const qint64 n = std::min<qint64>(bytes.size(), kMagicSize);
    return std::memcmp(bytes.constData(), magic, size_t(n)) == 0;
}

Parsed parseWhole(const QByteArray& bytes)
{
    Parsed out;
    out.kind = Parsed::Kind::Torn;
    if (bytes.size() < kHeaderSize)
        return out;
    const qint64 length = qint64(get64(bytes, 8));
    const bool whole = length >= 0 && bytes.size() - kHeaderSize == length
        && fnv1a(bytes.constData() + kHeaderSize, length) == get64(bytes, 16);
    const quint16 nameBytes = qFromLittleEndian<quint16>(bytes.constData() + kCommitOffset);
    const bool committed = nameBytes > 0 && nameBytes <= kMaxNameBytes
        && get64(bytes, kHeaderSumOffset) == fnv1a(bytes.constData() + 8, kHeaderSumOffset - 8);
    const auto withContent = [&](Parsed::Kind kind) {
        out.kind = kind;
        out.content = bytes.mid(kHeaderSize);
        out.newLength = out.content.size();
        return out;
    };
    // Uncommitted gives Prepared when the body is whole, else Torn; committed but not whole, or
    // naming something not plain, gives Damaged; only both tests passing give Due.
    if (!committed)
        return whole ? withContent(Parsed::Kind::Prepared) : out;
    out.target = QString::fromUtf8(bytes.constData() + kNameOffset, nameBytes);
    if (!whole || !plainName(out.target)) {
        out.kind = Parsed::Kind::Damaged;
        return out;
    }
    return withContent(Parsed::Kind::Due);
}

Parsed parsePatch(const QByteArray& bytes)
{
    Parsed out;
    out.kind = Parsed::Kind::Torn;
    if (bytes.size() < kPatchHeaderSize
        || get64(bytes, kPatchHeaderSumAt) != fnv1a(bytes.constData() + 8, kPatchHeaderSumAt - 8))
        return out; // the header itself did not reach the disk whole: the rewrite never began
    const quint16 nameBytes = qFromLittleEndian<quint16>(bytes.constData() + kPatchNameSizeAt);
    const qint64 newLength = qint64(get64(bytes, kNewLengthAt));
    const qint64 at = qint64(get64(bytes, kPatchAtAt));
    const qint64 size = qint64(get64(bytes, kPatchSizeAt));
    const QString target = QString::fromUtf8(bytes.constData() + kPatchNameAt, std::min<int>(nameBytes, kMaxNameBytes));
    const bool sound = nameBytes > 0 && nameBytes <= kMaxNameBytes && plainName(target) && at >= 0
        && size >= 0 && newLength >= 0 && at <= newLength && size <= newLength - at;
    // The mark must equal the FNV sum of everything from byte 8 to kDueOffset, header sum
    // included, so only a mark made for this very header counts.
    const bool due = get64(bytes, kDueOffset) == fnv1a(bytes.constData() + 8, kDueOffset - 8);
    bool whole = sound && bytes.size() - kPatchHeaderSize == size;
    if (whole) {
        Checksum sum;
        sum.add(QByteArrayView(bytes).sliced(kPatchHeaderSize));
        whole = sum.value() == get64(bytes, kPatchSumAt);
    }
    // Neither due nor whole is a preparation cut short (Torn); due but unsound or incomplete is
    // Damaged, with the target still reported; whole and not due is Prepared.
    if (!due && !whole)
        return out;
    out.target = target;
    if (due && !whole) {
        out.kind = Parsed::Kind::Damaged;
        return out;
    }
    out.kind = due ? Parsed::Kind::Due : Parsed::Kind::Prepared;
    out.content = bytes.mid(kPatchHeaderSize);
    out.at = at;
    out.newLength = newLength;
    return out;
}

} // namespace

// The name size stays zero, so the header sum cannot pass and the journal parses as Prepared,
// never Due.
QByteArray prepared(const QByteArray& content)
{
    QByteArray out(kHeaderSize, '\0');
    std::memcpy(out.data(), kWholeMagic, sizeof kWholeMagic);
    put64(out, 8, quint64(content.size()));
    put64(out, 16, fnv1a(content.constData(), content.size()));
    return out + content;
}

QByteArray commitBlock(const QByteArray& content, const QString& targetName)
{
    const QByteArray name = targetName.toUtf8();
    if (!plainName(targetName) || name.size() > kMaxNameBytes)
        return {};
    // The empty prepared header supplies only the magic and the zero fill; the real length and sum
    // are set next, since the header sum covers them.
    QByteArray header = prepared({}).left(kHeaderSize);
    put64(header, 8, quint64(content.size()));
    put64(header, 16, fnv1a(content.constData(), content.size()));
    qToLittleEndian(quint16(name.size()), header.data() + kCommitOffset);
    std::memcpy(header.data() + kNameOffset, name.constData(), size_t(name.size()));
    put64(header, kHeaderSumOffset, fnv1a(header.constData() + 8, kHeaderSumOffset - 8));
    // Only the part from the name size on is returned; written over a prepared journal at
    // kCommitOffset, its header sum holds only when that journal's length and content sum are the
    // ones computed here, that is, when it holds the same content.
    return header.mid(kCommitOffset);
}

void Checksum::block(const char* p)
{
    for (int i = 0; i < 4; ++i) {
        quint64 lane = m_lane[i] + qFromLittleEndian<quint64>(p + 8 * i) * kP2;
        m_lane[i] = rotl(lane, 31) * kP1;
    }
}

void Checksum::add(QByteArrayView bytes)
{
    const char* p = bytes.data();
    qint64 n = bytes.size();
    if (n == 0)
        return; // an empty piece (a deletion inserts none) may have no bytes behind it at all
    m_total += quint64(n);
    // Bytes held from earlier calls are topped up to a full block first, so the value does not
    // depend on how the input is split. Example: adding 20 then 20 bytes holds 20, fills the block
    // with 12 of the next, hashes it, and holds the last 8.
    if (m_held > 0) {
        const int take = int(std::min<qint64>(32 - m_held, n));
        std::memcpy(m_pending + m_held, p, size_t(take));
        m_held += take;
        p += take;
        n -= take;
        if (m_held < 32)
            return;
        block(m_pending);
        m_held = 0;
    }
    for (; n >= 32; p += 32, n -= 32)
        block(p);
    std::memcpy(m_pending, p, size_t(n));
    m_held = int(n);
}

quint64 Checksum::value() const
{
    // Mixes the four lanes, the total length and the held tail of fewer than 32 bytes; the state
    // is left as it was, so more bytes may be added afterwards.
    quint64 h = rotl(m_lane[0], 1) + rotl(m_lane[1], 7) + rotl(m_lane[2], 12) + rotl(m_lane[3], 18);
    h ^= m_total * kP3;
    for (int i = 0; i < m_held; ++i)
        h = rotl((h ^ quint8(m_pending[i])) * kP1, 11);
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    return h ^ (h >> 32);
}

QByteArray preparedHeader(qint64 at, qint64 patchSize, qint64 newLength, quint64 patchSum,
                          const QString& targetName)
{
    const QByteArray name = targetName.toUtf8();
    // Refuses, with an empty array, what parsePatch counts as unsound, so every header made here
    // reads back as sound.
    if (!plainName(targetName) || name.size() > kMaxNameBytes || at < 0 || patchSize < 0
        || at > newLength || patchSize > newLength - at)
        return {};
    QByteArray header(kPatchHeaderSize, '\0');
    std::memcpy(header.data(), kPatchMagic, sizeof kPatchMagic);
    put64(header, kNewLengthAt, quint64(newLength));
    put64(header, kPatchAtAt, quint64(at));
    put64(header, kPatchSizeAt, quint64(patchSize));
    put64(header, kPatchSumAt, patchSum);
    qToLittleEndian(quint16(name.size()), header.data() + kPatchNameSizeAt);
    std::memcpy(header.data() + kPatchNameAt, name.constData(), size_t(name.size()));
    put64(header, kPatchHeaderSumAt, fnv1a(header.constData() + 8, kPatchHeaderSumAt - 8));
    return header;
}

// Written at kDueOffset, this mark turns the journal with this header from Prepared to Due.
QByteArray dueMark(const QByteArray& header)
{
    QByteArray mark(8, '\0');
    put64(mark, 0, fnv1a(header.constData() + 8, kDueOffset - 8));
    return mark;
}

std::optional<QByteArray> Parsed::newContent(QByteArrayView file) const
{
    if (whole())
        return content;
    // Rebuilds the whole new file: the file's first `at` bytes, the patch, then the file's bytes
    // from the patch's end up to newLength. Example: at 10, 5 patch bytes and newLength 30 take
    // file[0,10), the patch and file[15,30), so the file must hold at least 30 bytes.
    const qint64 end = at + content.size();
    if (file.size() < at || (end < newLength && file.size() < newLength))
        return std::nullopt;
    QByteArray out;
    out.reserve(newLength);
    out.append(file.first(at));
    out.append(content);
    if (end < newLength)
        out.append(file.sliced(end, newLength - end));
    return out;
}

Parsed parse(const QByteArray& bytes)
{
    Parsed out;
    if (bytes.isEmpty())
        return out;
    // The size test keeps a journal cut inside its magic away from parsePatch; parseWhole finds
    // such a prefix below its header size and calls it Torn.
    if (startsWith(bytes, kPatchMagic) && bytes.size() >= kMagicSize)
        return parsePatch(bytes);
    if (startsWith(bytes, kWholeMagic)) // either format cut short inside its magic too
        return parseWhole(bytes);
    out.kind = Parsed::Kind::Raw;
    out.content = bytes;
    out.newLength = bytes.size();
    return out;
}

Head readHead(QByteArrayView first, qint64 journalSize)
{
    Head h;
    if (journalSize <= 0)
        return h;
    const QByteArray bytes = first.first(std::min<qint64>(first.size(), kHeadBytes)).toByteArray();
    // Completeness is judged from the journal's size, not from its body, so no body checksum is
    // computed. Example: a patch header giving 100 body bytes counts as whole only for a 414-byte
    // journal.
    const auto sized = [&](qint64 headerSize, qint64 bodySize, bool due) {
        const bool whole = journalSize - headerSize == bodySize;
        h.kind = due ? (whole ? Parsed::Kind::Due : Parsed::Kind::Damaged)
                     : (whole ? Parsed::Kind::Prepared : Parsed::Kind::Torn);
        h.bodySize = bodySize;
    };
    if (startsWith(bytes, kPatchMagic) && bytes.size() >= kMagicSize) {
        h.kind = Parsed::Kind::Torn;
        if (bytes.size() < kPatchHeaderSize || journalSize < kPatchHeaderSize
            || get64(bytes, kPatchHeaderSumAt) != fnv1a(bytes.constData() + 8, kPatchHeaderSumAt - 8))
            return h;
        const quint16 nameBytes = qFromLittleEndian<quint16>(bytes.constData() + kPatchNameSizeAt);
        const qint64 newLength = qint64(get64(bytes, kNewLengthAt));
        const qint64 at = qint64(get64(bytes, kPatchAtAt));
        const qint64 size = qint64(get64(bytes, kPatchSizeAt));
        const QString target = QString::fromUtf8(bytes.constData() + kPatchNameAt, std::min<int>(nameBytes, kMaxNameBytes));
        const bool sound = nameBytes > 0 && nameBytes <= kMaxNameBytes && plainName(target) && at >= 0
            && size >= 0 && newLength >= 0 && at <= newLength && size <= newLength - at;
        const bool due = get64(bytes, kDueOffset) == fnv1a(bytes.constData() + 8, kDueOffset - 8);
        if (!sound)
            return h; // a sound header with unsound numbers: never made by a rewrite
        h.target = target;
        h.at = at;
        h.newLength = newLength;
        sized(kPatchHeaderSize, size, due);
        return h;
    }
    if (startsWith(bytes, kWholeMagic)) {
        h.kind = Parsed::Kind::Torn;
        if (bytes.size() < kHeaderSize || journalSize < kHeaderSize)
            return h;
        const qint64 length = qint64(get64(bytes, 8));
        const quint16 nameBytes = qFromLittleEndian<quint16>(bytes.constData() + kCommitOffset);
        const bool committed = nameBytes > 0 && nameBytes <= kMaxNameBytes
            && get64(bytes, kHeaderSumOffset) == fnv1a(bytes.constData() + 8, kHeaderSumOffset - 8);
        if (length < 0)
            return h;
        if (committed)
            h.target = QString::fromUtf8(bytes.constData() + kNameOffset, nameBytes);
        h.newLength = length;
        sized(kHeaderSize, length, committed);
        if (committed && !plainName(h.target))
            h.kind = Parsed::Kind::Damaged;
        return h;
    }
    h.kind = Parsed::Kind::Raw;
    h.newLength = journalSize;
    h.bodySize = journalSize;
    return h;
}

bool overwrite(int fd, const QByteArray& old, const QByteArray& content)
{
    // Writes only from the first byte where old and new differ. Example: old "abcdef" and new
    // "abXdefg" differ first at 2, so "Xdefg" is written at offset 2, the file is cut to 7 bytes
    // because the lengths differ, and then the data is synced.
    const qint64 common = std::min(old.size(), content.size());
    const auto differ = std::mismatch(old.constData(), old.constData() + common, content.constData());
    const qint64 from = differ.first - old.constData();
    if (from < content.size()
        && !sharedfile::writeAll(fd, content.constData() + from, content.size() - from, from))
        return false;
    if (old.size() != content.size() && !sharedfile::cutTo(fd, content.size()))
        return false;
    return sharedfile::syncData(fd);
}

bool replay(int fd, const Parsed& due)
{
    // The whole content is compared with what the file holds now, so unchanged leading bytes are
    // not rewritten.
    if (due.whole()) {
        const std::optional<QByteArray> old = sharedfile::readAll(fd);
        return old && overwrite(fd, *old, due.content);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    // A file shorter than the bytes the patch leaves as they are is not the file it was made
    // for: nothing is written over it.
    if (st.st_size < due.at || (due.at + due.content.size() < due.newLength && st.st_size < due.newLength)) {
        // errno is set so that a caller reporting errno has a reason for the refusal.
        errno = EINVAL;
        return false;
    }
    if (!due.content.isEmpty() && !sharedfile::writeAll(fd, due.content, due.at))
        return false;
    if (st.st_size != due.newLength && !sharedfile::cutTo(fd, due.newLength))
        return false;
    return sharedfile::syncData(fd);
}

} // namespace kz::journal
