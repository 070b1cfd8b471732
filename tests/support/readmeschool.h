#pragma once
// A school's tree as the README installs it, before setup-share lays the owners, groups and modes
// on it: the demonstration tree (scripts/install-demo.sh: the path file, the shared data with its
// catalogue, worksheets, pictures, sounds and level tables), programs and the passcode in the
// program folder, and results files of a few records with empty change logs for its three
// contents. The accounts are those of support/schoolaccounts: students
// taro (7910) and hanako (7911) of kz-students (7900), the teacher sato-sensei (7920) of
// kz-teachers (7901) and kz-students.

#include "accounts.h"
#include "results/auditlog.h"
#include "results/resultrecord.h"
#include "testtree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

namespace kz::test {

constexpr gid_t kSchoolStudents = 7900;
constexpr gid_t kSchoolTeachers = 7901;
inline const Account kTaro{7910, kSchoolStudents, {kSchoolStudents}};
inline const Account kHanako{7911, kSchoolStudents, {kSchoolStudents}};
inline const Account kSatoSensei{7920, kSchoolTeachers, {kSchoolStudents, kSchoolTeachers}};

class ReadmeSchool {
public:
    // The demonstration catalogue has three contents; each gets a results file of `records`
    // records of student 1 (times 101, 102, …) and an empty change log.
    explicit ReadmeSchool(int records = 3)
    {
        ::chmod(QFile::encodeName(tree.root()).constData(), 0755);
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral("bash"), {qEnvironmentVariable("KZ_SOURCE_DIR") + QStringLiteral("/scripts/install-demo.sh"),
                                               treeFolder()});
        if (!install.waitForFinished(120000) || install.exitCode() != 0)
            ADD_FAILURE() << "install-demo.sh failed: " << install.readAll().toStdString();
        tree.writeBytes(QStringLiteral("juku/関連図/kanrenzu"), QByteArray("#!/bin/sh\n"));
        tree.writeBytes(QStringLiteral("juku/関連図/kanrenzu-tool"), QByteArray("#!/bin/sh\n"));
        ::chmod(QFile::encodeName(tree.path(QStringLiteral("juku/関連図/kanrenzu"))).constData(), 0755);
        ::chmod(QFile::encodeName(tree.path(QStringLiteral("juku/関連図/kanrenzu-tool"))).constData(), 0755);
        tree.writeBytes(QStringLiteral("juku/関連図/先生パスコード.txt"), QByteArray("$argon2id$v=19$...\n"));
        for (int c = 1; c <= 3; ++c) {
            QByteArray bytes;
            for (int i = 1; i <= records; ++i)
                bytes += record(i).encode();
            tree.writeBytes(QStringLiteral("juku/共有/関連図/") + resultsName(c), bytes);
            tree.writeBytes(QStringLiteral("juku/共有/関連図/") + auditLogName(resultsName(c)),
                            auditLogHeader(resultsName(c)));
        }
    }

    static QString resultsName(int content) { return QStringLiteral("成績累積データ%1.dat").arg(content); }
    static ResultRecord record(int i)
    {
        return ResultRecord::make(QDateTime(QDate(2026, 12, 12), QTime(9, 0)).addSecs(i), 1, 1, 100 + i,
                                  QStringLiteral("12345"));
    }

    QString treeFolder() const { return tree.path(QStringLiteral("juku")); }
    QString appFolder() const { return tree.path(QStringLiteral("juku/関連図/")); }
    QString results(const QString& name = {}) const { return tree.path(QStringLiteral("juku/共有/関連図/") + name); }
    // The arguments of setup-share for this tree.
    QStringList setupShareArguments() const
    {
        return {QStringLiteral("setup-share"), treeFolder(), QStringLiteral("--students"),
                QStringLiteral("kz-students"), QStringLiteral("--teachers"), QStringLiteral("kz-teachers")};
    }

    TestTree tree;
};

} // namespace kz::test
