#pragma once
// The journal of an in-place rewrite of a results file.
//
// A results file is corrected in place, never replaced by a rename: in a folder with the sticky
// bit nobody but a file's owner may rename another file over it, and the first student who
// recorded in a content owns its file. So the complete new content is first kept in the
// folder's rewrite file "成績累積データtemp.dat" (the journal), flushed; only then is it written
// over the old file (from the first byte that differs), cut to its length and flushed; then the
// journal is emptied. Whoever next takes the results file's lock finishes a complete journal
// before anything else, and drops an incomplete one (the old file is then still whole).
//
// The journal is written in two steps so that the change log can be written between them:
//
//   offset   size  field
//   0        8     magic "KZJRNL01"
//   8        8     length of the new content, little-endian
//   16       8     FNV-1a 64 of the new content
//   24       2     length of the target's file name (UTF-8 bytes); 0 until committed
//   26       256   the target's file name, zero-padded
//   282      8     FNV-1a 64 of bytes 8–281; 0 until committed
//   290            the new content
//
// prepared() writes everything with the target left out (a journal that is not yet due); commit
// writes the name and the header's checksum at 24, and from then on the journal is due. A
// rewrite file without the magic is the raw leftover of an earlier version (a complete new
// file, never renamed) and is settled as before.

#include <QByteArray>
#include <QString>

namespace kz::journal {

constexpr qint64 kCommitOffset = 24;
constexpr qint64 kHeaderSize = 290;
constexpr int kMaxNameBytes = 256;

// The journal of `content`, not yet naming its target.
QByteArray prepared(const QByteArray& content);
// The bytes written at kCommitOffset over a prepared journal of `content` that make it due for
// the file `targetName`. Empty when the name cannot be kept (too long, or not a plain name).
QByteArray commitBlock(const QByteArray& content, const QString& targetName);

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
    QString target;     // Due, Damaged: the file name it names
    QByteArray content; // Raw, Prepared, Due
};
Parsed parse(const QByteArray& bytes);

// Writes `content` over the open file `fd` from the first byte that differs from `old` (its
// present content), cuts it to the content's length and flushes it. False with errno set.
bool overwrite(int fd, const QByteArray& old, const QByteArray& content);

} // namespace kz::journal
