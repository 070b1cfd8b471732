#pragma once
// One worksheet page as the drill, the preview and the tool see it, and its loader.

#include "fieldfile/dataerror.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace kz {

class FieldReader;
class RecordReader;
struct RecordView;
class RandomSource;
class Roster;
struct CommonData;

// One record of a worksheet file: always 20 values, whatever the line breaks.
struct WorksheetRecord {
    static constexpr int kFields = 20;
    int number = 0;       // 1 for the first record of the file
    int line = 0;         // line where the record begins
    QStringList fields;   // kFields values

    // Value n, counted from 1 as the file format counts fields.
    const QString& field(int n) const { return fields.at(n - 1); }
    // "3番目のレコード（3行目）", for messages.
    QString place() const;
};

// Reads the next record into `record` (numbering on from its last number). Returns false at
// the end of the file; throws DataError naming the file and the line when a line (or the end of
// the file) leaves a record with too few or too many values.
bool readWorksheetRecord(RecordReader& in, WorksheetRecord& record);
// The same records and errors with the values left as views of the file's text (valid while
// the FieldReader lives), for a reader that only looks at them; `number` counts the records.
bool readWorksheetValues(RecordReader& in, int& number, RecordView& record);
// A reader of the worksheet's records (20 values each) over `in`.
RecordReader worksheetRecords(FieldReader& in);

// A word label of the diagram ("Label1"), slot 1-40.
struct WordLabel {
    bool used = false;
    int number = 0;
    int left = 0, top = 0, width = 0, height = 0;  // twips
    long long textColour = 0;
    long long backColour = 0;
    int backStyle = 0;        // 0 transparent, 1 opaque
    int borderStyle = 0;      // 0 none, 1 single
    double fontSize = 0;      // points (field 20 overrides field 13 when not 0): the drill's
    double labelFontSize = 0; // points of field 13 alone: what the preview and the printed sheets use
    QString text;             // field 10 trimmed, as written (dummy marker included)
    QString answer;           // without the dummy marker; numbers in half-width form
    bool shown = false;       // 1 for a normal label, 0 for a dummy
    bool dummy = false;
    bool given = false;       // blue text: never blanked, never asked
    int orderKey = -1;        // -1 when field 15 is "*"
    QString comment;          // empty when field 16 is "*" or "\"
    QString steps;            // display-step code ("<hyouji<…>hyouji>"), empty = always shown
    QString choiceCode;       // "<sentaku<…>sentaku>", stored and not used
    bool marker = false;      // has a marker box from field 18
    QStringList distractors;  // the two numeric distractors this label adds to the word list
    long long markerColour = -1; // third value of field 18, -1 when absent (preview only)
};

// A marker box ("Picture7" or field 18), slot 1-60; 41-60 are dummy boxes.
struct MarkerBox {
    bool used = false;
    int left = 0, top = 0;
    static constexpr int kWidth = 240, kHeight = 240; // twips
};

// A straight line between two points (twips).
struct Segment {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A connector line of one of the four sets.
struct ConnectorLine {
    bool used = false;
    Segment at;
    long long colour = 0;
    int width = 1;            // pixels
    int fromLabel = 0, toLabel = 0;  // "Line2" fields 11 and 12
    std::array<int, 4> extra{};      // "Line2" fields 13-16
};

struct Picture {
    bool used = false;
    int left = 0, top = 0, width = 0, height = 0;
    QString file;       // as named in the worksheet
    QString path;       // where that name leads inside the data folder (the file may be missing)
    QString placed;     // the picture currently shown in this slot (the reordering stage)
    bool dummy = false; // belongs to no place in the reordering stage
};

enum class PictureRule { First, Last, None };

struct Worksheet {
    static constexpr int kLabels = 40, kPictures = 10, kMarkers = 60, kSentences = 40;
    static constexpr int kLine1 = 20, kLine2 = 40, kLine34 = 40;

    QString fileName;        // the page's file name (in the data folder)
    QString path;            // the file that was read
    QString title;           // without a variant suffix
    QString author;          // trimmed roster name, or "他塾生"
    bool ordered = false;    // "題名順"
    QString nextPage;        // file name of the next page; empty when none

    std::array<WordLabel, kLabels + 1> labels{};        // 1..40
    std::array<MarkerBox, kMarkers + 1> markers{};      // 1..60
    std::array<Segment, kLabels + 1> markerLines{};     // 1..40: label centre to box centre
    std::array<ConnectorLine, kLine1 + 1> line1{};
    std::array<ConnectorLine, kLine2 + 1> line2{};
    std::array<ConnectorLine, kLine34 + 1> line3{};
    std::array<ConnectorLine, kLine34 + 1> line4{};
    // The third and fourth sets by the numbers written (1-80), widths as written: the preview
    // shows every line of them, where the drill folds numbers above 40 onto 1-40.
    static constexpr int kLine34Written = 80;
    std::array<ConnectorLine, kLine34Written + 1> line3Written{};
    std::array<ConnectorLine, kLine34Written + 1> line4Written{};
    std::array<Picture, kPictures + 1> pictures{};      // 1..10
    int pictureCount = 0;
    PictureRule pictureRule = PictureRule::Last;

    QStringList dummyWords;   // "ダミー語句" (preview only)
    QStringList wordList;     // ascending text order
    QStringList orderList;    // ascending; 3-character group key + 3-character label number
    QStringList sentences;    // fill-in sentences in file order (sentence n is [n - 1])
    QVector<int> markerLabels; // labels with a marker box from field 18, in file order
    int markerCount = 0;      // marker boxes made from field 18

    int itemCount = 0;        // word list entries + sentences + marker boxes from field 18
    int allowance = 0;        // wrong answers that disqualify (allowanceFor(itemCount))
};

// 3 when n < 10, otherwise Int(0.3 × n + 0.5), never more than 11.
int allowanceFor(int itemCount);

// A variant file name: when the title ends in a variant suffix (any character, a digit N, "＊"),
// draws k = Int(N × r) + 1 and writes it, full-width, two positions before the first ".".
// Returns the name unchanged otherwise.
QString drawVariant(const QString& fileName, RandomSource& random);
// N of a variant suffix of a title, 0 when the title has none.
int variantCount(const QString& title);

// The title part of a worksheet file name: without the ten-character prefix and ".txt".
QString worksheetTitleOfFile(const QString& fileName);

// The author of a worksheet: the trimmed roster name of the student in characters 7-10 when
// characters 1-5 are the school's own code (empty when the roster does not know the student),
// otherwise "他塾生". The drill shows "by " followed by it.
QString worksheetAuthor(const QString& fileName, const CommonData* common, const Roster* roster);

// The student number in characters 7-10 of a worksheet file name, -1 when it is no number the
// roster can hold.
int worksheetAuthorNumber(const QString& fileName);

// The next page's file name: the first ten characters of this page's name, the suffix, ".txt".
QString nextPageName(const QString& fileName, const QString& suffix);

struct WorksheetContext {
    QString dataFolder;            // where worksheets and pictures lie
    const CommonData* common = nullptr;  // for the author line (orgCode)
    const Roster* roster = nullptr;      // for the author line
};

// Coordinates and sizes beyond this many twips either way are refused: no diagram needs them and
// sums of them (a label's centre, a marker line) must stay within int.
constexpr int kMaxTwips = 1000000;

// Loads one page. Throws DataError naming the file and the record for a missing or truncated
// file, a slot number beyond the capacities, a coordinate or size beyond kMaxTwips, or a name
// that would leave the data folder.
Worksheet loadWorksheet(const WorksheetContext& context, const QString& fileName,
                        RandomSource& random);

} // namespace kz
