#pragma once
// The catalogue "関連図目次.txt": the contents and their worksheet files.

#include "fieldfile/dataerror.h"

#include <QString>
#include <QVector>
#include <vector>

namespace kz {

struct AppPaths;
class FieldReader;
class Roster;

struct CatalogueEntry {
    QString fileName;   // with ".txt"
    int blankCount = 0; // blanks counted by the selection screen's rule
};

struct CatalogueContent {
    QString name;
    QVector<CatalogueEntry> worksheets;
};

struct Catalogue {
    static constexpr int kMaxContents = 30;    // what the selection screen takes
    static constexpr int kMaxWorksheets = 34;  // per content
    static constexpr const char16_t* kEndMarker = u"＊＊＊＊＊";

    QString title;
    QVector<CatalogueContent> contents; // content n is contents[n - 1]
    // What could not be taken (a missing worksheet, contents or worksheets beyond the limits, a
    // missing catalogue): reported, never a crash.
    std::vector<Problem> problems;
};

// The catalogue's text as it is written: the title, then each content's name, its entries and
// the closing "＊＊＊＊＊" (missing when the file ends inside the content). The one reading of
// the file's layout: the selection screen and the catalogue screen apply their own limits to it.
struct CatalogueLayout {
    struct Entry {
        QString name;
        int line = 0; // where it stands in the file
    };
    struct Content {
        QString name;
        int line = 0;
        QVector<Entry> entries;
        bool closed = false;
    };
    QString title;
    QVector<Content> contents;
};
CatalogueLayout readCatalogueLayout(FieldReader& in);

// Reads the catalogue for the selection screen, counting every worksheet's blanks.
Catalogue readCatalogueForSelection(const AppPaths& paths);
// The same catalogue with the blanks of content `content`'s worksheets alone counted (every other
// worksheet's count 0, its file not read and its problems not said), for a reader of that one
// content; 0 counts none.
Catalogue readCatalogueForContent(const AppPaths& paths, int content);

// The blank count of one worksheet file (records after the first whose element name does not
// contain "Line", whose text colour is not 12648384 and whose text has no "*" or "＊").
// Throws DataError for a missing or unreadable file.
int countBlanks(const QString& worksheetPath, const QString& shownName);

// The two lists of the catalogue screen pad a roster name differently before it is cut.
enum class OwnerLabelList { Level, File };

// The five-character label shown before a worksheet in the catalogue screen's lists: the first
// five characters of the maker's trimmed roster name when characters 1-5 of the file name are the
// school's own code ("？？？　　" when no student has the number in characters 7-10), otherwise
// "他塾　　　".
QString ownerLabel(const QString& fileName, const QString& orgCode, const Roster& roster,
                   OwnerLabelList list);

} // namespace kz
