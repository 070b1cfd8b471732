/*
 * Sheet collects labels, markers, pictures and sentences into a Worksheet through chained setters.
 * build then derives the word list, the order list, the item count and the allowance from what was
 * set. Every label setter goes through put, which gives the label default colours, a default size
 * and a position stacked by its number. FakeHost and FakeRecorder count what a page or drill
 * reports instead of acting on it. Pages serves worksheets by name to a drill's loader and throws
 * for names it does not hold.
 */
#pragma once
// Worksheet pages built in code for the drill's tests, and fakes of what surrounds a page.

#include "drill/attempt.h"
#include "drill/cues.h"
#include "fieldfile/colour.h"
#include "fieldfile/text.h"
#include "worksheet/worksheet.h"

#include <QMap>
#include <algorithm>
#include <utility>
#include <vector>

namespace kz::test {

class Sheet {
public:
    explicit Sheet(QString file = QStringLiteral("ABCDE-0001test.txt")) { w.fileName = std::move(file); }

    // A blank whose text is `answer` (order code key for ordered pages).
    Sheet& blank(int i, const QString& answer, int orderKey = 1, const QString& comment = {})
    {
        WordLabel& l = put(i, answer);
        l.orderKey = orderKey;
        l.comment = comment;
        return *this;
    }
    Sheet& given(int i, const QString& text)
    {
        WordLabel& l = put(i, text);
        l.given = true;
        // Given labels are left out of both the word list and the order list in build.
        l.textColour = colour::kBlue;
        return *this;
    }
    Sheet& dummy(int i, const QString& word)
    {
        WordLabel& l = put(i, word);
        // The shown text carries a leading ＊ while the answer stays the bare word. build lists a
        // dummy's word but gives it no order entry.
        l.text = QStringLiteral("＊") + word;
        l.shown = false;
        l.dummy = true;
        return *this;
    }
    Sheet& place(int i, int left, int top, int height = 300)
    {
        w.labels[i].left = left;
        w.labels[i].top = top;
        w.labels[i].height = height;
        return *this;
    }
    Sheet& steps(int i, const QString& code) { w.labels[i].steps = code; return *this; }
    Sheet& marker(int i)
    {
        // The marker slot uses the label's own number. Calling this twice for one label counts it
        // twice in both markerCount and markerLabels.
        w.labels[i].marker = true;
        w.markers[i].used = true;
        w.markerLabels << i;
        ++w.markerCount;
        return *this;
    }
    // Marks a marker slot as used without tying any label to it.
    Sheet& dummyBox(int slot) { w.markers[slot].used = true; return *this; }
    Sheet& extraWord(const QString& word) { m_extra << word; return *this; }
    Sheet& ordered() { w.ordered = true; return *this; }
    Sheet& sentence(const QString& s) { w.sentences << s; return *this; }
    Sheet& picture(int slot, const QString& file, bool dummy = false)
    {
        Picture& p = w.pictures[slot];
        p.used = true;
        // placed starts equal to file, so a freshly built page has every picture in its own slot.
        // pictureCount follows the highest slot set, not the number of calls.
        p.file = p.placed = file;
        p.dummy = dummy;
        w.pictureCount = std::max(w.pictureCount, slot);
        return *this;
    }
    Sheet& pictureRule(PictureRule r) { w.pictureRule = r; return *this; }
    Sheet& next(const QString& file) { w.nextPage = file; return *this; }
    Sheet& items(int n) { m_items = n; return *this; }

    Worksheet build() const
    {
        Worksheet out = w;
        out.wordList = m_extra;
        out.orderList.clear();
        // Walks the labels in number order. Each used, non-given label adds its answer to the word
        // list, and each non-dummy one also adds an order entry made of its key and its label
        // number. On an ordered page, for example, label 5 with key 2 gives "  2  5".
        for (int i = 1; i <= Worksheet::kLabels; ++i) {
            const WordLabel& l = out.labels[i];
            if (!l.used || l.given)
                continue;
            out.wordList << l.answer;
            if (l.dummy)
                continue;
            out.orderList << (out.ordered ? text::rightAligned(l.orderKey, 3) : QStringLiteral("     1"))
                                 + text::rightAligned(i, 3);
        }
        // Both lists are sorted, so order entries sort first by key and then by label number.
        std::sort(out.wordList.begin(), out.wordList.end());
        std::sort(out.orderList.begin(), out.orderList.end());
        // Unless items() set a count, the item count is words plus sentences plus markers.
        // practicePage in the practice tests comes to 3 + 1 + 1 = 5.
        out.itemCount = m_items >= 0 ? m_items
                                     : int(out.wordList.size() + out.sentences.size()) + out.markerCount;
        out.allowance = allowanceFor(out.itemCount);
        return out;
    }

private:
    WordLabel& put(int i, const QString& text)
    {
        // Starts from whatever is already stored at i, so flags set earlier, such as given, dummy
        // or marker, stay. Text, answer, visibility, colours and geometry are reset.
        WordLabel& l = w.labels[i];
        l.used = true;
        l.number = i;
        l.text = l.answer = text;
        l.shown = true;
        l.textColour = 0;
        l.backColour = colour::kWhite;
        l.width = 1000;
        l.height = 300;
        l.left = 1000;
        // Labels are 400 apart and 300 high, so they never overlap: label 1 sits at 1400 and label
        // 2 at 1800.
        l.top = 1000 + 400 * i;
        return l;
    }

    Worksheet w;
    QStringList m_extra;
    int m_items = -1;
};

// A page host that remembers what the page reported.
struct FakeHost : PageHost {
    std::vector<Cue> cues;
    int wrong = 0, finished = 0, comments = 0;
    void playCue(Cue c) override { cues.push_back(c); }
    void wrongAnswer() override { ++wrong; }
    void lastStageFinished() override { ++finished; }
    void commentShown() override { ++comments; }
};

struct FakeRecorder : AttemptRecorder {
    std::vector<std::pair<int, int>> records;
    void record(int level, int resultTime) override { records.emplace_back(level, resultTime); }
};

// Pages by file name, as the drill's loader sees them.
struct Pages {
    QMap<QString, Worksheet> files;
    // loads counts every call, including calls that throw.
    int loads = 0;
    PageLoader loader()
    {
        // The lambda captures this, so the Pages object must outlive the loader it hands out.
        return [this](const QString& name) {
            ++loads;
            if (!files.contains(name))
                throw DataError(name, QString(), QStringLiteral("ファイルが見つかりません"));
            return files.value(name);
        };
    }
};

// Seconds since midnight; for example, hms(9, 0, 1) is 32401.
constexpr double hms(int h, int m, int s) { return h * 3600.0 + m * 60.0 + s; }

// Index of a word in a page's word list (-1 when absent).
inline int wordIndex(const QStringList& list, const QString& word) { return int(list.indexOf(word)); }

} // namespace kz::test
