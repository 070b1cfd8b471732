// The catalogue as the selection screen reads it: contents, worksheet files and blank counts.
#include "worksheet/catalogue.h"

#include "config/configuration.h"
#include "fieldfile/colour.h"
#include "fieldfile/fieldreader.h"
#include "fieldfile/paths.h"
#include "fieldfile/text.h"
#include "worksheet/worksheet.h"

#include <optional>

namespace kz {

int countBlanks(const QString& worksheetPath, const QString& shownName)
{
    FieldReader file = FieldReader::open(worksheetPath, shownName);
    RecordReader in = worksheetRecords(file);
    WorksheetRecord record;
    if (!readWorksheetRecord(in, record)) // the title record is not a blank
        return 0;
    int blanks = 0;
    while (readWorksheetRecord(in, record)) {
        const QString& text = record.field(10);
        if (!record.field(2).contains(QStringLiteral("Line"))
            && text::leadingNumber(record.field(7)) != double(colour::kLightGreen)
            && !text.contains(u'*') && !text.contains(u'＊'))
            ++blanks;
    }
    return blanks;
}

namespace {

QString linePlace(const FieldReader& in)
{
    return QStringLiteral("%1行目").arg(in.line());
}

// The blank count of one worksheet named in the catalogue; 0 with a reported problem when the
// file cannot be counted.
int blanksOf(const AppPaths& paths, const QString& name, std::vector<Problem>& problems,
             const QString& catalogueFile, const QString& where)
{
    if (name.trimmed().isEmpty()) {
        problems.push_back(Problem::error(catalogueFile, where, QStringLiteral("問題ファイルの名前が空です")));
        return 0;
    }
    QString why;
    const auto path = paths::resolveInFolder(paths.dataFolder, name, &why);
    if (!path) {
        problems.push_back(Problem::error(catalogueFile, where, why));
        return 0;
    }
    try {
        return countBlanks(*path, paths::asFolder(paths.dataFolder) + name);
    } catch (const DataError& e) {
        problems.push_back(Problem::from(e));
        return 0;
    }
}

} // namespace

Catalogue readCatalogueForSelection(const AppPaths& paths)
{
    Catalogue catalogue;
    const QString file = paths.catalogueFile();
    const QString marker = QString::fromUtf16(Catalogue::kEndMarker);

    std::optional<FieldReader> opened;
    try {
        opened.emplace(FieldReader::open(file));
    } catch (const DataError& e) {
        catalogue.problems.push_back(Problem::from(e));
        return catalogue;
    }
    FieldReader& in = *opened;
    if (in.atEnd())
        return catalogue;
    catalogue.title = in.text();

    QStringList droppedContents;
    int droppedContentsLine = 0;
    while (!in.atEnd()) {
        const QString name = in.text();
        const QString contentPlace = linePlace(in);
        const bool keep = catalogue.contents.size() < Catalogue::kMaxContents;
        if (!keep) {
            if (droppedContents.isEmpty())
                droppedContentsLine = in.line();
            droppedContents << name;
        }
        CatalogueContent content;
        content.name = name;
        int droppedSheets = 0;
        bool closed = false;
        while (!in.atEnd()) {
            const QString entry = in.text();
            if (entry == marker) {
                closed = true;
                break;
            }
            if (!keep)
                continue;
            if (content.worksheets.size() >= Catalogue::kMaxWorksheets) {
                ++droppedSheets;
                continue;
            }
            CatalogueEntry sheet;
            sheet.fileName = entry;
            sheet.blankCount = blanksOf(paths, entry, catalogue.problems, file, linePlace(in));
            content.worksheets.append(sheet);
        }
        if (!closed) {
            catalogue.problems.push_back(Problem::error(
                file, contentPlace,
                QStringLiteral("内容「%1」の終わりを示す「%2」がないままファイルが終わっています")
                    .arg(name, marker)));
        }
        if (droppedSheets > 0) {
            catalogue.problems.push_back(Problem::error(
                file, contentPlace,
                QStringLiteral("内容「%1」の問題ファイルは%2個までです。超えた%3個は使いません")
                    .arg(name)
                    .arg(Catalogue::kMaxWorksheets)
                    .arg(droppedSheets)));
        }
        if (keep)
            catalogue.contents.append(content);
    }
    if (!droppedContents.isEmpty()) {
        catalogue.problems.push_back(Problem::error(
            file, QStringLiteral("%1行目").arg(droppedContentsLine),
            QStringLiteral("内容は%1個までです。超えた%2個（%3）は使いません")
                .arg(Catalogue::kMaxContents)
                .arg(droppedContents.size())
                .arg(droppedContents.join(QStringLiteral("、")))));
    }
    return catalogue;
}

} // namespace kz
