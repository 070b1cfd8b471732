// The results data screen on a results file of 1,000,000 records, offscreen: opening it (the
// file read, the list's index built and the first rows painted) for the first time, again, and
// again after another PC appended a record, against the floor of the same index built from a
// buffer kept from one run to the next; scrolling a page; a deletion (a complete new file of
// 44 MB written, flushed and put in place) for the figure a teacher waits for. Prints the
// ratios after the runs, and the memory the open screen holds (resident, in MB) after its first
// opening and after reopenings.
#include "millionrecords.h"
#include "ratios.h"

#include "platform/clock.h"
#include "platform/cueplayer.h"
#include "platform/filelock.h"
#include "platform/soundoutput.h"
#include "results/datalist.h"
#include "results/recordedit.h"
#include "screens/kit/session.h"
#include "screens/results/FrmData.h"
#include "screens/results/FrmData_list.h"

#include <QApplication>
#include <QFileInfo>
#include <QListView>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <QFile>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

namespace {

using namespace kz;

struct DataScreen {
    FixedClock clock{bench::kNow};
    SeededRandom random{1};
    SilentSoundOutput output;
    CuePlayer cues{SoundCueList(), output, random};
    Session session{clock, random, cues};
    std::unique_ptr<FrmData> screen;

    DataScreen()
    {
        const bench::Fixture& f = bench::millionRecords();
        session.config.paths.programData = QFileInfo(f.path).absolutePath() + u'/';
        session.config.common.orgCode = QStringLiteral("12345");
        for (int s = 1; s <= 5000 && session.roster.listed.size() < bench::kStudents; s += 2) {
            RosterEntry e;
            e.studentNumber = s;
            e.studentName = QStringLiteral("生徒%1").arg(s).leftJustified(20);
            session.roster.listed.append(e);
            session.roster.names[s] = e.studentName;
            session.roster.gradeLabels[s] = QStringLiteral("中１");
        }
        session.visit.open(1, QStringLiteral("社会"), f.table);
        screen = std::make_unique<FrmData>(session);
        screen->resize(1024, 768);
        screen->show();
    }
};

DataScreen& dataScreen()
{
    static DataScreen s;
    return s;
}

// The process's resident memory in MB, once the allocator has given back what is free.
double residentMB()
{
    ::malloc_trim(0);
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1e6;
}

double firstOpeningMB = 0;
double reopenedMB = 0;

void BM_ReadingTheFileAlone(benchmark::State& state)
{
    PosixRecordStore store;
    const ResultsFile file(store, bench::millionRecords().path);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.readWindow(0).bytes.size());
}
BENCHMARK(BM_ReadingTheFileAlone)->Unit(benchmark::kMillisecond);

void BM_ListIndexBuilt(benchmark::State& state)
{
    PosixRecordStore store;
    const ResultsFile file(store, bench::millionRecords().path);
    for (auto _ : state) {
        DataList list;
        list.load(file.readWindow(0));
        benchmark::DoNotOptimize(list.rowCount());
    }
}
BENCHMARK(BM_ListIndexBuilt)->Unit(benchmark::kMillisecond);

