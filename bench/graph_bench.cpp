// The results graph on a results file of 1,000,000 records, offscreen: from "グラフ" until the
// first three bands are painted on the panel (the target is under 200 ms), and its two parts,
// working out the figures and drawing the bands.
#include "bigschool.h"
#include "millionrecords.h"

#include "paint/graphband.h"
#include "platform/clock.h"
#include "platform/cueplayer.h"
#include "platform/soundoutput.h"
#include "results/views.h"
#include "screens/kit/session.h"
#include "screens/results/graphpanel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace kz;

// A teacher's session on the file, counted as the per-student screen counts it when it opens.
struct School {
    ::bench::Fixture& file = ::bench::millionRecords();
    FixedClock clock{::bench::kNow};
    SeededRandom random{1};
    SilentSoundOutput output;
    CuePlayer cues{SoundCueList(), output, random};
    Session session{clock, random, cues};

    School()
    {
        session.config.paths.programData = file.dir.path() + u'/';
        session.catalogue.title = QStringLiteral("関連図ドリル");
        session.roster = kz::bench::bigSchoolRoster();
        session.visit.open(1, session.catalogue.title, file.table);
        session.visit.confirmStudent({7, session.roster.names[7], session.roster.gradeLabels[7]}, 0, true);
        countAttempts(session.tables, session.resultsFile(), session.visit.levels(), ::bench::kNow);
    }
};

School& school()
{
    static School s;
    return s;
}

void BM_GraphFirstScreenAfterGraphButton(benchmark::State& state)
{
    School& s = school();
    GraphPanel panel(s.session);
    panel.resize(1024, 768);
    panel.show();
    for (auto _ : state) {
        panel.open(false); // every grade: the browser's filter as it starts
        panel.repaint();
        benchmark::DoNotOptimize(panel.screenCount());
    }
}
BENCHMARK(BM_GraphFirstScreenAfterGraphButton)->Unit(benchmark::kMillisecond);

void BM_GraphFiguresOfThreeLevels(benchmark::State& state)
{
    School& s = school();
    const GraphInputs in{s.session.tables, s.session.roster, s.session.visit.levels(),
                         s.session.catalogue.title, QStringLiteral("全学年")};
    for (auto _ : state) {
        const std::vector<NumberedRecord> records = s.session.resultsFile().readLast(kPeriodWindow);
        const GraphStudentRun run = graphStudentRun(records, in, 7, {1, 2, 3}, ::bench::kNow);
        benchmark::DoNotOptimize(run.figures.size());
    }
}
BENCHMARK(BM_GraphFiguresOfThreeLevels)->Unit(benchmark::kMillisecond);

void BM_GraphDrawThreeBands(benchmark::State& state)
{
    School& s = school();
    const GraphInputs in{s.session.tables, s.session.roster, s.session.visit.levels(),
                         s.session.catalogue.title, QStringLiteral("全学年")};
    const GraphStudentRun run = graphStudentRun(s.session.resultsFile().readLast(kPeriodWindow), in, 7,
                                                {1, 2, 3}, ::bench::kNow);
    QImage image(1024, 768, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        drawGraphPage(p, QRectF(image.rect()), run, 0, GraphStyle());
    }
}
BENCHMARK(BM_GraphDrawThreeBands)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
