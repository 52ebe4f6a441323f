#pragma once
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

// Times the subject and its reference in the same iterations, one after the other, so that both
// meet the same load of the machine. Reports the time of each per iteration ("<name>_us"), their
// ratio ("ratio": subject over reference) and the target ratio. Each step answers false when its
// exchange failed, which ends the run with an error.
template <typename Subject, typename Reference>
void ZRN_BenchRatio(benchmark::State& state, const std::string& subjectName, const std::string& referenceName,
                    double target, Subject subject, Reference reference) {
    using Clock = std::chrono::steady_clock;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!subject()) {
            state.SkipWithError((subjectName + " failed").c_str());
            return;
        }
        const auto t1 = Clock::now();
        if (!reference()) {
            state.SkipWithError((referenceName + " failed").c_str());
            return;
        }
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = state.iterations() ? static_cast<double>(state.iterations()) : 1.0;
    state.counters[subjectName + "_us"] = ours / n * 1e6;
    state.counters[referenceName + "_us"] = theirs / n * 1e6;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["target"] = target;
}
