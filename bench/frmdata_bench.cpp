// The results data screen on a results file of 1,000,000 records, offscreen: opening it (the
// file read, the list's index built and the first rows painted) for the first time, again, and
// again after another PC appended a record, against the floor of the same index built from a
// buffer kept from one run to the next; scrolling a page; a change and a deletion of the record
// in the middle on the screen (and the deletion by RecordEditor alone), against the floor of a
// rewrite: the file read, a complete new file written, flushed and renamed over it. Prints the
// ratios after the runs, of real time and of the process's CPU time for the corrections, and the
// memory the open screen holds (resident, in MB) after its first opening and after reopenings.
#include "millionrecords.h"
#include "ratios.h"

#include "platform/clock.h"
#include "platform/cueplayer.h"
#include "platform/filelock.h"
#include "platform/soundoutput.h"
#include "results/datalist.h"
#include "results/recordedit.h"
#include "screens/kit/messages.h"
#include "screens/kit/session.h"
#include "screens/results/FrmData.h"
#include "screens/results/FrmData_list.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <QFile>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
BENCHMARK(BM_OneRecordDeleted)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();

// A copy of the results file beside it for the floor of a correction.
const QByteArray& floorFile()
{
    static const QByteArray name = [] {
        const QString path = bench::millionRecords().path;
        const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/floor.dat");
        if (!QFile::copy(path, copy))
            std::abort();
        return QFile::encodeName(copy);
    }();
    return name;
}

// The floor of a correction: the file read, a complete new file without its record 500001
// written beside it, flushed and renamed over it (the file shrinks by one per run).
void BM_RewriteFloor(benchmark::State& state)
{
    const QByteArray name = floorFile();
    const QByteArray fresh = name + ".new";
    QByteArray buffer;
    for (auto _ : state) {
        const qint64 length = bench::readWholeRecords(name, buffer);
        const qint64 at = 500000 * ResultRecord::kSize;
        const int fd = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
        if (fd < 0 || ::write(fd, buffer.constData(), size_t(at)) != at
            || ::write(fd, buffer.constData() + at + ResultRecord::kSize, size_t(length - at - ResultRecord::kSize))
                != length - at - ResultRecord::kSize
            || ::fdatasync(fd) != 0 || ::close(fd) != 0 || ::rename(fresh.constData(), name.constData()) != 0)
            std::abort();
    }
}
BENCHMARK(BM_RewriteFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();

// The screen opened once, its list view and time box.
struct EditedScreen {
    DataScreen& s = dataScreen();
    QListView* list = s.screen->findChild<QListView*>(QStringLiteral("recordList"));
    QLineEdit* time = s.screen->findChild<QLineEdit*>(QStringLiteral("timeBox"));
    EditedScreen()
    {
        if (s.screen->model().rowCount() == 0)
            s.screen->activate();
        QCoreApplication::processEvents();
    }
    // The record in the middle of the list opened (not timed).
    void openMiddle()
    {
        s.screen->openRow(s.screen->model().rowCount() / 2);
        QCoreApplication::processEvents();
    }
    void painted() { benchmark::DoNotOptimize(list->viewport()->grab().width()); }
};

// What the teacher waits for after "変更して記録": the record's time changed in the file and the
// list showing it.
void BM_RecordChangedOnTheScreen(benchmark::State& state)
{
    EditedScreen e;
    int time = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.openMiddle();
        e.time->setText(QString::number(20 + (++time % 300)));
        state.ResumeTiming();
        if (!e.s.screen->saveChange())
            std::abort();
        QCoreApplication::processEvents();
        e.painted();
    }
}
BENCHMARK(BM_RecordChangedOnTheScreen)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();

// The same after "消去" (answered OK): the record deleted and the list showing the rest.
void BM_RecordDeletedOnTheScreen(benchmark::State& state)
{
    EditedScreen e;
    MessageCapture boxes; // every confirmation answered OK
    for (auto _ : state) {
        state.PauseTiming();
        e.openMiddle();
        state.ResumeTiming();
        if (!e.s.screen->deleteRecord())
            std::abort();
        QCoreApplication::processEvents();
        e.painted();
    }
}
BENCHMARK(BM_RecordDeletedOnTheScreen)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();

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
    const std::string corrections = "/iterations:5/process_time/real_time";
    for (const char* name : {"BM_RecordChangedOnTheScreen", "BM_RecordDeletedOnTheScreen", "BM_OneRecordDeleted"})
        reporter.wallAndCpu("correction", name + corrections, "BM_RewriteFloor" + corrections);
    if (firstOpeningMB > 0)
        std::printf("memory: the screen holds %.1f MB after its first opening, %.1f MB after reopenings\n",
                    firstOpeningMB, reopenedMB);
    dataScreen().screen.reset();
    return 0;
}
