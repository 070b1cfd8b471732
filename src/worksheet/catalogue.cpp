// The catalogue as the selection screen reads it: contents, worksheet files and blank counts.
#include "worksheet/catalogue.h"

#include "config/configuration.h"
#include "fieldfile/colour.h"
#include "fieldfile/fieldreader.h"
#include "fieldfile/paths.h"
#include "fieldfile/text.h"
#include "worksheet/worksheet.h"


namespace kz {

// The first record read is the title and is skipped, so a file with no records gives 0.
int countBlanks(const QString& worksheetPath, const QString& shownName)
{
    FieldReader file = FieldReader::open(worksheetPath, shownName);
    RecordReader in = worksheetRecords(file);
    RecordView record;
    int number = 0;
    if (!readWorksheetValues(in, number, record)) // the title record is not a blank
        return 0;
    int blanks = 0;
    while (readWorksheetValues(in, number, record)) {
        // Fields 9, 1 and 6 are the text, the element name and the colour. A record counts when
        // its name lacks "Line", its colour's leading number differs from kLightGreen, and its
        // text has neither a half-width nor a full-width asterisk.
        const QStringView text = record.values[9];
        if (!record.values[1].contains(u"Line") && text::leadingNumber(record.values[6]) != double(colour::kLightGreen)
            && !text.contains(u'*') && !text.contains(u'＊'))
            ++blanks;
    }
    return blanks;
}

namespace {

// The blank count of one worksheet named in the catalogue; 0 with a reported problem when the
// file cannot be counted.
int blanksOf(const AppPaths& paths, const QString& name, std::vector<Problem>& problems,
             const QString& catalogueFile, const QString& where)
{
    // Each failure is added to `problems` and gives 0, so one bad name never stops the rest of the
    // catalogue from being read.
    if (name.trimmed().isEmpty()) {
        problems.push_back(Problem::error(catalogueFile, where, QStringLiteral("問題ファイルの名前が空です")));
        return 0;
    }
    QString why;
    // When the name cannot be resolved in the data folder, `path` is empty and `why` is reported.
    // The shown name for countBlanks's messages is the folder joined with the name as written.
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

CatalogueLayout readCatalogueLayout(FieldReader& in)
{
    CatalogueLayout layout;
    // An empty file gives an empty title and no contents.
    if (in.atEnd())
        return layout;
    layout.title = in.text();
    const QString marker = QString::fromUtf16(Catalogue::kEndMarker);
    // After the title, each outer pass starts a content with its name and line. The inner loop
    // takes entries until the end marker, which sets closed. A file that ends inside a content
    // still appends that content, with closed false. For example, title, A, x.txt, ＊＊＊＊＊, B, y.txt
    // gives A closed with one entry and B open with one.
    while (!in.atEnd()) {
        CatalogueLayout::Content content;
        content.name = in.text();
        content.line = in.line();
        while (!in.atEnd()) {
            const QString entry = in.text();
            if (entry == marker) {
                content.closed = true;
                break;
            }
            content.entries.append({entry, in.line()});
        }
        layout.contents.append(content);
    }
    return layout;
}

namespace {

// As `counted`, this means every content; any other value is a 1-based content number, so 0
// matches none.
constexpr int kEveryContent = -1;

// The catalogue with the blanks counted for content `counted` alone, or for every content.
Catalogue readCatalogue(const AppPaths& paths, int counted)
{
    Catalogue catalogue;
    const QString file = paths.catalogueFile();
    const QString marker = QString::fromUtf16(Catalogue::kEndMarker);

    CatalogueLayout layout;
    // A catalogue that cannot be opened gives an empty catalogue carrying just that problem.
    try {
        FieldReader in = FieldReader::open(file);
        layout = readCatalogueLayout(in);
    } catch (const DataError& e) {
        catalogue.problems.push_back(Problem::from(e));
        return catalogue;
    }
    catalogue.title = layout.title;

    QStringList droppedContents;
    int droppedContentsLine = 0;
    for (const CatalogueLayout::Content& written : layout.contents) {
        const QString contentPlace = QStringLiteral("%1行目").arg(written.line);
        // Contents past kMaxContents are not added. Their names and the first one's line are kept
        // for one problem at the end.
        if (catalogue.contents.size() >= Catalogue::kMaxContents) {
            if (droppedContents.isEmpty())
                droppedContentsLine = written.line;
            droppedContents << written.name;
            continue;
        }
        CatalogueContent content;
        content.name = written.name;
        for (const CatalogueLayout::Entry& entry : written.entries) {
            if (content.worksheets.size() >= Catalogue::kMaxWorksheets)
                break;
            CatalogueEntry sheet;
            sheet.fileName = entry.name;
            // A content is appended only after its worksheets, so contents.size() + 1 is the
            // number of the content being built. For example, with counted 3, only the third
            // content's files are opened and the rest keep blankCount 0.
            if (counted == kEveryContent || counted == catalogue.contents.size() + 1)
                sheet.blankCount = blanksOf(paths, entry.name, catalogue.problems, file,
                                            QStringLiteral("%1行目").arg(entry.line));
            content.worksheets.append(sheet);
        }
        if (!written.closed) {
            catalogue.problems.push_back(Problem::error(
                file, contentPlace,
                QStringLiteral("内容「%1」の終わりを示す「%2」がないままファイルが終わっています")
                    .arg(written.name, marker)));
        }
        // Entries past kMaxWorksheets were skipped by the break above; for example, 40 entries
        // keep 34 and report 6.
        const qsizetype droppedSheets = written.entries.size() - content.worksheets.size();
        if (droppedSheets > 0) {
            catalogue.problems.push_back(Problem::error(
                file, contentPlace,
                QStringLiteral("内容「%1」の問題ファイルは%2個までです。超えた%3個は使いません")
                    .arg(written.name)
                    .arg(Catalogue::kMaxWorksheets)
                    .arg(droppedSheets)));
        }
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

} // namespace

Catalogue readCatalogueForSelection(const AppPaths& paths)
{
    return readCatalogue(paths, kEveryContent);
}

Catalogue readCatalogueForContent(const AppPaths& paths, int content)
{
    return readCatalogue(paths, content);
}

} // namespace kz
