#pragma once
// Whether the folder's rewrite journal "成績累積データtemp.dat" is to be followed.
//
// A journal is instructions: finished, it writes its bytes over a results file. So it is followed
// only when all of these hold, and otherwise set aside untouched (nothing read past its header,
// nothing applied, created or copied) and reported:
// - Who may have written it: every account that may write it may also put names in the results
//   folder (the accounts allowed to correct: in the school's layout the teachers' group), as its
//   owner, group and mode show (shareaccess.h). A journal the students' group may write is
//   set aside, whoever wrote it.
// - What it writes keeps within one correction of the file it names: that file exists (a journal
//   never creates one), the bytes go within the file, and the new length differs from the file's
//   by one record at most. Those are read from the header alone, so a journal beyond them costs
//   no reader more than its first few hundred bytes, whatever its size.
// - The change log of that file holds the entry the correction wrote before the journal became
//   due, still marked unfinished, for exactly the content the journal would leave (its length
//   and the SHA-256 from the first changed byte on), and the file is still as long as before or
//   after that correction. The change log is the teachers' alone, so a journal written by
//   anyone else cannot name an entry, and finishing it is told in the change log like any
//   correction.
// A due journal whose entry is marked finished already, and whose content the file already holds,
// is spent: only emptied.

#include "platform/rewritejournal.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <sys/stat.h>

namespace kz::journal {

// Why a journal, looked at as `journal`, in the results folder looked at as `folder`, may have
// been written by an account that may not correct; nullopt when it may not. The account that runs
// the program counts as allowed when it owns the journal.
std::optional<QString> distrust(const struct stat& journal, const struct stat& folder);

// Why the journal of head `head` is beyond what one correction of a file of `fileLength` bytes
// writes; nullopt when it is not.
std::optional<QString> beyondBounds(const Head& head, qint64 fileLength);

struct Verdict {
    enum class Kind {
        Nothing,  // empty, not due, or due for another file
        Follow,   // due for this file: `due` is to be written over it, then `entry` marked finished
        Spent,    // due for this file, whose content it holds already: only to be emptied
        SetAside, // not to be followed: `reason` says why
    };
    Kind kind = Kind::Nothing;
    Parsed due;       // Follow, Spent
    int entry = 0;    // Follow, Spent: the change log's entry of the correction it finishes
    QString reason;   // SetAside, in Japanese
    QString target;   // the file the journal names, when it names one
};

// The journal open as `journalFd` in the results folder looked at as `folder`, as far as it
// concerns the results file `resultsName` open as `fileFd`, whose change log `log` reads (asked
// only then). Reads the journal past its header only when it is trusted, due for this file and
// within bounds.
Verdict judge(int journalFd, const struct stat& folder, const QString& resultsName, int fileFd,
              const std::function<QByteArray()>& log);


// The same without a results file at hand: what the journal holds as the folder `folder` shows
// it (for the check and for the messages of the programs). Opens what it looks at for reading
// only and changes nothing.
struct Inspection {
    bool present = false;   // a plain file stands under the name
    bool empty = true;
    std::optional<QString> distrust; // set: not to be followed, whatever it holds
    Head head;
    Verdict verdict;        // for the file it names, when it names a results file of the folder
    bool targetExists = false;
};
Inspection inspect(const QString& folder);

// Why the journal inspected is set aside (followed by nobody), nullopt when it is not: empty,
// due and to be followed or spent, or a leftover the next correction tidies.
std::optional<QString> setAsideReason(const Inspection& in);

// For a program starting, or a teacher opening the data screen: the message about the journal of
// the results folder `folder` when it is set aside and this account may correct (write the
// folder), and so settle it; empty otherwise: a student has nothing to do with it.
QString setAsideNotice(const QString& folder);

// "成績累積データtemp.dat は…": the sentence that tells a teacher or an administrator about a
// journal that is set aside, with what to do.
QString setAsideMessage(const QString& reason);

} // namespace kz::journal
