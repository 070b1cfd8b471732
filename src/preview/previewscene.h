#pragma once
// The teachers' preview of a worksheet: everything it shows, read through the worksheet loader,
// and what the teacher may change on it (labels moved, lines hidden, pictures put in slots).
// Nothing here is written back to the worksheet file.

#include "worksheet/diagram.h"
#include "worksheet/worksheet.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kz {

class Roster;

// The preview's ten colours, numbered 1-10.
namespace palette {
inline constexpr std::array<long long, 10> kColours = {16711680, 65280,    65535, 255,     16777215,
                                                       16711935, 0,        16776960, 808080, 12632064};
// 1-10 for a colour of the palette, 0 for any other.
int numberOf(long long colour);
} // namespace palette

struct PreviewLabel {
    bool shown = false;
    QRect rect;
    long long textColour = 0, backColour = 0;
    int backStyle = 0, borderStyle = 0;
    double fontSize = 12;
    QString caption;           // field 10 trimmed, a dummy's "＊" included
    // left + width / 2, top + height / 2
    QPoint centre() const { return QPoint(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2); }
};

struct PreviewLine {
    bool used = false;
    bool checked = false;      // its check box (second set); shown only when checked
    Segment at;
    long long colour = 0;
    int paletteNumber = 0;     // 0 when the colour is not in the palette
    int width = 2;             // pixels; 0 in the file becomes 2
    int fromLabel = 0, toLabel = 0;
    std::array<int, 4> extra{};
    bool shown() const { return used && checked; }
};

struct PreviewMarker {
    bool placed = false;
    bool shown = false;        // a label's box in red
    QRect rect;
    long long colour = -1;     // -1: none given
};

struct PreviewPicture {
    bool shown = false;
    QRect rect;
    QString file;              // as the worksheet (or the teacher) named it
    QString path;              // the file to draw; empty for the placeholder picture
    bool placeholder = false;
    // The name shown beside the slot: the part after the last "\" or "/".
    QString name() const;
};

class PreviewScene {
public:
    static constexpr int kLabels = 40, kLines2 = 40, kLines34 = 80, kMarkers = 60, kPictures = 10;

    // The preview of `sheet` (as the loader read it, with its author line).
    static PreviewScene fromWorksheet(const Worksheet& sheet);

    QString fileName;
    QString title;
    QString nextPage;             // the file name of the continuation page; empty when none
    QStringList dummyWords;       // always five
    QStringList blankQuestions;   // "空欄問題" sentences in file order
    QString makerName;            // the author line: our roster's name for a worksheet of our
                                  // school (empty when the roster does not know the number),
                                  // "他塾生" for another school's
    std::array<PreviewLabel, kLabels + 1> labels{};
    std::array<PreviewLine, kLines2 + 1> lines2{};
    std::array<PreviewLine, kLines34 + 1> lines3{}, lines4{};
    std::array<PreviewLine, Worksheet::kLine1 + 1> lines1{};
    std::array<Segment, kLabels + 1> markerLines{};
    std::array<bool, kLabels + 1> markerLineShown{};
    std::array<PreviewMarker, kMarkers + 1> markers{};
    std::array<PreviewPicture, kPictures + 1> pictures{};

    bool hasBlankQuestions() const { return !blankQuestions.isEmpty(); }

    // Every second-set line attached to a label gets that end at the label's centre; each line is
    // shown as its check box says. Red marker lines follow their labels too.
    void redrawLines();
    // Moves label `n` (1-40) so that its top-left corner is at (left, top) twips.
    void moveLabel(int n, int left, int top);
    void setLineChecked(int n, bool checked);
    // Puts the file `path` in picture slot `slot` (1-10), shown.
    void putPicture(int slot, const QString& path);
    // The placeholder picture in `slot` (on), or the slot hidden (off).
    void setPlaceholder(int slot, bool on);

    // What the preview draws now.
    Diagram diagram() const;
};

// Reads `fileName` from the data folder of `context` for the preview. Throws DataError naming the
// file and the record when it cannot be read or goes beyond the preview's limits.
PreviewScene loadPreview(const WorksheetContext& context, const QString& fileName);

} // namespace kz
