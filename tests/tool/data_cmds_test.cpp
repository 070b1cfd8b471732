// kanrenzu-tool's corrections of the results file, run in-process on the demonstration tree:
// edit-record, delete-record, the change log they leave (audit) and undoing them (restore).
#include "demotree.h"
#include "platform/account.h"
#include "toolrun.h"
#include "tool/tool.h"
#include "fieldfile/dates.h"
#include "results/resultrecord.h"
#include "platform/rewritejournal.h"
#include "auditentries.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kz::test::ToolRun;

// A fixed clock for every run, so dates the tool writes into its change log are the same on each
// run.
const QDateTime kNow(QDate(2026, 12, 13), QTime(8, 30));

// Runs the tool in-process on the demonstration program folder, with kNow as its current time.
ToolRun runTool(const QStringList& args)
{
    return kz::test::runToolHere(args, kz::test::demoAppFolder(), kNow);
}

// The raw bytes of content 2's results file; an empty array when it cannot be opened, so a
// vanished file never compares equal to a snapshot.
QByteArray resultsBytes()
{
    QFile f(kz::test::demoDataRoot() + QStringLiteral("関連図/成績累積データ2.dat"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Record `n` of content 2 as `results` lists it.
QStringList listed(int n)
{
    return runTool({QStringLiteral("results"), QStringLiteral("2")}).lines().value(n).split(u'\t');
}

TEST(ToolDataCommands, CorrectDeleteListAndUndoThroughTheChangeLog)
{
    // A snapshot to compare against after each refused change and after both are undone.
    const QByteArray original = resultsBytes();
    // Records are 44 bytes each; the steps below need more than five of them.
    ASSERT_GT(original.size(), 5 * 44);
    // Cells are number, date, time, student, level, result and school code, so index 3 is the
    // student and index 5 the result.
    const QString student = listed(3)[3];
    // Any student number other than the real one: a student 1 gives 2, any other gives 1.
    const QString wrong = QString::number(student.toInt() == 1 ? 2 : 1);

    // A file that changed since it was listed: refused, nothing written.
    ToolRun r = runTool({QStringLiteral("edit-record"), QStringLiteral("2"), QStringLiteral("3"),
                         QStringLiteral("--time"), QStringLiteral("95"), QStringLiteral("--expect-student"), wrong});
    // Exit code 1 is a refusal found in the data: --expect-student guards against editing a record
    // that is no longer the one listed.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("のレコードではありません"))) << r.err.toStdString();
    EXPECT_EQ(resultsBytes(), original);

    r = runTool({QStringLiteral("edit-record"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("--time"),
                 QStringLiteral("95"), QStringLiteral("--expect-student"), student});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Heading, then the record before the change and after it.
    ASSERT_EQ(r.lines().size(), 3);
    EXPECT_EQ(r.lines()[0], QStringLiteral("change\trecord\tdate\ttime\tstudent\tlevel\tresult\torg"));
    EXPECT_TRUE(r.lines()[2].startsWith(QStringLiteral("after\t3\t")));
    EXPECT_EQ(listed(3)[5], QStringLiteral("95"));

    // Record 2 before the deletion becomes record 1 after it; mid(1) drops the number cell, which
    // alone differs.
    const QStringList second = listed(2);
    r = runTool({QStringLiteral("delete-record"), QStringLiteral("2"), QStringLiteral("1")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.lines()[1].startsWith(QStringLiteral("before\t1\t")));
    EXPECT_EQ(listed(1).mid(1), second.mid(1));
    // Exactly one 44-byte record is gone.
    EXPECT_EQ(resultsBytes().size(), original.size() - 44);

    r = runTool({QStringLiteral("audit"), QStringLiteral("2")});
    ASSERT_EQ(r.code, 0);
    // Heading plus one entry each for the edit and the deletion, in the order they were made.
    ASSERT_EQ(r.lines().size(), 3);
    EXPECT_EQ(r.lines()[0], QStringLiteral("entry\ttime\tpc\taccount\taction\tstate\trecord\tbefore\tafter\tnotes"));
    // The entry names the tool after the computer, then the account, the edit action, an empty
    // state and record 3.
    EXPECT_TRUE(r.lines()[1].contains(QStringLiteral("（kanrenzu-tool）\t%1\t変更\t\t3\t").arg(kz::accountName())))
        << r.lines()[1].toStdString();
    EXPECT_TRUE(r.lines()[2].contains(QStringLiteral("\t消去\t\t1\t")));

    // The deletion (entry 2) is undone before the edit (entry 1), newest first; after both the
    // bytes are the original ones.
    EXPECT_EQ(runTool({QStringLiteral("restore"), QStringLiteral("2"), QStringLiteral("2")}).code, 0);
    EXPECT_EQ(runTool({QStringLiteral("restore"), QStringLiteral("2"), QStringLiteral("1")}).code, 0);
    EXPECT_EQ(resultsBytes(), original);
    // Undoing an entry already undone is refused with exit code 1.
    r = runTool({QStringLiteral("restore"), QStringLiteral("2"), QStringLiteral("2")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("もう元に戻してあります"))) << r.err.toStdString();
    // Each restore leaves its own entry: two changes and two restores under the heading make five
    // lines.
    EXPECT_EQ(runTool({QStringLiteral("audit"), QStringLiteral("2")}).lines().size(), 5);
}

// Overwrites the demonstration results file; the ASSERTs here return only from this helper, not
// from the calling test.
void writeResults(const QByteArray& bytes)
{
    QFile f(kz::test::demoDataRoot() + QStringLiteral("関連図/成績累積データ2.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file longer than the part read at a time, with school codes a table or a CSV cell must
// quote or clean, and times of day on both sides of a rounding: every row as its cells say.
TEST(ToolDataCommands, ResultsListsALongFileRecordByRecordAcrossItsParts)
{
    // The original bytes are written back at the end so later tests see the demonstration file.
    const QByteArray original = resultsBytes();
    QByteArray bytes = original;
    const QStringList codes{QStringLiteral("12345"), QStringLiteral("1,2"), QStringLiteral("a\tb"),
                            QStringLiteral("\"x"), QStringLiteral("関連")};
    // 70000 records, each 37 seconds earlier than the last; students cycle 1 to 4000, levels 1 to
    // 35, results 0 to 399, and the school code changes every 7 records.
    for (int i = 0; i < 70000; ++i) {
        kz::ResultRecord r = kz::ResultRecord::make(kNow.addSecs(-37 * i), 1 + i % 4000, 1 + i % 35,
                                                    i % 400, codes[(i / 7) % codes.size()]);
        // i % 3 - 1 gives -1, 0 or +1, so times move 0.4 seconds back, stay, or move 0.4 seconds
        // on, in days, to land on either side of a rounding.
        r.recordTime += (i % 3 - 1) * 0.4 / 86400.0;
        bytes += r.encode();
    }
    writeResults(bytes);
    for (const bool csv : {false, true}) {
        SCOPED_TRACE(csv ? "csv" : "table");
        QStringList args{QStringLiteral("results"), QStringLiteral("2")};
        if (csv)
            args << QStringLiteral("--csv");
        const ToolRun r = runTool(args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // CSV rows end in CRLF, table rows in LF.
        const QStringList rows = r.out.split(csv ? QStringLiteral("\r\n") : QStringLiteral("\n"));
        const qint64 n = bytes.size() / 44;
        // The split leaves one empty string after the final line ending, hence n + 2.
        ASSERT_EQ(rows.size(), n + 2) << "a heading, every record, and the end of the last line";
        // Steps of 997 through the first records, then every one of the last 70100, which covers
        // all the appended ones; when n is under 70100 every record is checked from the start.
        for (qint64 i = 0; i < n; i += (i < n - 70100 ? 997 : 1)) {
            const kz::ResultRecord rec = kz::ResultRecord::decode(bytes.constData() + i * 44);
            // The expected school code cell: trimmed; a tab becomes a space in the table; in CSV a
            // cell with a comma or quote is quoted with inner quotes doubled, so "x becomes """x".
            QString org = rec.orgCodeText().trimmed();
            if (!csv)
                org.replace(u'\t', u' ');
            else if (org.contains(u',') || org.contains(u'"'))
                org = u'"' + QString(org).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            // Row i + 1 holds record i, numbered from 1, with date and time in ISO form.
            const QStringList cells{QString::number(i + 1), kz::dates::isoDate(rec.recordDate),
                                    kz::dates::isoTime(rec.recordTime), QString::number(rec.studentNumber),
                                    QString::number(rec.level), QString::number(rec.resultTime), org};
            ASSERT_EQ(rows[i + 1], cells.join(csv ? u',' : u'\t')) << "record " << i + 1;
        }
    }
    writeResults(original);
}

// One wrong command line and the exit code it must end with.
struct UsageCase {
    const char* name;
    QStringList args;
    int code;
};

TEST(ToolDataCommands, WrongArgumentsChangeNothing)
{
    const QByteArray original = resultsBytes();
    // Code 2 for problems seen in the arguments alone (nothing to change, a time over the limit,
    // an unknown content); code 1 for those needing the file (record 99999, change-log entry 77).
    const UsageCase cases[] = {
        {"nothing to change", {QStringLiteral("edit-record"), QStringLiteral("2"), QStringLiteral("1")}, 2},
        {"time beyond the codes",
         {QStringLiteral("edit-record"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("--time"),
          QStringLiteral("100000")},
         2},
        {"unknown content", {QStringLiteral("delete-record"), QStringLiteral("9"), QStringLiteral("1")}, 2},
        {"no such record", {QStringLiteral("delete-record"), QStringLiteral("2"), QStringLiteral("99999")}, 1},
        {"no such entry", {QStringLiteral("restore"), QStringLiteral("2"), QStringLiteral("77")}, 1},
    };
    for (const UsageCase& c : cases) {
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err.toStdString();
    }
    // None of the refused runs changed a byte.
    EXPECT_EQ(resultsBytes(), original);
    EXPECT_TRUE(kz::tool::usage().contains(QStringLiteral("delete-record CONTENT N [--expect-student S]")));
}

} // namespace

namespace {

TEST(ToolDataCommands, CheckTellsOfARewriteCutShortAndOfLeftoversKeptAside)
{
    // A rewrite's temporary file and a leftover kept beside it, each holding 44 bytes of 0x01.
    const QString folder = kz::test::demoDataRoot() + QStringLiteral("関連図/");
    const QString temp = folder + QStringLiteral("成績累積データtemp.dat");
    const QString kept = temp + QStringLiteral(".残り1.bin");
    for (const QString& path : {temp, kept}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(44, '\x01'));
    }
    // check runs while both files exist; they are removed before the expectations so a failing one
    // does not leave them for later tests.
    const ToolRun r = runTool({QStringLiteral("check")});
    QFile::remove(temp);
    QFile::remove(kept);
    EXPECT_TRUE(r.out.contains(QStringLiteral("warning\t関連図/成績累積データtemp.dat\t\t書き換えの途中で止まった")))
        << r.out.toStdString();
    // The warning tells how to finish the rewrite.
    EXPECT_TRUE(r.out.contains(QStringLiteral("kanrenzu-tool journal --finish"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("関連図/成績累積データtemp.dat.残り1.bin\t\t書き換えが途中で止まった")))
        << r.out.toStdString();
}

} // namespace

namespace {

// The built tool, its library path leading first to a broken libcrypto (too short to load): a
// correction, which needs the library for its change log, says which library it lacks and
// changes nothing; a command that needs no digest runs as before.
TEST(ToolDataCommands, ACorrectionWithoutTheDigestLibrarySaysSoAndChangesNothing)
{
    // Empty files under both libcrypto names, found first through LD_LIBRARY_PATH, which the
    // loader cannot load.
    QTemporaryDir libraries;
    for (const char* name : {"libcrypto.so.3", "libcrypto.so.1.1"}) {
        QFile broken(libraries.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    }
    // A separate process is needed: LD_LIBRARY_PATH only takes effect when a new process loads its
    // libraries. A crash or timeout gives code -1.
    const auto run = [&](const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), libraries.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KZ_TOOL_PATH), QStringList{QStringLiteral("--app-folder"), kz::test::demoAppFolder()} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return ToolRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                       QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    };
    const QByteArray original = resultsBytes();
    // The correction ends with code 1, names the missing library and leaves the results file
    // unchanged.
    const ToolRun refused = run({QStringLiteral("delete-record"), QStringLiteral("2"), QStringLiteral("1")});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("暗号ライブラリ libcrypto.so."))) << refused.err.toStdString();
    EXPECT_EQ(resultsBytes(), original);
    const ToolRun listing = run({QStringLiteral("results"), QStringLiteral("2")});
    EXPECT_EQ(listing.code, 0) << listing.err.toStdString();
    // Listing needs no digest, so it gives as many lines as an in-process run with the real
    // library.
    EXPECT_EQ(listing.lines().size(), runTool({QStringLiteral("results"), QStringLiteral("2")}).lines().size());
}

} // namespace

namespace {

// The journal command: what it shows, finishing a correction cut short (told in the change log),
// and discarding a journal that is to be followed by nobody, never one that can be finished.
TEST(ToolJournal, ShowsFinishesAndDiscardsAsItSays)
{
    const QString folder = kz::test::demoDataRoot() + QStringLiteral("関連図/");
    // The journal is the results folder's temporary rewrite file.
    const QString journal = folder + QStringLiteral("成績累積データtemp.dat");
    ToolRun r = runTool({QStringLiteral("journal")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // With no journal the command reports none or an empty one and ends with 0.
    EXPECT_TRUE(r.out.contains(QStringLiteral("ありません")) || r.out.contains(QStringLiteral("空です"))) << r.out.toStdString();

    // A deletion of record 1 of content 2 stopped after its journal became due.
    const QByteArray old = resultsBytes();
    // The contents the file would have after its first record is deleted.
    const QByteArray next = old.mid(44);
    kz::journal::Checksum sum;
    sum.add(next);
    // A header for rewriting "成績累積データ2.dat" to next, with next's size twice and its checksum.
    QByteArray j = kz::journal::preparedHeader(0, next.size(), next.size(), sum.value(), QStringLiteral("成績累積データ2.dat"));
    // The eight bytes at kDueOffset are overwritten with the header's due mark, making the journal
    // due.
    j.replace(kz::journal::kDueOffset, 8, kz::journal::dueMark(j));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // The journal file is the header followed by the new contents.
    write(journal, j + next);
    // A change-log entry left unfinished for the same change, dated kNow.
    write(folder + QStringLiteral("成績累積データ2.dat.変更記録.txt"),
          kz::test::unfinishedLog(QStringLiteral("成績累積データ2.dat"), {QStringLiteral("pc"), kNow}, old, next, 0));
    r = runTool({QStringLiteral("journal")});
    EXPECT_TRUE(r.out.contains(QStringLiteral("--finish で仕上げられます"))) << r.out.toStdString();
    // Discarding is refused while the journal can still be finished, and the journal keeps its
    // full size.
    r = runTool({QStringLiteral("journal"), QStringLiteral("--discard")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("空にしません"))) << r.err.toStdString();
    EXPECT_EQ(QFileInfo(journal).size(), j.size() + next.size());
    // Finishing writes next over the results file and leaves the journal at zero bytes, not
    // removed.
    r = runTool({QStringLiteral("journal"), QStringLiteral("--finish")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(resultsBytes(), next);
    EXPECT_EQ(QFileInfo(journal).size(), 0);
    // The change log tells that the correction was finished after being cut short.
    r = runTool({QStringLiteral("audit"), QStringLiteral("2")});
    EXPECT_TRUE(r.out.contains(QStringLiteral("途中で止まっていたのを"))) << r.out.toStdString();

    // One for a level table: shown as set aside, not finished, discarded without being written.
    const QString table = folder + QStringLiteral("タイム回数データ1.txt");
    // The table's bytes, to show later that nothing of the journal reached it.
    QFile t(table);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QByteArray tableBytes = t.readAll();
    t.close();
    // A due journal naming a level table, holding the four bytes "evil" with checksum 0.
    QByteArray evil = kz::journal::preparedHeader(0, 4, 4, 0, QStringLiteral("タイム回数データ1.txt"));
    evil.replace(kz::journal::kDueOffset, 8, kz::journal::dueMark(evil));
    write(journal, evil + "evil");
    // The tool shows this journal as one it will not use and ends with 1.
    r = runTool({QStringLiteral("journal")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("使いません"))) << r.out.toStdString();
    // Finishing is refused and points to journal --discard.
    r = runTool({QStringLiteral("journal"), QStringLiteral("--finish")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("kanrenzu-tool journal --discard"))) << r.err.toStdString();
    // Discarding empties the journal and leaves the table as it was.
    r = runTool({QStringLiteral("journal"), QStringLiteral("--discard")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QFileInfo(journal).size(), 0);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), tableBytes);
}

} // namespace
