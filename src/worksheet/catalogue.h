#pragma once
// The catalogue "関連図目次.txt": the contents and their worksheet files.

#include "fieldfile/dataerror.h"

#include <QString>
#include <QVector>
#include <vector>

namespace kz {

struct AppPaths;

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

// Reads the catalogue for the selection screen, counting every worksheet's blanks.
Catalogue readCatalogueForSelection(const AppPaths& paths);

// The blank count of one worksheet file (records after the first whose element name does not
// contain "Line", whose text colour is not 12648384 and whose text has no "*" or "＊").
// Throws DataError for a missing or unreadable file.
int countBlanks(const QString& worksheetPath, const QString& shownName);

} // namespace kz
