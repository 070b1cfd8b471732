#pragma once
// The journal of an in-place rewrite of a results file.
//
// A results file is corrected in place, never replaced by a rename: in a folder with the sticky
// bit nobody but a file's owner may rename another file over it, and the first student who
// recorded in a content owns its file. So what the rewrite writes over the file is first kept in
// the folder's rewrite file "成績累積データtemp.dat" (the journal), flushed; only then is it
// written over the old file, the file cut to its new length and flushed; then the journal is
// emptied. Whoever next takes the results file's lock finishes a complete journal before
// anything else, and drops an incomplete one (the old file is then still whole).
//
// A journal holds a patch: the bytes that go at one place of the file (a changed record, or
// everything from a deleted or inserted record on) and the file's new length; every other byte of
// the new content is the old file's, which the rewrite leaves as it is. It is written in two
// steps so that the change log can be written between them:
//
//   offset   size  field
//   0        8     magic "KZJRNL02"
//   8        8     the new content's length, little-endian
//   16       8     where the patch goes (a byte offset in the file)
//   24       8     the patch's length
//   32       8     checksum of the patch (checksum() below)
//   40       2     length of the target's file name (UTF-8 bytes)
//   42       256   the target's file name, zero-padded
//   298      8     FNV-1a 64 of bytes 8–297
//   306      8     the due mark: FNV-1a 64 of bytes 8–305; 0 until committed
//   314            the patch
//
// preparedHeader() gives everything but the due mark (a journal that is not yet due); dueMark()
// is written at kDueOffset, and from then on the journal is due.
//
// Journals of the earlier format (magic "KZJRNL01") hold the whole new content and are read,
// finished and settled as they always were:
//
//   0        8     magic "KZJRNL01"
//   8        8     length of the new content, little-endian
//   16       8     FNV-1a 64 of the new content
//   24       2     length of the target's file name (UTF-8 bytes); 0 until committed
//   26       256   the target's file name, zero-padded
//   282      8     FNV-1a 64 of bytes 8–281; 0 until committed
//   290            the new content
//
// A rewrite file without either magic is the raw leftover of an earlier version (a complete new
// file, never renamed) and is settled as before.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kz::journal {

constexpr int kMaxNameBytes = 256;

// The earlier format (whole content).
constexpr qint64 kCommitOffset = 24;
constexpr qint64 kHeaderSize = 290;
// A journal of the earlier format holding `content`, not yet naming its target.
QByteArray prepared(const QByteArray& content);
// The bytes written at kCommitOffset over a prepared journal of `content` that make it due for
// the file `targetName`. Empty when the name cannot be kept (too long, or not a plain name).
QByteArray commitBlock(const QByteArray& content, const QString& targetName);

// The patch format.
constexpr qint64 kPatchHeaderSize = 314;
constexpr qint64 kDueOffset = 306;

// The checksum a patch journal keeps of its patch: 64 bits over 8-byte words in four lanes, fast
// enough to cost nothing beside the write it guards. Fed in pieces of any size.
class Checksum {
public:
    void add(QByteArrayView bytes);
    quint64 value() const;

private:
    void block(const char* p);
    quint64 m_lane[4] = {0x9E3779B185EBCA87ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                         0x85EBCA77C2B2AE63ull};
    char m_pending[32] = {};
    int m_held = 0;
    quint64 m_total = 0;
};

// The header of a patch journal: `patchSize` bytes (of checksum `patchSum`) that go at byte `at`
// of the file `targetName`, which then ends at `newLength`; not yet due. Empty when the name
// cannot be kept or the numbers do not fit together.
QByteArray preparedHeader(qint64 at, qint64 patchSize, qint64 newLength, quint64 patchSum,
                          const QString& targetName);
// The 8 bytes written at kDueOffset over a journal with `header` that make it due.
QByteArray dueMark(const QByteArray& header);

struct Parsed {
    enum class Kind {
        Empty,    // nothing to do
        Raw,      // no journal: the leftover of an earlier version, `content` is all of it
        Prepared, // the new content whole, not yet due: the rewrite stopped before it began
        Torn,     // a journal cut short before it was due: dropped
        Due,      // complete and due: `content` must be written over `target`
        Damaged,  // due but its content does not match its checksum: kept aside, never written
    };
    Kind kind = Kind::Empty;
    QString target;     // Due, Damaged, and Prepared when the journal names it already
    QByteArray content; // Raw, Prepared, Due: the bytes that go at `at`
    qint64 at = 0;        // where `content` goes in the file
    qint64 newLength = 0; // the new content's length

    // True when `content` is the whole new content (the earlier format, or a raw leftover).
    bool whole() const { return at == 0 && newLength == content.size(); }
    // The whole new content given the file's present bytes `file`, which must reach as far as the
    // patch leaves bytes as they are; nullopt when they do not.
    std::optional<QByteArray> newContent(QByteArrayView file) const;
};
Parsed parse(const QByteArray& bytes);

// What the first bytes of a journal (at most kHeadBytes of them) say, given its whole size,
// before its patch is read: whether it is due, which file it names, where it writes and how
// much. The patch's own checksum is not known yet, so a journal that reads as Due here may
// still turn out Damaged when parse() reads it whole.
struct Head {
    Parsed::Kind kind = Parsed::Kind::Empty;
    QString target;       // Due, Damaged, and Prepared when the journal names it already
    qint64 at = 0;        // where its bytes go in the file
    qint64 newLength = 0; // the file's length afterwards
    qint64 bodySize = 0;  // how many bytes it writes there (the whole content, for the earlier format)
};
constexpr qint64 kHeadBytes = kPatchHeaderSize;
Head readHead(QByteArrayView first, qint64 journalSize);

// Writes `content` over the open file `fd` from the first byte that differs from `old` (its
// present content), cuts it to the content's length and flushes it. False with errno set.
bool overwrite(int fd, const QByteArray& old, const QByteArray& content);
// Finishes a due journal over the open file `fd` it names: its bytes written at their place, the
// file cut to the new length and flushed. False with errno set, and nothing written when the
// file is too short to be the one the patch was made for.
bool replay(int fd, const Parsed& due);

} // namespace kz::journal
