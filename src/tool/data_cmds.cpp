// kanrenzu-tool commands that correct the results file: edit-record, delete-record, and the
// change log they write (audit, restore). They take the same locked, checked path as the data
// screen, so that they can run while the classroom appends.

#include "tool/commands.h"

#include "config/configuration.h"
#include "fieldfile/dates.h"
#include "platform/account.h"
#include "fieldfile/sharedfile.h"
#include "platform/filelock.h"
#include "platform/journaltrust.h"
#include "results/datalist.h"
#include "results/recordedit.h"
#include "worksheet/catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <climits>
#include <memory>
#include <optional>
#include <unistd.h>

namespace kz::tool {
namespace {

// The results file of a content of the catalogue, with the store that rewrites it.
struct DataFile {
    // Both the editor created below and current() work through this one store.
    PosixRecordStore store;
    QString path;
    // Created in the constructor body only after path is set, because it is built from store and
    // path.
    std::unique_ptr<RecordEditor> editor;

    DataFile(const Options& o, const QString& contentText, QTextStream& err)
    {
        const int content = contentArgument(contentText);
        const Configuration config = loadConfiguration(o.appFolder);
        // The catalogue is read with content 0 only to count its contents for expectContent. The
        // results path comes from the configured paths.
        expectContent(content, readCatalogueForContent(config.paths, 0).contents.size());
        path = config.paths.resultsFile(content);
        // told is shared rather than local because the lambda is stored in the editor and outlives
        // the constructor. The waiting message is printed once however many waits follow. err is
        // captured by reference, so the stream must outlive this DataFile.
        auto told = std::make_shared<bool>(false);
        editor = std::make_unique<RecordEditor>(store, path, [&err, told](int ms) {
            if (!*told) {
                err << QStringLiteral("ほかのPCが成績ファイルを使っているため、空くのを待っています…\n");
                err.flush();
                *told = true;
            }
            sleepingWait(ms);
        });
    }