// The floor: the file's bytes read into a buffer kept from one run to the next and the rows
// that are listed found in it.
void BM_IndexFromAKeptBuffer(benchmark::State& state)
{
    const QByteArray name = QFile::encodeName(bench::millionRecords().path);
    QByteArray buffer;
    std::vector<qint32> rows;
    for (auto _ : state) {
        const qint64 length = bench::readWholeRecords(name, buffer);
        rows.clear();
        for (qint64 i = 0; i < length / 44; ++i) {
            qint16 level;
            std::memcpy(&level, buffer.constData() + i * 44 + 18, 2);
            if (level != 0)
                rows.push_back(qint32(i));
        }
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_IndexFromAKeptBuffer)->Unit(benchmark::kMillisecond);

// The screen made and opened for the first time, its first rows painted.
void BM_ScreenOpenedFirst(benchmark::State& state)
{
    DataScreen& s = dataScreen();
    double held = 0;
    for (auto _ : state) {
        const double before = residentMB();
        FrmData screen(s.session);
        screen.resize(1024, 768);
        screen.show();
        screen.activate();
        QCoreApplication::processEvents();
        auto* list = screen.findChild<QListView*>(QStringLiteral("recordList"));
        benchmark::DoNotOptimize(list->viewport()->grab().width());
        held = residentMB() - before;
    }
    state.counters["heldMB"] = held;
}
BENCHMARK(BM_ScreenOpenedFirst)->Unit(benchmark::kMillisecond);

// Opened again after another PC appended a record (not timed), on a screen made for it: what
// it holds after its first opening and after the reopenings.
void BM_ScreenOpenedAfterAnotherPCAppended(benchmark::State& state)
{
    DataScreen& s = dataScreen();
    PosixRecordStore otherStore;
    const ResultsFile otherPC(otherStore, bench::millionRecords().path);
    // The other PC has written once before the figures, so that what it keeps is not counted.
    otherPC.appendRecord(7, 3, 95, bench::kNow, QStringLiteral("12345"));
    s.screen.reset();
    const double before = residentMB();
    s.screen = std::make_unique<FrmData>(s.session);
    s.screen->resize(1024, 768);
    s.screen->show();
    auto* list = s.screen->findChild<QListView*>(QStringLiteral("recordList"));
    s.screen->activate();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(list->viewport()->grab().width());
    firstOpeningMB = residentMB() - before;
    for (auto _ : state) {
        state.PauseTiming();
        otherPC.appendRecord(7, 3, 95, bench::kNow, QStringLiteral("12345"));
        state.ResumeTiming();
        s.screen->activate();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(list->viewport()->grab().width());
    }
    reopenedMB = residentMB() - before;
    state.counters["firstMB"] = firstOpeningMB;
    state.counters["reopenedMB"] = reopenedMB;
}
BENCHMARK(BM_ScreenOpenedAfterAnotherPCAppended)->Unit(benchmark::kMillisecond)->Iterations(20);

// What the teacher waits for: the screen activated again and its first rows painted.
void BM_ScreenOpened(benchmark::State& state)
{
    DataScreen& s = dataScreen();
    auto* list = s.screen->findChild<QListView*>(QStringLiteral("recordList"));
    for (auto _ : state) {
        s.screen->activate();
        QCoreApplication::processEvents(); // the view lays its rows out on the event loop
        benchmark::DoNotOptimize(list->viewport()->grab().width());
    }
    state.counters["rows"] = double(s.screen->model().rowCount());
}
BENCHMARK(BM_ScreenOpened)->Unit(benchmark::kMillisecond);

// One page down and the rows painted, anywhere in the list.
void BM_PageScrolled(benchmark::State& state)
{
    DataScreen& s = dataScreen();
    auto* list = s.screen->findChild<QListView*>(QStringLiteral("recordList"));
    if (s.screen->model().rowCount() == 0)
        s.screen->activate();
    QCoreApplication::processEvents();
    QScrollBar* bar = list->verticalScrollBar();
    int at = bar->maximum() / 2;
    for (auto _ : state) {
        at = (at + bar->pageStep()) % std::max(1, bar->maximum());
        bar->setValue(at);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(list->viewport()->grab().width());
    }
}
BENCHMARK(BM_PageScrolled)->Unit(benchmark::kMillisecond);

// One record of a million deleted through the safe path (the file shrinks by one per run).
void BM_OneRecordDeleted(benchmark::State& state)
{
    const bench::Fixture& f = bench::millionRecords();
    PosixRecordStore store;
    RecordEditor editor(store, f.path);
    const ResultsFile file(store, f.path);
    for (auto _ : state) {
        state.PauseTiming();
        const RecordStore::Window w = file.readWindow(0);
        const ResultRecord opened = ResultRecord::decode(w.bytes.constData() + 500000 * ResultRecord::kSize);
        state.ResumeTiming();
        editor.remove(500001, opened, {QStringLiteral("bench"), bench::kNow});
    }
}
BENCHMARK(BM_OneRecordDeleted)->Unit(benchmark::kMillisecond)->Iterations(5);


} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"BM_ScreenOpenedFirst", "BM_ScreenOpened", "BM_ScreenOpenedAfterAnotherPCAppended/iterations:20"})
        reporter.ratio("opening", name, "BM_IndexFromAKeptBuffer");
    if (firstOpeningMB > 0)
        std::printf("memory: the screen holds %.1f MB after its first opening, %.1f MB after reopenings\n",
                    firstOpeningMB, reopenedMB);
    dataScreen().screen.reset();
    return 0;
}
