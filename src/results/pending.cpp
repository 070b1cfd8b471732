#include "results/pending.h"

#include "fieldfile/dataerror.h"
#include "fieldfile/dates.h"
#include "results/resultrecord.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace kz {
namespace {

const QString kNoteSuffix = QStringLiteral(".送信中");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path); // a new copy, flushed to the disk, then renamed over the old one
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw DataError(path, QString(),
                        QStringLiteral("保管用のファイルに書き込めません: %1").arg(f.errorString()));
}

QByteArray wholeRecords(QByteArray bytes)
{
    bytes.truncate(bytes.size() / ResultRecord::kSize * ResultRecord::kSize);
    return bytes;
}

} // namespace

PendingRecords::PendingRecords(QString folder) : m_folder(std::move(folder)) {}

QString PendingRecords::fileFor(const QString& resultsPath) const
{
    const QFileInfo info(resultsPath);
    const QByteArray code = QCryptographicHash::hash(
        QDir::cleanPath(info.absoluteFilePath()).toUtf8(), QCryptographicHash::Sha1);
    return m_folder + u'/' + QString::fromLatin1(code.toHex().left(8)) + u'-' + info.fileName();
}

QString PendingRecords::noteFor(const QString& resultsPath) const
{
    return fileFor(resultsPath) + kNoteSuffix;
}

void PendingRecords::add(const QString& resultsPath, const QByteArray& record)
{
    if (record.size() != ResultRecord::kSize)
        throw DataError(resultsPath, QString(), QStringLiteral("成績レコードの長さが 44 バイトではありません"));
    writeWhole(fileFor(resultsPath), records(resultsPath) + record);
}

QByteArray PendingRecords::records(const QString& resultsPath) const
{
    return wholeRecords(readFile(fileFor(resultsPath)));
}

qint64 PendingRecords::count(const QString& resultsPath) const
{
    return records(resultsPath).size() / ResultRecord::kSize;
}

bool PendingRecords::any(const QString& resultsPath) const
{
    return QFileInfo::exists(fileFor(resultsPath)) || QFileInfo::exists(noteFor(resultsPath));
}

void PendingRecords::dropFirst(const QString& resultsPath, qint64 count)
{
    const QByteArray rest = records(resultsPath).mid(count * ResultRecord::kSize);
    if (rest.isEmpty()) {
        QFile::remove(fileFor(resultsPath));
        return;
    }
    writeWhole(fileFor(resultsPath), rest);
}

std::optional<PendingRecords::Note> PendingRecords::note(const QString& resultsPath) const
{
    const QByteArray bytes = readFile(noteFor(resultsPath));
    if (bytes.size() < 8)
        return std::nullopt;
    Note n;
    n.offset = qFromLittleEndian<qint64>(bytes.constData());
    n.records = wholeRecords(bytes.mid(8));
    return n;
}

void PendingRecords::writeNote(const QString& resultsPath, const Note& note)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian<qint64>(note.offset, bytes.data());
    writeWhole(noteFor(resultsPath), bytes + note.records);
}

void PendingRecords::removeNote(const QString& resultsPath)
{
    QFile::remove(noteFor(resultsPath));
}

QStringList PendingRecords::resultsFilesIn(const QString& resultsFolder) const
{
    QStringList out;
    const QStringList names = QDir(m_folder).entryList(QDir::Files, QDir::Name);
    for (QString name : names) {
        if (name.endsWith(kNoteSuffix))
            name.chop(kNoteSuffix.size());
        const qsizetype dash = name.indexOf(u'-');
        if (dash < 0 || name.endsWith(QStringLiteral(".tmp")))
            continue;
        const QString candidate = QDir(resultsFolder).filePath(name.mid(dash + 1));
        if (QFileInfo(fileFor(candidate)).fileName() == name && !out.contains(candidate))
            out << candidate;
    }
    return out;
}

std::vector<Problem> pendingProblems(const PendingRecords& pending, const QString& resultsFolder)
{
    std::vector<Problem> out;
    for (const QString& path : pending.resultsFilesIn(resultsFolder)) {
        const QString name = QFileInfo(path).fileName();
        const QByteArray kept = pending.records(path);
        for (qint64 i = 0; i * ResultRecord::kSize < kept.size(); ++i) {
            const ResultRecord r = ResultRecord::decode(kept.constData() + i * ResultRecord::kSize);
            out.push_back(Problem::warning(
                name, QStringLiteral("未送信 %1").arg(i + 1),
                QStringLiteral("このパソコンに保管され、まだ書き込まれていない記録です"
                               "（%1 %2、生徒番号 %3、レベル %4、成績 %5）。"
                               "次に記録するときかプログラムを起動したときに書き込みます（保管先 %6）")
                    .arg(dates::isoDate(r.recordDate), dates::isoTime(r.recordTime))
                    .arg(r.studentNumber)
                    .arg(r.level)
                    .arg(r.resultTime)
                    .arg(QDir::toNativeSeparators(pending.fileFor(path)))));
        }
        if (pending.note(path))
            out.push_back(Problem::warning(
                name, QStringLiteral("未送信"),
                QStringLiteral("書き込みの途中で止まった記録があります。次に記録するときか"
                               "プログラムを起動したときに、どこまで書けたかを確かめて続きを書き込みます")));
    }
    return out;
}

} // namespace kz
