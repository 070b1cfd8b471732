#pragma once
// The folders of the shared data tree and the site-wide settings of the common data file.

#include "fieldfile/dataerror.h"

#include <QDate>
#include <QString>

namespace kz {

// Folders, each stored with a trailing "/" (Linux separators; "\" in stored paths is a separator).
struct AppPaths {
    QString appFolder;          // the folder that plays the program folder's role
    QString dataRoot;           // value 1 of the path file; root of the shared data tree
    QString programFolderName;  // last component of the program folder ("関連図")
    QString programData;        // dataRoot + programFolderName + "/": level tables, results
    QString soundFolder;        // dataRoot + "音フォルダ/"
    QString dataFolder;         // programData + "data/": catalogue, worksheets, pictures

    QString pathFile() const { return appFolder + QStringLiteral("../パスデータ.txt"); }
    QString commonDataFile() const { return dataRoot + QStringLiteral("共通データ.txt"); }
    QString rosterFile() const { return dataRoot + QStringLiteral("新名簿.txt"); }
    static QString catalogueName() { return QStringLiteral("関連図目次.txt"); }
    QString catalogueFile() const { return dataFolder + catalogueName(); }
    QString soundListFile() const { return soundFolder + QStringLiteral("新音ファイル.txt"); }
    QString levelTableFile(int content) const
    {
        return programData + QStringLiteral("タイム回数データ%1.txt").arg(content);
    }
    QString resultsFile(int content) const
    {
        return programData + QStringLiteral("成績累積データ%1.dat").arg(content);
    }
    // True for the name of a content's results file ("成績累積データ12.dat").
    static bool isResultsFileName(const QString& name);
    // The content number of a results file's name; 0 for any other name.
    static int contentOfResultsFile(const QString& name);
};

struct CommonData {
    int schoolYearStartMonth = 4;
    QString orgText;   // the organisation line as read
    QString orgCode;   // at most 5 characters; empty when the line does not begin with a code
    QString orgName;
    int listStatusTwo = 0;
};

struct Configuration {
    AppPaths paths;
    CommonData common;
};

// Splits the organisation line: when its first five characters read as a non-zero number they
// are the code and the rest is the name; otherwise the code is empty and the name is all of it.
void splitOrgText(const QString& orgText, QString* orgCode, QString* orgName);

// The folders of the shared tree, from the path file beside the program folder `appFolder`
// alone. Throws DataError as loadConfiguration() does for the path file.
AppPaths resolveAppPaths(const QString& appFolder);

// Reads the path file beside the program folder and the common data file. `appFolder` is the
// folder holding the program. Ten values are read from each file; anything after them is not
// read. A relative data root is taken from the folder that holds the path file. Throws DataError
// naming the file when a file is missing or holds fewer than ten values, when the path file names
// no data root, or when the school year's first month is not 1-12. The sound cue names are read
// separately.
Configuration loadConfiguration(const QString& appFolder);

// The month's background colour of the selection screen (blue × 65536 + green × 256 + red).
long long seasonColour(int month);

// "令和8年 12月 08日（火）": era name and era year in digits, month without leading zero,
// two-digit day, one-character weekday.
QString startDateText(const QDate& date);

// Values of the run fixed at start-up.
struct LaunchContext {
    static constexpr int ProgramKind = 3; // the relation-diagram kind
    long long seasonColour = 0;
    QString startDateText;

    static LaunchContext at(const QDate& today);
};

} // namespace kz
