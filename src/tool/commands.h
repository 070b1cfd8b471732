/*
 * Declares one entry function for each kanrenzu-tool command. All of them take the parsed Options,
 * a stream for results on the standard output and a stream for messages on the standard error, and
 * return the process exit code. commandtable.cpp pairs each function with its name and help text.
 * writeRow is shared so that every command writes tab-separated rows the same way.
 */
#pragma once
// The commands of kanrenzu-tool, one function each; commandtable.cpp lists them.

#include "tool/arguments.h"
#include "tool/tool.h"

namespace kz::tool {

int cmdCheck(const Options& o, QTextStream& out, QTextStream& err);
int cmdContents(const Options& o, QTextStream& out, QTextStream& err);
int cmdLevels(const Options& o, QTextStream& out, QTextStream& err);
int cmdRoster(const Options& o, QTextStream& out, QTextStream& err);
int cmdWorksheet(const Options& o, QTextStream& out, QTextStream& err);
int cmdResults(const Options& o, QTextStream& out, QTextStream& err);
int cmdSummary(const Options& o, QTextStream& out, QTextStream& err);
int cmdRanking(const Options& o, QTextStream& out, QTextStream& err);
int cmdView(const Options& o, QTextStream& out, QTextStream& err);
int cmdPrintWorksheet(const Options& o, QTextStream& out, QTextStream& err);
int cmdPrintContent(const Options& o, QTextStream& out, QTextStream& err);
int cmdTeacherPasscode(const Options& o, QTextStream& out, QTextStream& err);
int cmdGraph(const Options& o, QTextStream& out, QTextStream& err);
int cmdEditRecord(const Options& o, QTextStream& out, QTextStream& err);
int cmdDeleteRecord(const Options& o, QTextStream& out, QTextStream& err);
int cmdAudit(const Options& o, QTextStream& out, QTextStream& err);
int cmdRestore(const Options& o, QTextStream& out, QTextStream& err);
int cmdJournal(const Options& o, QTextStream& out, QTextStream& err);
int cmdSetupShare(const Options& o, QTextStream& out, QTextStream& err);

// Writes one tab-separated row.
void writeRow(QTextStream& out, const QStringList& cells);

} // namespace kz::tool
