/*
 * Checks a sound folder. loadSoundCues reads the list file, each cue slot is checked for a section
 * and file names, and each named wave file goes through waveFileFault; the two fixed sound files
 * are checked last. waveFileFault walks the RIFF chunks just far enough to find a usable "fmt "
 * part before "data". Whether a fault is an error or a warning follows SoundErrorRule::counts for
 * the slot, and the fixed files only give warnings.
 */
#include "sound/soundcheck.h"

#include "fieldfile/paths.h"
#include "fieldfile/sharedfile.h"
#include "sound/sounderrorrule.h"
#include "sound/soundcues.h"

#include <QFile>
#include <QtEndian>

namespace kz {
namespace {

quint32 le32(const char* p) { return qFromLittleEndian<quint32>(p); }
quint16 le16(const char* p) { return qFromLittleEndian<quint16>(p); }

// Slots that some screen plays; the others are named in the list but never sound.
bool isPlayed(int slot)
{
    // A slot is played when SoundErrorRule counts it or when it is one of the two cues named here.
    return SoundErrorRule::counts(slot) || slot == cue::PersonalBest || slot == cue::NoRecord;
}

} // namespace

QString waveFileFault(const QString& path)
{
    // The sound folder is shared: a link or a pipe under a wave file's name is refused unopened.
    sharedfile::Failure why;
    sharedfile::File opened = sharedfile::openExisting(path, sharedfile::Access::Read, &why);
    if (!opened.isOpen())
        return why.kind == sharedfile::Kind::Missing ? QStringLiteral("ファイルがありません") : why.reason;
    QFile f;
    // The QFile borrows the descriptor and leaves closing it to `opened`.
    if (!f.open(opened.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return QStringLiteral("ファイルを読めません（%1）").arg(f.errorString());
    const QByteArray head = f.read(12);
    // Bytes 0-3 must be "RIFF" and bytes 8-11 "WAVE"; the RIFF size in bytes 4-7 is not checked.
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return QStringLiteral("WAVE形式の音ファイルではありません");
    bool haveFormat = false;
    while (true) {
        // Each chunk starts with a 4-byte id and a little-endian 4-byte size; a short read ends
        // the walk.
        const QByteArray chunk = f.read(8);
        if (chunk.size() < 8)
            break;
        const quint32 size = le32(chunk.constData() + 4);
        const QByteArray id = chunk.left(4);
        if (id == "fmt ") {
            if (size < 16)
                return QStringLiteral("WAVE形式の「fmt 」部分が短すぎます");
            const QByteArray fmt = f.read(16);
            if (fmt.size() < 16)
                break;
            // The channel count is at offset 2 and the sample rate at offset 4 of the format body.
            const quint16 channels = le16(fmt.constData() + 2);
            const quint32 rate = le32(fmt.constData() + 4);
            if (channels == 0 || rate == 0)
                return QStringLiteral("チャンネル数またはサンプリング周波数が0です");
            haveFormat = true;
            // Skips the rest of a longer format part plus the pad byte that follows an odd size;
            // e.g. size 18 skips 2 bytes, and size 17 skips 1 plus the pad byte.
            if (!f.seek(f.pos() + (size - 16) + (size & 1)))
                break;
        } else if (id == "data") {
            if (!haveFormat)
                return QStringLiteral("WAVE形式の「fmt 」部分が「data」部分より前にありません");
            // A data part after the format is enough; its size and contents are not read.
            return {};
        } else if (!f.seek(f.pos() + qint64(size) + (size & 1))) {
            break;
        }
    }
    // Reached after a short read or a failed seek; the message names the part that was not found.
    return haveFormat ? QStringLiteral("音のデータ（「data」部分）がありません")
                      : QStringLiteral("WAVE形式の「fmt 」部分がありません");
}

std::vector<Problem> checkSoundFolder(const QString& soundFolder)
{
    std::vector<Problem> problems;
    SoundCueList list;
    try {
        list = loadSoundCues(paths::asFolder(soundFolder) + QStringLiteral("新音ファイル.txt"));
    } catch (const DataError& e) {
        problems.push_back(Problem::from(e));
        // Without a list nothing else can be checked, so the load's error is the only problem.
        return problems;
    }
    problems = list.problems;

    auto fileProblem = [&](bool serious, const QString& where, const QString& message) {
        problems.push_back(serious ? Problem::error(list.listFile, where, message)
                                   : Problem::warning(list.listFile, where, message));
    };
    for (int slot = 1; slot <= cue::Count; ++slot) {
        const SoundCue& c = *list.cue(slot);
        // Slots that no screen plays are checked only when the list names them.
        if (!isPlayed(slot) && c.where.isEmpty())
            continue;
        if (c.where.isEmpty()) {
            fileProblem(false, {}, QStringLiteral("「%1」がありません。この音は鳴りません").arg(c.name));
            continue;
        }
        // An undefined section already has a warning from readSection.
        if (!c.defined)
            continue; // reported by the reader
        if (c.files.isEmpty()) {
            fileProblem(false, c.where, QStringLiteral("「%1」に音ファイル名がありません。この音は鳴りません").arg(c.name));
            continue;
        }
        // A fault is an error only for slots that SoundErrorRule counts.
        const bool serious = SoundErrorRule::counts(slot);
        for (const QString& name : c.files) {
            QString why;
            const auto path = list.wavePath(name, false, &why);
            if (!path) {
                fileProblem(serious, c.where, QStringLiteral("「%1」: %2").arg(c.name, why));
                continue;
            }
            const QString fault = waveFileFault(*path);
            if (fault.isEmpty())
                continue;
            QString message = QStringLiteral("「%1」の音ファイル「%2.wav」: %3").arg(c.name, name, fault);
            // Names from the list get ".wav" appended, so a name that already ends in ".wav" is
            // looked for with the extension twice; the hint says so.
            if (name.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive))
                message += QStringLiteral("（ファイル名には「.wav」を付けずに書きます）");
            fileProblem(serious, c.where, message);
        }
    }
    // The fixed sounds are named with their extension, are always warnings, and are filed under
    // their own path in the folder.
    for (const QString& fixed : {bestOfAllSoundFile(), levelClearedSoundFile()}) {
        QString why;
        const auto path = list.wavePath(fixed, true, &why);
        // When the path cannot be resolved, the reason it gives is the fault.
        const QString fault = path ? waveFileFault(*path) : why;
        if (!fault.isEmpty())
            problems.push_back(Problem::warning(list.folder + fixed, {}, fault));
    }
    return problems;
}

} // namespace kz
