/*
 * Reads the sound list file. loadSoundCues scans its values, and each cue name it finds starts a
 * section that readSection fills with up to cue::MaxFiles wave names closed by "*". Slot numbers
 * are positions in kCueNames, and a later section for the same cue replaces the earlier one.
 * pickSoundFile chooses one of a defined cue's files for each play.
 */
#include "sound/soundcues.h"

#include "fieldfile/fieldreader.h"
#include "fieldfile/paths.h"

#include <QFileInfo>

namespace kz {
namespace {

// Slot k is entry k - 1; soundCueName and soundCueSlot both depend on this order.
const char16_t* const kCueNames[cue::Count] = {
    u"正解音1", u"正解音2", u"間違い音1", u"間違い音2", u"最高音1",
    u"最高音2", u"自己最高音1", u"自己最高音2", u"自己最高音3", u"不合格音1",
};

const QString kEndOfSection = QStringLiteral("*");

// Reads one section after its cue name: up to 20 names and the closing "*". A value after the
// 20th name that is not "*" is left unread, so that it can begin the next section.
SoundCue readSection(FieldReader& r, const QString& name, const QString& where, std::vector<Problem>& problems)
{
    SoundCue c;
    c.name = name;
    c.where = where;
    while (!r.atEnd()) {
        if (c.files.size() == cue::MaxFiles) {
            // A copy reads ahead, so a value that is not "*" stays unread in r and can start the
            // next section.
            FieldReader ahead = r;
            if (ahead.text() == kEndOfSection) {
                r = ahead;
                c.defined = true;
            }
            break;
        }
        const QString v = r.text();
        if (v == kEndOfSection) {
            c.defined = true;
            break;
        }
        c.files << v;
    }
    // A section that ran to the end of the file, or went past MaxFiles names, stays undefined and
    // plays nothing, though its names are kept.
    if (!c.defined) {
        const QString reason = c.files.size() == cue::MaxFiles
            ? QStringLiteral("「%1」の音ファイル名が%2個を超えるか、「*」がありません。この音は鳴りません")
                  .arg(name).arg(cue::MaxFiles)
            : QStringLiteral("「%1」の後、ファイルの終わりまでに「*」がありません。この音は鳴りません").arg(name);
        problems.push_back(Problem::warning(r.fileName(), where, reason));
    }
    return c;
}

} // namespace

QString soundCueName(int slot)
{
    if (slot < 1 || slot > cue::Count)
        return {};
    return QString::fromUtf16(kCueNames[slot - 1]);
}

int soundCueSlot(const QString& value)
{
    // The match is exact, so a value with any extra character is not a cue name.
    for (int k = 1; k <= cue::Count; ++k)
        if (value == QString::fromUtf16(kCueNames[k - 1]))
            return k;
    return 0;
}

SoundCueList::SoundCueList()
{
    for (int k = 1; k <= cue::Count; ++k)
        cues[k - 1].name = soundCueName(k);
}

const SoundCue* SoundCueList::cue(int slot) const
{
    if (slot < 1 || slot > cue::Count)
        return nullptr;
    return &cues[slot - 1];
}

std::optional<QString> SoundCueList::wavePath(const QString& name, bool withExtension, QString* why) const
{
    // Names from the list get ".wav" appended; paths::resolveInFolder decides whether the result
    // is accepted inside the folder.
    return paths::resolveInFolder(folder, withExtension ? name : name + QStringLiteral(".wav"), why);
}

SoundCueList loadSoundCues(const QString& listFile)
{
    SoundCueList list;
    list.listFile = listFile;
    list.folder = paths::asFolder(QFileInfo(listFile).path());
    FieldReader r = FieldReader::open(listFile);
    while (!r.atEnd()) {
        const QString v = r.text();
        const int slot = soundCueSlot(v);
        if (slot == 0)
            continue; // not a cue name where a section is expected
        const QString where = r.where();
        SoundCue& target = list.cues[slot - 1];
        // A repeated cue is reported with the place of the earlier section, which the call below
        // then replaces whole, even when the later section is undefined.
        if (!target.where.isEmpty())
            list.problems.push_back(Problem::warning(
                r.fileName(), where,
                QStringLiteral("「%1」が%2にもあります。後のものを使います").arg(v, target.where)));
        target = readSection(r, v, where, list.problems);
    }
    return list;
}

std::optional<int> pickSoundFile(const SoundCue& cue, RandomSource& random)
{
    const int n = cue.count();
    if (n <= 0)
        return std::nullopt;
    // The draw is taken one down to index `files`; with no files, no draw is made.
    return random.pick(n) - 1;
}

} // namespace kz
