/*
 * Implements Visit's steps: opening a content loads that content's level table and derives its
 * levels from the catalogue's worksheets, confirming a student prepares those levels for the
 * student screens, and drillSetup then builds the drill's setup from that same table and the
 * result tables. Opening and closing replace the whole object with a fresh Visit, so a student,
 * level or last result never outlives its content. preparedLevels runs the same derive-and-prepare
 * path without any Visit.
 */
#include "visit/visit.h"

#include "config/configuration.h"
#include "fieldfile/dataerror.h"
#include "results/viewslevels.h"
#include "worksheet/catalogue.h"
#include "worksheet/levels.h"

#include <QDir>
#include <QFileInfo>

namespace kz {
namespace {

// The content's level table with the levels its worksheets give.
LevelTable derivedTable(const AppPaths& paths, const Catalogue& catalogue, int number)
{
    // This guard protects the contents[number - 1] index below: 0, or one past the list's size, is
    // reported against the catalogue file instead of being indexed.
    if (number < 1 || number > catalogue.contents.size())
        throw DataError(paths.catalogueFile(), QString(),
                        QStringLiteral("内容%1は目次にありません").arg(number));
    LevelTable table = loadLevelTable(paths, number);
    deriveLevels(table, catalogue.contents[number - 1]);
    return table;
}

// As a confirmed student's screens use the table: names, recording and practice times.
void prepareForStudent(LevelTable& table)
{
    prepareLevels(table);
    applyPracticeTimes(table);
}

} // namespace

QString missingLevelTableText(const AppPaths& paths, const QString& caption, int content)
{
    const QFileInfo file(paths.levelTableFile(content));
    return QStringLiteral("「%1」のレベル設定ファイル「%2」がありません（フォルダ %3）。\n\n"
                          "先生へ: 「印刷へ」の目次の画面で目次を記録すると、このファイルを最初の設定で作れます。")
        .arg(caption, file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

Visit::Opening Visit::openContent(const AppPaths& paths, const Catalogue& catalogue, int number)
{
    // This test runs before derivedTable so that a content with worksheets but no file gives
    // NoLevelTable. An out-of-range number skips it and reaches derivedTable's DataError. The
    // Visit changes only in open, so the early returns and any throw leave it as it was.
    if (number >= 1 && number <= catalogue.contents.size() && !catalogue.contents[number - 1].worksheets.isEmpty()
        && !QFileInfo::exists(paths.levelTableFile(number)))
        return Opening::NoLevelTable;
    LevelTable table = derivedTable(paths, catalogue, number);
    // A derived table with no levels is reported without opening anything.
    if (table.levelCount == 0)
        return Opening::NoWorksheets;
    open(number, catalogue.contents[number - 1].name, std::move(table));
    return Opening::Opened;
}

// The fresh Visit clears the student, sign-in, chosen level and last result before the new content
// is set.
void Visit::open(int content, const QString& caption, LevelTable levels)
{
    *this = Visit();
    m_content = content;
    m_caption = caption;
    m_levels = std::move(levels);
}

void Visit::keepWithin(const Catalogue& catalogue)
{
    // Both sides are widened to qsizetype. m_content 0 (none opened) never exceeds the size; for
    // example, content 5 is closed when the catalogue now has 3 contents.
    if (qsizetype(m_content) > qsizetype(catalogue.contents.size()))
        closeContent();
}

void Visit::closeContent()
{
    *this = Visit();
}

void Visit::confirmStudent(const VisitStudent& student, int nameChosenAt, bool teacherSignedIn)
{
    m_student = student;
    m_nameChosenAt = nameChosenAt;
    m_teacherSignedIn = teacherSignedIn;
    // The table is prepared in place: the per-student screen and drillSetup then read this
    // prepared table.
    prepareForStudent(m_levels);
}

void Visit::takeLevelSettings(const LevelTable& saved)
{
    // Only each level's setting is copied, for levels 0 to kMaxLevel inclusive, so names and files
    // keep what the catalogue derived. Practice times are then applied again to the merged table,
    // as prepareForStudent does.
    for (int l = 0; l <= kMaxLevel; ++l)
        m_levels.level(l).setting = saved.level(l).setting;
    m_levels.rowsRead = saved.rowsRead;
    applyPracticeTimes(m_levels);
}

void Visit::chooseLevel(int level, bool practice)
{
    m_level = level;
    m_practice = practice;
}

DrillSetup Visit::drillSetup(const ResultTables& tables, const CommonData& common, double barWidth) const
{
    // This also throws for 0, which is the level before any chooseLevel.
    if (m_level < 1 || m_level > kMaxLevel)
        throw DataError(m_levels.file, QString(),
                        QStringLiteral("レベル%1はありません（1から%2まで）").arg(m_level).arg(kMaxLevel));
    const Level& lv = m_levels.level(m_level);
    if (lv.file.trimmed().isEmpty())
        throw DataError(m_levels.file, QStringLiteral("レベル%1").arg(m_level),
                        QStringLiteral("このレベルの問題ファイルが決まっていません"));
    DrillSetup s;
    s.level = m_level;
    s.levelName = lv.name;
    s.recordable = lv.recordable;
    s.passTime = lv.setting.targetTime;
    s.minimumTime = lv.setting.minimumTime;
    // For example, minimumTime 60 gives a timeLimit of 300, and minimumTime 0 gives 0.
    s.timeLimit = s.minimumTime > 0 ? 5 * s.minimumTime : 0;
    s.practiceMode = m_practice;
    s.firstFile = lv.file;
    s.studentNumber = m_student.number;
    s.studentName = m_student.trimmedName();
    s.grade = m_student.gradeLabel;
    s.schoolName = common.orgName;
    s.levelAttempts = tables.totals(m_level, m_student.number).totalCount;
    // This sums the student's counts over levels 1-15, while levelAttempts holds only the chosen
    // level, so a chosen level within 1-15 counts in both.
    for (int l = 1; l <= 15; ++l)
        s.totalAttempts += tables.totals(l, m_student.number).totalCount;
    s.nameChosenAt = m_nameChosenAt;
    s.barWidth = barWidth;
    return s;
}

void Visit::ended(int resultTime, EndReason reason)
{
    m_last.resultTime = resultTime;
    m_last.endReason = reason;
}

void Visit::recordsTold()
{
    // Only the two new-best flags are cleared; resultTime, endReason and the other flags stay as
    // they were.
    m_last.flags.newPersonalBest = false;
    m_last.flags.newOverallBest = false;
}

LevelTable Visit::preparedLevels(const AppPaths& paths, const Catalogue& catalogue, int content)
{
    LevelTable table = derivedTable(paths, catalogue, content);
    prepareForStudent(table);
    return table;
}

} // namespace kz
