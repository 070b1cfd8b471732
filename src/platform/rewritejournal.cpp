#include "platform/rewritejournal.h"

#include "fieldfile/sharedfile.h"

#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kz::journal {
namespace {

constexpr char kMagic[8] = {'K', 'Z', 'J', 'R', 'N', 'L', '0', '1'};
constexpr qint64 kNameOffset = 26;
constexpr qint64 kHeaderSumOffset = kNameOffset + kMaxNameBytes;

quint64 fnv1a(const char* data, qint64 size)
{
    quint64 h = 14695981039346656037ull;
    for (qint64 i = 0; i < size; ++i) {
        h ^= quint8(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

void put64(QByteArray& out, qint64 at, quint64 value)
{
    qToLittleEndian(value, out.data() + at);
}

quint64 get64(const QByteArray& in, qint64 at)
{
    return qFromLittleEndian<quint64>(in.constData() + at);
}

bool plainName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && !name.contains(u'/') && !name.contains(QChar(0));
}

} // namespace

QByteArray prepared(const QByteArray& content)
{
    QByteArray out(kHeaderSize, '\0');
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    put64(out, 8, quint64(content.size()));
    put64(out, 16, fnv1a(content.constData(), content.size()));
    return out + content;
}

QByteArray commitBlock(const QByteArray& content, const QString& targetName)
{
    const QByteArray name = targetName.toUtf8();
    if (!plainName(targetName) || name.size() > kMaxNameBytes)
        return {};
    QByteArray header = prepared({}).left(kHeaderSize);
    put64(header, 8, quint64(content.size()));
    put64(header, 16, fnv1a(content.constData(), content.size()));
    qToLittleEndian(quint16(name.size()), header.data() + kCommitOffset);
    std::memcpy(header.data() + kNameOffset, name.constData(), size_t(name.size()));
    put64(header, kHeaderSumOffset, fnv1a(header.constData() + 8, kHeaderSumOffset - 8));
    return header.mid(kCommitOffset);
}

Parsed parse(const QByteArray& bytes)
{
    Parsed out;
    if (bytes.isEmpty())
        return out;
    const qint64 magic = std::min<qint64>(bytes.size(), sizeof kMagic);
    if (std::memcmp(bytes.constData(), kMagic, size_t(magic)) != 0) {
        out.kind = Parsed::Kind::Raw;
        out.content = bytes;
        return out;
    }
    out.kind = Parsed::Kind::Torn;
    if (bytes.size() < kHeaderSize)
        return out;
    const qint64 length = qint64(get64(bytes, 8));
    const bool whole = length >= 0 && bytes.size() - kHeaderSize == length
        && fnv1a(bytes.constData() + kHeaderSize, length) == get64(bytes, 16);
    const quint16 nameBytes = qFromLittleEndian<quint16>(bytes.constData() + kCommitOffset);
    const bool committed = nameBytes > 0 && nameBytes <= kMaxNameBytes
        && get64(bytes, kHeaderSumOffset) == fnv1a(bytes.constData() + 8, kHeaderSumOffset - 8);
    if (!committed) {
        if (whole) {
            out.kind = Parsed::Kind::Prepared;
            out.content = bytes.mid(kHeaderSize);
        }
        return out;
    }
    out.target = QString::fromUtf8(bytes.constData() + kNameOffset, nameBytes);
    if (!whole || !plainName(out.target)) {
        out.kind = Parsed::Kind::Damaged;
        return out;
    }
    out.kind = Parsed::Kind::Due;
    out.content = bytes.mid(kHeaderSize);
    return out;
}

bool overwrite(int fd, const QByteArray& old, const QByteArray& content)
{
    qint64 from = 0;
    const qint64 common = std::min(old.size(), content.size());
    while (from < common && old[from] == content[from])
        ++from;
    if (from < content.size()
        && !sharedfile::writeAll(fd, content.constData() + from, content.size() - from, from))
        return false;
    if (old.size() != content.size()) {
        while (::ftruncate(fd, off_t(content.size())) != 0)
            if (errno != EINTR)
                return false;
    }
    return sharedfile::syncData(fd);
}

} // namespace kz::journal