    // Record `number` as it is now; refused (exit 1) when there is none, or when it is not
    // `expectStudent`'s.
    ResultRecord current(qint64 number, const std::optional<int>& expectStudent)
    {
        // A fresh ResultsFile reads window 0 using the plain sleepingWait, not the announcing one.
        // Record N is decoded at offset (N-1)*kSize; for example, record 3 starts 2*kSize bytes
        // in.
        ResultsFile file(store, path, sleepingWait);
        const RecordStore::Window w = file.readWindow(0);
        // The number must lie between 1 and the record count. An empty file, with a count of 0,
        // therefore refuses every number.
        if (number < 1 || number > w.recordCount)
            throw EditRefused(QFileInfo(path).fileName(), QStringLiteral("レコード %1").arg(number),
                              QStringLiteral("このレコードはありません（%1 件です）").arg(w.recordCount));
        const ResultRecord r = ResultRecord::decode(w.bytes.constData() + (number - 1) * ResultRecord::kSize);
        // Checked only when --expect-student was given; 0 matches a record without a student.
        if (expectStudent && r.studentNumber != *expectStudent)
            throw EditRefused(QFileInfo(path).fileName(), QStringLiteral("レコード %1").arg(number),
                              QStringLiteral("生徒 %1 のレコードではありません（生徒 %2 です）。"
                                             "一覧を出し直してから指定してください")
                                  .arg(*expectStudent)
                                  .arg(r.studentNumber));
        return r;
    }
};

// --expect-student S: the record must be student S's (0 for a record without a student).
Option expectStudentOption(std::optional<int>& into)
{
    // The bounds 0 to kMaxStudent let 0 through, for records without a student, unlike --student,
    // which starts at 1.
    return numberOption(QStringLiteral("--expect-student"), 0, kMaxStudent, into);
}

EditAuthor author(const Options& o)
{
    // Every change made here is logged with the author as kanrenzu-tool at o.now.
    return editAuthorHere(o.now, QStringLiteral("kanrenzu-tool"));
}

QStringList recordCells(const QString& which, qint64 number, const ResultRecord& r)
{
    return {which, QString::number(number), dates::isoDate(r.recordDate), dates::isoTime(r.recordTime),
            QString::number(r.studentNumber), QString::number(r.level), QString::number(r.resultTime),
            r.orgCodeText().trimmed()};
}

// The record before and after a change, as the `results` command lists records.
void writeChange(QTextStream& out, QTextStream& err, const AuditEntry& e, const QString& logPath)
{
    writeRow(out, QString("change record date time student level result org").split(u' '));
    if (e.before)
        writeRow(out, recordCells(QStringLiteral("before"), e.recordNumber, *e.before));
    if (e.after)
        writeRow(out, recordCells(QStringLiteral("after"), e.recordNumber, *e.after));
    err << QStringLiteral("変更記録 [%1] を %2 に書きました。\n").arg(e.number).arg(logPath);
}

} // namespace

int cmdEditRecord(const Options& o, QTextStream& out, QTextStream& err)
{
    std::optional<int> student, time, expectStudent;
    const Arguments a(o.args, {numberOption(QStringLiteral("--student"), 1, kMaxStudent, student),
                               numberOption(QStringLiteral("--time"), 0, kMaxSavedTime, time),
                               expectStudentOption(expectStudent)});
    // Exactly two positional arguments are required: the content and the record number.
    if (a.positional().size() != 2)
        throw UsageProblem{QStringLiteral("edit-record には内容の番号とレコード番号を指定してください")};
    // At least one change must be asked for; otherwise there would be nothing to edit.
    if (!student && !time)
        throw UsageProblem{QStringLiteral("edit-record には --student か --time（または両方）を指定してください")};
    // The record number is bounded to 1..INT_MAX before any file is opened.
    const qint64 number = numberArgument(a.positional()[1], 1, INT_MAX, QStringLiteral("レコード番号"));
    DataFile data(o, a.positional()[0], err);
    // The record is read, and checked against --expect-student, before anything is written.
    const ResultRecord opened = data.current(number, expectStudent);
    // The replacement starts as a copy of the opened record, so any field not given keeps its
    // current value.
    ResultRecord replacement = opened;
    if (student)
        replacement.studentNumber = std::int16_t(*student);
    if (time)
        replacement.resultTime = *time;
    // Both the record as it was read and the replacement go to the editor. The entry it returns is
    // what gets printed.
    const AuditEntry e = data.editor->change(number, opened, replacement, author(o));
    writeChange(out, err, e, data.editor->auditLogPath());
    return Ok;
}

int cmdDeleteRecord(const Options& o, QTextStream& out, QTextStream& err)
{
    std::optional<int> expectStudent;
    const Arguments a(o.args, {expectStudentOption(expectStudent)});
    if (a.positional().size() != 2)
        throw UsageProblem{QStringLiteral("delete-record には内容の番号とレコード番号を指定してください")};
    const qint64 number = numberArgument(a.positional()[1], 1, INT_MAX, QStringLiteral("レコード番号"));
    DataFile data(o, a.positional()[0], err);
    const ResultRecord opened = data.current(number, expectStudent);
    // The record as it was read goes to remove together with its number.
    const AuditEntry e = data.editor->remove(number, opened, author(o));
    writeChange(out, err, e, data.editor->auditLogPath());
    return Ok;
}

int cmdAudit(const Options& o, QTextStream& out, QTextStream& err)
{
    const Arguments a(o.args);
    if (a.positional().size() != 1)
        throw UsageProblem{QStringLiteral("audit には内容の番号を一つ指定してください")};
    DataFile data(o, a.positional()[0], err);
    writeRow(out, QString("entry time pc account action state record before after notes").split(u' '));
    // Writes one row per change-log entry, in the order auditLog returns them. A missing before or
    // after record leaves its cell empty.
    for (const AuditEntry& e : data.editor->auditLog())
        writeRow(out, {QString::number(e.number), e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), e.pc,
                       e.account, auditActionText(e), auditStateText(e), QString::number(e.recordNumber),
                       e.before ? auditRecordText(*e.before) : QString(),
                       e.after ? auditRecordText(*e.after) : QString(), e.notes.join(QStringLiteral(" / "))});
    return Ok;
}

int cmdRestore(const Options& o, QTextStream& out, QTextStream& err)
{
    const Arguments a(o.args);
    if (a.positional().size() != 2)
        throw UsageProblem{QStringLiteral("restore には内容の番号と変更記録の番号を指定してください")};
    // The change-log entry number is parsed before the content's data is opened.
    const int entry = numberArgument(a.positional()[1], 1, INT_MAX, QStringLiteral("変更記録の番号"));
    DataFile data(o, a.positional()[0], err);
    const AuditEntry e = data.editor->restore(entry, author(o));
    writeChange(out, err, e, data.editor->auditLogPath());
    return Ok;
}

namespace {

// What the journal holds, in words, and whether it is set aside (followed by nobody).
std::pair<QString, bool> journalState(const journal::Inspection& in)
{
    using K = journal::Parsed::Kind;
    // The checks run in order: absent, empty, set aside, then by the head's kind. Only the
    // set-aside case returns true, which makes a plain journal call exit with DataErrors.
    if (!in.present)
        return {QStringLiteral("ありません"), false};
    if (in.empty)
        return {QStringLiteral("空です（途中で止まった書き換えはありません）"), false};
    if (const auto why = journal::setAsideReason(in))
        return {QStringLiteral("使いません: %1").arg(*why), true};
    // A Due head is described by its verdict: Spent means the rewrite already finished, and
    // anything else means a rewrite that was stopped partway.
    if (in.head.kind == K::Due)
        return {in.verdict.kind == journal::Verdict::Kind::Spent
                    ? QStringLiteral("終わった書き換えのあとです。--finish で空にします")
                    : QStringLiteral("途中で止まった書き換えです。--finish で仕上げられます"),
                false};
    if (in.head.kind == K::Torn)
        return {QStringLiteral("書きかけで止まったあとです。--finish で空にします"), false};
    // Reached for every head kind other than Due and Torn.
    return {QStringLiteral("始まらなかった書き換えのあとです。--finish で確かめて片付けます"), false};
}

} // namespace

