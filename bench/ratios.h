#pragma once
// A console reporter that keeps each benchmark's real time per iteration, to print after the
// runs how many times a floor measured in the same run each one took.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;    // nanoseconds of real time
    std::map<std::string, double> cpuPerIteration; // nanoseconds of CPU time

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                perIteration[r.benchmark_name()] = r.real_accumulated_time * 1e9 / double(r.iterations);
                cpuPerIteration[r.benchmark_name()] = r.cpu_accumulated_time * 1e9 / double(r.iterations);
            }
        ConsoleReporter::ReportRuns(runs);
    }

    // "what: name wall X ms = R x floor Y ms, CPU X ms = R x floor Y ms", when both ran.
    void wallAndCpu(const char* what, const std::string& name, const std::string& floor) const
    {
        const auto a = perIteration.find(name);
        const auto b = perIteration.find(floor);
        if (a == perIteration.end() || b == perIteration.end() || b->second <= 0)
            return;
        const double cpuA = cpuPerIteration.at(name);
        const double cpuB = cpuPerIteration.at(floor);
        std::printf("%s: %s wall %.2f ms = %.2f x %s %.2f ms, CPU %.2f ms = %.2f x %.2f ms\n", what, name.c_str(),
                    a->second / 1e6, a->second / b->second, floor.c_str(), b->second / 1e6, cpuA / 1e6,
                    cpuB > 0 ? cpuA / cpuB : 0.0, cpuB / 1e6);
    }

    // "what: name X ms = R x floor Y ms", when both ran.
    void ratio(const char* what, const std::string& name, const std::string& floor) const
    {
        const auto a = perIteration.find(name);
        const auto b = perIteration.find(floor);
        if (a == perIteration.end() || b == perIteration.end() || b->second <= 0)
            return;
        std::printf("%s: %s %.2f ms = %.2f x %s %.2f ms\n", what, name.c_str(), a->second / 1e6,
                    a->second / b->second, floor.c_str(), b->second / 1e6);
    }
};

} // namespace bench
