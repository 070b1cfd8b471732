/*
 * Reads the two small settings files of the shared data tree and derives the program's folders and
 * site-wide settings from them. resolveAppPaths reads the path file beside the program folder to
 * find the data root and build every folder from it. loadConfiguration then reads the common data
 * file under that root. Both files are read by readTenValues, and bad values are reported as
 * DataError naming the file.
 */
#include "config/configuration.h"

#include "fieldfile/fieldreader.h"
#include "fieldfile/paths.h"
#include "fieldfile/text.h"

#include <QDir>

namespace kz {
namespace {

constexpr int kValuesPerFile = 10;

// Reads the ten values of the path file or the common data file. A file that holds fewer
// values is reported by its own name instead of the reader's generic end-of-file message.
QStringList readTenValues(const QString& path, const QString& name)
{
    FieldReader reader = FieldReader::open(path, QDir::cleanPath(path));
    QStringList values;
    // Stops after the tenth value even when the file holds more.
    while (values.size() < kValuesPerFile) {
        if (reader.atEnd())
            throw DataError(reader.fileName(), {},
                            QStringLiteral("%1 の値が足りません（%2個必要ですが%3個しかありません）")
                                .arg(name)
                                .arg(kValuesPerFile)
                                .arg(values.size()));
        values.append(reader.text());
    }
    return values; // anything after the tenth value is not read
}

bool isAbsolute(const QString& path)
{
    // Only a leading "/" counts as absolute; any other stored path is taken as relative.
    return path.startsWith(u'/');
}

} // namespace

void splitOrgText(const QString& orgText, QString* orgCode, QString* orgName)
{
    // left(5) of a shorter line is the whole line. For "12345東小" the code is "12345" and the name
    // is "東小". A head that reads as 0 leaves the code empty and puts the whole line in the name.
    const QString head = orgText.left(5);
    if (text::leadingNumber(head) != 0) {
        *orgCode = head;
        *orgName = orgText.mid(5);
    } else {
        orgCode->clear();
        *orgName = orgText;
    }
}

AppPaths resolveAppPaths(const QString& appFolder)
{
    AppPaths p;
    p.appFolder = paths::asFolder(appFolder);
    p.programFolderName = paths::lastComponent(p.appFolder);
    // An empty last component, as for a root folder, would place programData directly under the
    // data root, so it is refused.
    if (p.programFolderName.isEmpty())
        throw DataError(p.appFolder, {},
                        QStringLiteral("プログラムのフォルダ名が分からないため、データフォルダを決められません"));

    const QString pathFile = p.pathFile();
    const QStringList pathValues = readTenValues(pathFile, QStringLiteral("パスデータ.txt"));
    const QString stored = paths::normalise(pathValues.at(0));
    if (text::trimBlanks(stored).isEmpty())
        throw DataError(QDir::cleanPath(pathFile), QStringLiteral("1番目の値"),
                        QStringLiteral("パスデータ.txt にデータフォルダの場所が書かれていません"));
    // A relative data root is taken relative to the folder that holds the path file.
    const QString root = isAbsolute(stored)
                             ? stored
                             : QDir::cleanPath(p.appFolder + QStringLiteral("../") + stored);
    p.dataRoot = paths::asFolder(root);
    p.programData = p.dataRoot + p.programFolderName + u'/';
    p.soundFolder = p.dataRoot + QStringLiteral("音フォルダ/");
    p.dataFolder = p.programData + QStringLiteral("data/");
    return p;
}

Configuration loadConfiguration(const QString& appFolder)
{
    Configuration config;
    config.paths = resolveAppPaths(appFolder);
    const AppPaths& p = config.paths;

    const QStringList common = readTenValues(p.commonDataFile(), QStringLiteral("共通データ.txt"));
    CommonData& c = config.common;
    // The month is read with leadingInt, then rejected unless it is 1 to 12, so a value such as 0
    // or 13 ends the load.
    c.schoolYearStartMonth = text::leadingInt(common.at(0));
    if (c.schoolYearStartMonth < 1 || c.schoolYearStartMonth > 12)
        throw DataError(QDir::cleanPath(p.commonDataFile()), QStringLiteral("1番目の値"),
                        QStringLiteral("学年の始まる月「%1」は1から12の数で書いてください")
                            .arg(common.at(0)));
    c.orgText = common.at(1);
    splitOrgText(c.orgText, &c.orgCode, &c.orgName);
    // Only the first three of the ten values are used.
    c.listStatusTwo = text::leadingInt(common.at(2));
    return config;
}

bool AppPaths::isResultsFileName(const QString& name)
{
    return contentOfResultsFile(name) > 0;
}

int AppPaths::contentOfResultsFile(const QString& name)
{
    const QString prefix = QStringLiteral("成績累積データ");
    const QString suffix = QStringLiteral(".dat");
    // At least one character must lie between prefix and suffix, so "成績累積データ.dat" gives 0.
    if (!name.startsWith(prefix) || !name.endsWith(suffix) || name.size() <= prefix.size() + suffix.size())
        return 0;
    const QStringView digits = QStringView(name).mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    int number = 0;
    for (const QChar c : digits) {
        // Any non-digit gives 0. The bound is checked before each multiply, so the largest value
        // built is 1000009, well inside int. "成績累積データ12.dat" gives 12, while "成績累積データ0.dat" gives
        // 0 and is not a results file.
        if (c < u'0' || c > u'9' || number > 100000)
            return 0;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

} // namespace kz