int cmdJournal(const Options& o, QTextStream& out, QTextStream& err)
{
    const QString finishOption = QStringLiteral("--finish");
    const QString discardOption = QStringLiteral("--discard");
    const Arguments a(o.args, {{finishOption, false}, {discardOption, false}});
    a.expectPositional(0, QStringLiteral("journal"));
    if (a.has(finishOption) && a.has(discardOption))
        throw UsageProblem{QStringLiteral("journal には --finish か --discard のどちらか一つを指定してください")};
    const Configuration config = loadConfiguration(o.appFolder);
    // The journal lies beside the results files. Content 1's results path is used only to find
    // their folder.
    const QString folder = QFileInfo(config.paths.resultsFile(1)).absolutePath();
    const QString path = QDir(folder).filePath(rewriteFileName());
    const journal::Inspection in = journal::inspect(folder);
    const sharedfile::Look look = sharedfile::look(path);
    const auto [state, setAside] = journalState(in);
    writeRow(out, {QStringLiteral("file"), QStringLiteral("bytes"), QStringLiteral("target"), QStringLiteral("state")});
    // The target is left blank when the inspection distrusts the journal.
    writeRow(out, {path, QString::number(look.size), in.distrust ? QString() : in.head.target, state});
    // Something other than a plain file stops the command before any option acts.
    if (sharedfile::isOdd(look.kind)) {
        err << sharedfile::oddMessage(path, look.kind) << '\n';
        return DataErrors;
    }
    // Without an option, the command only reports.
    if (!a.has(finishOption) && !a.has(discardOption))
        return setAside ? DataErrors : Ok;
    if (in.empty) {
        err << QStringLiteral("空です。何もしません。\n");
        return Ok;
    }
    // The write check is made up front, so an account that cannot write learns it before anything
    // is tried.
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0) {
        err << QStringLiteral("このアカウントは %1 に書き込めないため、何もできません。先生か管理者のアカウントで実行してください\n")
                   .arg(rewriteFileName());
        return DataErrors;
    }
    if (a.has(finishOption)) {
        PosixRecordStore store;
        const LeftoverOutcome left = settleRewriteLeftover(store, folder, author(o)); // a set-aside one throws
        if (const QString told = leftoverMessage(left); !told.isEmpty())
            err << told << '\n';
        // The file is looked at again after settling. A deferred outcome, or a size still above
        // zero, means another PC is holding the results.
        if (left.deferred || sharedfile::look(path).size != 0) {
            err << QStringLiteral("ほかのパソコンが成績ファイルを使い続けているため、まだ片付けられません。しばらくしてからもう一度してください\n");
            return DataErrors;
        }
        err << QStringLiteral("%1 を確かめて空にしました。\n").arg(rewriteFileName());
        return Ok;
    }
    // --discard refuses a Due journal that is not set aside, because emptying it would leave the
    // results file half rewritten.
    if (!setAside && in.head.kind == journal::Parsed::Kind::Due) {
        err << QStringLiteral("これは先生の成績の書き換えが途中で止まったもので、仕上げられます。空にすると成績ファイルが"
                              "書きかけのまま残るため、空にしません。kanrenzu-tool journal --finish で仕上げてください\n");
        return DataErrors;
    }
    sharedfile::Failure why;
    const sharedfile::File j = sharedfile::openExisting(path, sharedfile::Access::ReadWrite, &why);
    if (!j.isOpen()) {
        err << why.message << '\n';
        return DataErrors;
    }
    // The lock is tried without waiting. A journal in use is refused at once rather than blocking.
    if (!FileLock::tryAcquire(j.fd(), FileLock::Mode::Exclusive)) {
        err << QStringLiteral("ほかのパソコンが成績の書き換えに使っています。しばらくしてからもう一度してください\n");
        return DataErrors;
    }
    // Truncation is followed by a data sync. errno comes from whichever of the two calls failed.
    if (!sharedfile::cutTo(j.fd(), 0) || !sharedfile::syncData(j.fd())) {
        err << path << QStringLiteral(": 空にできません（%1）\n").arg(sharedfile::errorText(errno));
        return DataErrors;
    }
    // The size reported is the one seen at the start, before truncation.
    err << QStringLiteral("%1 を、中身をどこにも書き込まずに空にしました（%2 バイト）。\n").arg(path).arg(look.size);
    return Ok;
}

} // namespace kz::tool
