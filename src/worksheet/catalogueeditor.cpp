// The catalogue screen's catalogue: loading, the three lists, editing, saving.
#include "worksheet/catalogueeditor.h"

#include "config/configuration.h"
#include "fieldfile/cp932.h"
#include "fieldfile/fieldreader.h"
#include "fieldfile/fieldwriter.h"
#include "fieldfile/paths.h"
#include "worksheet/catalogue.h"

#include <QDir>

namespace kz {

namespace {

const QString kCatalogueName = AppPaths::catalogueName();

bool endsInTxt(const QString& name)
{
    // Only the ending "txt" is checked, without the dot.
    return name.endsWith(QStringLiteral("txt"));
}

// The name without its last four characters (".txt").
QString stem(const QString& name)
{
    // Both callers reach this only with names that passed endsInTxt: levelRowOf directly, and
    // fileRowOf through fileListTakes in rebuildFileList.
    return name.left(name.size() - 4);
}

} // namespace

bool fileListTakes(const QString& fileName)
{
    // Names containing 目次 are refused, which keeps the catalogue file "関連図目次.txt" itself out of
    // the file list.
    return endsInTxt(fileName) && !fileName.contains(QStringLiteral("（仮）"))
           && !fileName.contains(QStringLiteral("関連図")) && !fileName.contains(QStringLiteral("目次"));
}

QStringList dataFolderListing(const QString& dataFolder)
{
    // Plain files only, sorted by name; a folder that cannot be listed gives an empty list.
    return QDir(dataFolder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

void CatalogueEditor::setOwners(const QString& orgCode, const Roster& roster)
{
    m_orgCode = orgCode;
    m_roster = roster;
}

QString CatalogueEditor::levelRowOf(const QString& fileName) const
{
    if (!endsInTxt(fileName))
        return fileName; // a hand-made entry: shown as it is, without a label
    // The row is the owner label, "*", then the name without ".txt".
    return ownerLabel(fileName, m_orgCode, m_roster, OwnerLabelList::Level) + u'*' + stem(fileName);
}

QString CatalogueEditor::fileRowOf(const QString& fileName, bool* marked) const
{
    const QString row =
        ownerLabel(fileName, m_orgCode, m_roster, OwnerLabelList::File) + u'*' + stem(fileName);
    *marked = m_loadedRows.count(row) > 0;
    return (*marked ? QStringLiteral("＊") : QStringLiteral(" ")) + row;
}

void CatalogueEditor::load(const CatalogueRead& read, const QStringList& folderNames)
{
    m_title.clear();
    m_contents.clear();
    m_loadState = LoadState::Whole;
    m_loadNote.clear();
    m_loadedStamp = read.stamp;

    // The three read outcomes give Unreadable, Missing, or a decoded text. Every earlier field is
    // cleared first, so a failed load shows an empty catalogue.
    if (read.unreadable) {
        m_loadState = LoadState::Unreadable;
        m_loadNote = QStringLiteral("目次ファイル（%1）を読めません（%2）。空の目次を表示しています。"
                                    "このままでは「記録」できません。")
                         .arg(kCatalogueName, read.error);
    } else if (!read.bytes) {
        m_loadState = LoadState::Missing;
        m_loadNote = QStringLiteral("目次ファイル（%1）がありません。「記録」を押すと新しく作ります。")
                         .arg(kCatalogueName);
    } else {
        // An unreadable character ends the load there: what was read before it stays.
        cp932::DecodeResult decoded = cp932::decode(*read.bytes);
        if (decoded.badOffset) {
            const qsizetype off = *decoded.badOffset;
            const int line = int(read.bytes->left(off).count('\n')) + 1;
            decoded = cp932::decode(read.bytes->left(off));
            m_loadState = LoadState::PartlyRead;
            m_loadNote = QStringLiteral("目次ファイルの%1行目にシフトJISとして読めない文字があります。"
                                        "その手前までを表示しています。")
                             .arg(line);
        }
        FieldReader in(decoded.text, kCatalogueName);
        const CatalogueLayout layout = readCatalogueLayout(in);
        m_title = layout.title;
        for (const CatalogueLayout::Content& written : layout.contents) {
            // Unlike readCatalogue, the load stops at the first overflow. A content with too many
            // entries is kept with its first kMaxWorksheets, and no later content is shown.
            if (m_contents.size() >= kMaxContents) {
                m_loadState = LoadState::PartlyRead;
                m_loadNote = QStringLiteral("目次ファイルのプログラムが%1個を超えています。初めの%1個を表示しています。")
                                 .arg(kMaxContents);
                break;
            }
            Content content;
            content.name = written.name;
            for (const CatalogueLayout::Entry& entry : written.entries) {
                if (content.worksheets.size() >= kMaxWorksheets)
                    break;
                content.worksheets.append({entry.name, levelRowOf(entry.name)});
            }
            m_contents.append(content);
            if (written.entries.size() > kMaxWorksheets) {
                m_loadState = LoadState::PartlyRead;
                m_loadNote = QStringLiteral("プログラム「%1」のレベルが%2個を超えています。"
                                            "そこまでを表示しています。")
                                 .arg(content.name)
                                 .arg(kMaxWorksheets);
                break;
            }
            // CutShort is set only while nothing else has been noted; a later overflow replaces it
            // with PartlyRead.
            if (!written.closed && m_loadState == LoadState::Whole) {
                m_loadState = LoadState::CutShort;
                m_loadNote = QStringLiteral("目次ファイルはプログラム「%1」の途中で終わっています（「%2」が"
                                            "ありません）。読めたところまでを表示しています。")
                                 .arg(content.name, endMarker());
            }
        }
        // The warning that saving drops the unread part is added once, after every note.
        if (m_loadState == LoadState::PartlyRead)
            m_loadNote += QStringLiteral("「記録」すると、読めなかったところは目次からなくなります。");
    }
    // This also applies to a missing or unreadable file. It runs before takeLoadedEntries, so
    // changed() compares against the default title.
    if (m_title.isEmpty())
        m_title = defaultTitle();

    // The snapshot must come before rebuildFileList, because fileRowOf marks rows from
    // m_loadedRows.
    takeLoadedEntries();
    m_current = 0;
    m_active = ListSide::None;
    m_selected.clear();
    m_levelRow = -1;
    rebuildFileList(folderNames);
    // Selecting the first content also selects its first level row, when it has one.
    if (!m_contents.isEmpty())
        selectContent(1);
}

void CatalogueEditor::takeLoadedEntries()
{
    m_loadedTitle = m_title;
    m_loadedContents = m_contents;
    m_loadedRows.clear();
    for (const Content& c : m_contents)
        for (const Worksheet& w : c.worksheets)
            m_loadedRows.insert(w.row);
}

QStringList CatalogueEditor::programRows() const
{
    QStringList rows;
    for (const Content& c : m_contents)
        rows << c.name;
    return rows;
}

QString CatalogueEditor::currentContentName() const
{
    // m_current is 1-based; 0 means no content is selected.
    return m_current > 0 ? m_contents[m_current - 1].name : QString();
}

QStringList CatalogueEditor::levelRows() const
{
    QStringList rows;
    if (m_current > 0)
        for (const Worksheet& w : m_contents[m_current - 1].worksheets)
            rows << w.row;
    return rows;
}

bool CatalogueEditor::selectContent(int content)
{
    if (content < 1 || content > m_contents.size())
        return false;
    m_current = content;
    m_levelRow = -1;
    // The first level row becomes the selection, which also makes the level list the active side.
    if (!m_contents[content - 1].worksheets.isEmpty())
        selectLevelRow(0);
    return true;
}

QStringList CatalogueEditor::fileRows() const
{
    QStringList rows;
    for (const FileRow& f : m_files)
        rows << f.row;
    return rows;
}

void CatalogueEditor::rebuildFileList(const QStringList& folderNames)
{
    m_files.clear();
    for (const QString& name : folderNames) {
        if (!fileListTakes(name))
            continue;
        FileRow f;
        f.fileName = name;
        f.row = fileRowOf(name, &f.marked);
        m_files.append(f);
    }
    m_filtered = false;
    m_fileRow = -1;
}

void CatalogueEditor::remark()
{
    for (FileRow& f : m_files)
        f.row = fileRowOf(f.fileName, &f.marked);
}

void CatalogueEditor::filter(const QString& text)
{
    if (!text.isEmpty()) {
        // The loop walks backwards so that removeAt does not shift rows not yet checked. Removed
        // rows return only through rebuildFileList. An empty text removes nothing but still sets
        // m_filtered.
        for (qsizetype i = m_files.size() - 1; i >= 0; --i)
            if (!m_files[i].row.contains(text))
                m_files.removeAt(i);
    }
    m_filtered = true;
    m_fileRow = -1;
}

bool CatalogueEditor::selectFileRow(int row)
{
    if (row < 0 || row >= m_files.size())
        return false;
    m_selected = m_files[row].fileName;
    m_fileRow = row;
    m_active = ListSide::Files;
    return true;
}

bool CatalogueEditor::selectLevelRow(int row)
{
    if (m_current < 1 || row < 0 || row >= m_contents[m_current - 1].worksheets.size())
        return false;
    m_selected = m_contents[m_current - 1].worksheets[row].fileName;
    m_levelRow = row;
    m_active = ListSide::Levels;
    return true;
}

QString CatalogueEditor::unwritable(const QString& value)
{
    // The checks run in order: double quote, line break, then lossless CP932 encoding. The first
    // failure's message is returned, and an empty result means the value can be written.
    if (value.contains(u'"'))
        return QStringLiteral("「\"」は書けません");
    if (value.contains(u'\r') || value.contains(u'\n'))
        return QStringLiteral("改行は書けません");
    bool lossless = true;
    cp932::encode(value, &lossless);
    if (!lossless)
        return QStringLiteral("シフトJISで書けない文字があります");
    return {};
}

CatalogueEditor::Outcome CatalogueEditor::addContent(const QString& name)
{
    if (name.trimmed().isEmpty())
        return {false, QStringLiteral("新しいプログラムの名前を入れてから「プログラム追加」を押してください。")};
    // The end marker as a name would read back as the end of the content before it.
    if (name == endMarker())
        return {false, QStringLiteral("「%1」は目次の区切りなので、プログラムの名前にできません。").arg(name)};
    const QString why = unwritable(name);
    if (!why.isEmpty())
        return {false, QStringLiteral("プログラムの名前「%1」: %2。").arg(name, why)};
    if (m_contents.size() >= kMaxContents)
        return {false, QStringLiteral("プログラムは%1個までです。").arg(kMaxContents)};
    m_contents.append({name, {}});
    selectContent(int(m_contents.size()));
    Outcome out{true, {}};
    // Contents past kSelectionContents are still added; only a notice is returned with the
    // success.
    if (m_contents.size() > kSelectionContents)
        out.message = QStringLiteral("プログラム「%1」を追加しました。ただし、名前の選択画面に出るのは初めの%2個のプログラムだけです。")
                          .arg(name)
                          .arg(kSelectionContents);
    return out;
}

CatalogueEditor::Outcome CatalogueEditor::addLevel()
{
    if (m_current < 1)
        return {false, QStringLiteral("レベルを追加するプログラムを、先にプログラム一覧で選んでください。")};
    if (m_selected.isEmpty())
        return {false, QStringLiteral("追加する問題ファイルを、先にファイル一覧で選んでください。")};
    // Names that isContainedName refuses are never added.
    if (!paths::isContainedName(m_selected))
        return {false, QStringLiteral("ファイル名「%1」はデータフォルダの外を指すため、追加できません。").arg(m_selected)};
    const QString why = unwritable(m_selected);
    if (!why.isEmpty())
        return {false, QStringLiteral("ファイル名「%1」: %2。").arg(m_selected, why)};
    Content& c = m_contents[m_current - 1];
    // Each worksheet gives two levels and a content has at most 35: an 18th worksheet would make
    // the content unusable on every PC.
    if (c.worksheets.size() >= kLevelWorksheets)
        return {false, QStringLiteral("1つのプログラムに入れられる問題ファイルは%1個（レベル%2まで）です。"
                                      "これ以上は新しいプログラムを作って入れてください。")
                           .arg(kLevelWorksheets)
                           .arg(2 * kLevelWorksheets)};
    c.worksheets.append({m_selected, levelRowOf(m_selected)});
    // After an add, the first level row is selected, not the new one.
    selectLevelRow(0);
    return {true, {}};
}

CatalogueEditor::Outcome CatalogueEditor::deleteLast()
{
    if (m_current < 1)
        return {false, QStringLiteral("レベルを削除するプログラムを、先にプログラム一覧で選んでください。")};
    Content& c = m_contents[m_current - 1];
    // On an empty content, the outcome is failure with no message.
    const bool done = !c.worksheets.isEmpty();
    if (done)
        c.worksheets.removeLast();
    m_levelRow = -1;
    if (!c.worksheets.isEmpty())
        selectLevelRow(0);
    return {done, {}};
}

namespace {

bool placeRecorded(const std::set<int>& recorded, int place)
{
    // Worksheet place p (1-based) holds levels 2p-1 and 2p; for example, place 3 holds levels 5
    // and 6.
    return recorded.count(2 * place - 1) > 0 || recorded.count(2 * place) > 0;
}

} // namespace

std::optional<CatalogueEditor::LevelReuse> CatalogueEditor::levelReuse(const std::set<int>& recordedLevels) const
{
    if (m_current < 1 || m_selected.isEmpty())
        return std::nullopt;
    const Content& c = m_contents[m_current - 1];
    // A new worksheet would go one place after the current last.
    const int place = int(c.worksheets.size()) + 1;
    if (place > kLevelWorksheets || !placeRecorded(recordedLevels, place))
        return std::nullopt; // a full content refuses the worksheet anyway
    const QVector<Worksheet>* loaded =
        m_current <= m_loadedContents.size() ? &m_loadedContents[m_current - 1].worksheets : nullptr;
    LevelReuse reuse;
    reuse.firstLevel = 2 * place - 1;
    // previousFile is the loaded catalogue's worksheet at that place. It stays empty when the
    // loaded content was shorter or the content is new.
    if (loaded && place <= loaded->size())
        reuse.previousFile = (*loaded)[place - 1].fileName;
    if (reuse.previousFile == m_selected)
        return std::nullopt; // the worksheet comes back to its own levels
    // The loop walks past recorded places of the loaded content to the first free one. For
    // example, with 4 loaded worksheets, 2 current ones and levels 5 and 7 recorded, p moves past
    // places 3 and 4 and stops at 5, so newFirstLevel is 9 when place 5 is within
    // kLevelWorksheets. Without a loaded content, p stays at the recorded place, so canAddAsNew is
    // false.
    int p = place;
    while (loaded && p <= loaded->size() && placeRecorded(recordedLevels, p))
        ++p;
    reuse.canAddAsNew = !placeRecorded(recordedLevels, p) && p <= kLevelWorksheets;
    reuse.newFirstLevel = reuse.canAddAsNew ? 2 * p - 1 : 0;
    return reuse;
}

CatalogueEditor::Question CatalogueEditor::levelReuseQuestion(const LevelReuse& reuse) const
{
    // Results are kept by level number: say whose results the new worksheet would take over.
    const QString file = selectedFile();
    Question q;
    q.text = QStringLiteral("レベル%1・%2には成績の記録があります").arg(reuse.firstLevel).arg(reuse.firstLevel + 1);
    if (!reuse.previousFile.isEmpty())
        q.text += QStringLiteral("（前は「%1」のレベルでした）").arg(reuse.previousFile);
    q.text += QStringLiteral("。\nここに「%1」を追加すると、その記録（ベストタイムやクリア）がこの問題の記録として表示されます。")
                  .arg(file);
    q.choices << QStringLiteral("記録を引き継いで追加");
    if (reuse.canAddAsNew) {
        q.text += QStringLiteral("\n\n新しいレベルとして追加: 削除した問題を元に戻し、「%1」はレベル%2・%3に追加します。")
                      .arg(file)
                      .arg(reuse.newFirstLevel)
                      .arg(reuse.newFirstLevel + 1);
        q.choices << QStringLiteral("新しいレベルとして追加");
    }
    q.choices << QStringLiteral("やめる");
    return q;
}

CatalogueEditor::Outcome CatalogueEditor::addLevelAsNew(const std::set<int>& recordedLevels)
{
    const std::optional<LevelReuse> reuse = levelReuse(recordedLevels);
    if (!reuse)
        return addLevel();
    if (!reuse->canAddAsNew)
        return {false, QStringLiteral("記録のないレベルの場所がないため、新しいレベルとしては追加できません。")};
    Content& c = m_contents[m_current - 1];
    const QVector<Worksheet>& loaded = m_loadedContents[m_current - 1].worksheets;
    // The loaded worksheets are restored place by place until the next free place begins at
    // newFirstLevel. In the example above, places 3 and 4 get their loaded files back, and
    // addLevel then puts the selection at place 5. canAddAsNew is true only when a loaded content
    // exists, which this indexing relies on.
    while (2 * (int(c.worksheets.size()) + 1) - 1 < reuse->newFirstLevel)
        c.worksheets.append(loaded[c.worksheets.size()]);
    return addLevel();
}

bool CatalogueEditor::changed() const
{
    // The comparison is against the snapshot from the last load or save.
    return m_title != m_loadedTitle || m_contents != m_loadedContents;
}

std::optional<QByteArray> CatalogueEditor::fileBytes(QString* error) const
{
    FieldWriter out;
    // The first value that cannot be written ends fileBytes with no bytes at all, with its reason
    // in *error when one is given.
    const auto put = [&](const QString& value, const QString& what) {
        const QString why = unwritable(value);
        if (!why.isEmpty()) {
            if (error)
                *error = QStringLiteral("%1「%2」: %3。記録しませんでした。").arg(what, value, why);
            return false;
        }
        out.quotedLine(value);
        return true;
    };
    if (!put(m_title, QStringLiteral("目次の題名")))
        return std::nullopt;
    for (const Content& c : m_contents) {
        if (!put(c.name, QStringLiteral("プログラム")))
            return std::nullopt;
        for (const Worksheet& w : c.worksheets)
            if (!put(w.fileName, QStringLiteral("プログラム「%1」の問題ファイル").arg(c.name)))
                return std::nullopt;
        // Every content is closed by the marker, including a content with no worksheets, so
        // readCatalogueLayout reads it back as closed.
        out.quotedLine(endMarker());
    }
    return out.bytes();
}

void CatalogueEditor::saved(const FileStamp& stamp)
{
    // The saved state becomes the loaded snapshot, so changed() is false and the file list's marks
    // follow the saved rows.
    takeLoadedEntries();
    m_loadedStamp = stamp;
    m_loadState = LoadState::Whole;
    m_loadNote.clear();
    remark();
}

} // namespace kz
