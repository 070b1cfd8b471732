#pragma once
// The figures of the results graph: for one student and level, every attempt as a dot on a time
// chart, the personal bests, and a summary setting the student's figures beside the school's.
// Positions are fractions, so the screen and the printer draw the same picture.

#include "results/ranking.h"
#include "results/resultsfile.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

namespace kz {

// Attempts of this time or more (failed or abandoned) are left out of counts, averages, bests
// and the chart.
constexpr int kGraphTimeLimit = 1800;
constexpr int kGraphMaxScale = 1000;

// Where each drawn level's band goes: graphs are a third of the height; three fit on a page
// (or on the screen) and the fourth starts a new one.
struct GraphBand {
    int level = 0;
    int page = 0;      // 0 for the first page or screen
    double top = 0;    // the band's top as a fraction of the target's height
};
// `selected` are the selected rows of the level list, top to bottom (level numbers); drawing
// stops at the first one above `levelCount`.
std::vector<GraphBand> graphBands(const std::vector<int>& selected, int levelCount);

struct GraphAttempt {
    int time = 0;
    double date = 0; // the record's date (day count)
};

// One dot: x in units of half the target's width, y as a fraction of the band height from the
// band's top. A time above the scale is drawn at the top of the axis (`clipped`).
struct GraphDot {
    int time = 0;
    double date = 0;
    double x = 0;
    double y = 0;
    bool personalBest = false; // red; otherwise blue
    bool clipped = false;
};

struct PersonalBestMark {
    int time = 0;
    double date = 0;
    QString label; // "85秒 12/08"
};

struct GraphFigures {
    int student = 0;
    int level = 0;
    QString nameLine;  // the chosen student's trimmed name (first band of a page)
    QString title;     // the catalogue title, " ", the level's caption

    std::vector<GraphAttempt> attempts; // the student's attempts at the level, in file order
    int countedAttempts = 0;            // n: attempts below 1800 (dots, averages, bests)
    int attemptCount = 0;               // the summary's "回数": the per-student screen's count
                                        // of the student's finished attempts at the level
    int slowest = 0;                    // tmax
    int timeScale = 10;                 // T

    int ownBest = 0;            // 0 with no counted attempt
    double ownAverage = 0;      // over counted attempts; 0 with none
    int schoolCount = 0;
    int schoolBest = 0;
    double schoolAverage = 0;

    int timeRank = 0;           // 0 when the student has no best time or is not listed
    int pointsRank = 0;
    qint64 points = 0;          // the student's all-time points at the level
    double schoolAveragePoints = 0; // over the filtered rows with points above 0

    std::vector<GraphDot> dots;
    std::vector<PersonalBestMark> bests;
    QStringList summary;        // the summary lines, top to bottom
};

// Where the parts of one band are drawn: x in units of half the target's width (W2), y as a
// fraction of the band height C from the band's top.
namespace graphlayout {
constexpr double kNameX = 0.01, kNameY = 0.02;       // the student's name, first band of a page
constexpr double kFrameTopY = 0.0, kFrameBottomY = 0.09; // two lines across the whole width
constexpr double kTitleX = 0.7, kTitleY = 0.01;
constexpr double kAxisLeftX = 0.2, kAxisRightX = 0.9;
constexpr double kAxisBottomY = 0.8, kAxisTopY = 0.1;
// The summary starts below the title's frame: higher up, its first line would cross the frame's
// lower line and run into a long title.
constexpr double kSummaryX = 1.05, kSummaryY = 0.1;
constexpr int kScreenLineWidth = 5, kFrameLineWidth = 2, kDotLineWidth = 2;
constexpr int kOpeningTextSize = 6; // the base text size after "グラフ"
// Text sizes as multiples of the base size.
constexpr double kNameSize = 3, kSummarySize = 1.5;
constexpr double kTitleSizeScreen = 2, kTitleSizePrinter = 3;
constexpr int kRedDot = 255;          // colour numbers: blue × 65536 + green × 256 + red
constexpr int kBlueDot = 16711680;
} // namespace graphlayout

// Line steps of the summary as fractions of the band height.
constexpr double kSummaryStepScreen = 0.08;
constexpr double kSummaryStepPrinter = 0.06;

struct GraphInputs {
    const ResultTables& tables;
    const Roster& roster;
    const LevelTable& levels;
    QString catalogueTitle;
    QString gradeFilter = allGradesItem();
};

// The figures of `student` at `level` from `records` (the last 20000 of the file are used).
GraphFigures graphFigures(const std::vector<NumberedRecord>& records, const GraphInputs& in,
                          int student, int level, const QDateTime& now);

// The time scale for the slowest counted attempt: the next multiple of 10 above it, at most 1000.
int graphTimeScale(int slowest);

// The rows of the other-students list ("小３ /  name/12", grade labels and names padded so that
// the numbers stand in one column in a fixed-pitch font) and the student a row names (the number
// after the last "/"); the level list's rows (levelListRow of 1 … levelCount).
QStringList otherStudentRows(const Roster& roster);
int studentOfRow(const QString& row);
QStringList graphLevelRows(const LevelTable& levels);
// A level as the level lists (the graph's, the level settings editor's) show it: its number
// right-aligned in two characters, a blank and its name (" 3 地図").
QString levelListRow(int level, const QString& name);

} // namespace kz
