#pragma once
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

// What this process (every thread, an in-process peer included) used up to now: the thread
// switches it asked for (sleeps) and processor time.
struct ZRN_BenchUsage {
    double sleeps = 0;
    double cpuSeconds = 0;
    static ZRN_BenchUsage Now() {
        rusage u {};
        getrusage(RUSAGE_SELF, &u);
        timespec cpu {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        ZRN_BenchUsage r;
        r.sleeps = static_cast<double>(u.ru_nvcsw);
        r.cpuSeconds = static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
        return r;
    }
};

// Runs one side alone `count` times and reports, per exchange, the sleeps of all threads
// ("<name>_sleeps": each is a wake-up to come) and their processor time ("<name>_cpu_us").
// False when an exchange failed.
template <typename Step>
bool ZRN_BenchUsagePerStep(benchmark::State& state, const std::string& name, int64_t count, Step step) {
    const ZRN_BenchUsage before = ZRN_BenchUsage::Now();
    for (int64_t i = 0; i < count; ++i)
        if (!step()) return false;
    const ZRN_BenchUsage after = ZRN_BenchUsage::Now();
    const double n = static_cast<double>(count);
    state.counters[name + "_sleeps"] = (after.sleeps - before.sleeps) / n;
    state.counters[name + "_cpu_us"] = (after.cpuSeconds - before.cpuSeconds) / n * 1e6;
    return true;
}

// Times the subject and its reference in the same iterations, one after the other, so that both
// meet the same load of the machine. Reports the time of each per iteration ("<name>_us"), their
// ratio ("ratio": subject over reference) and the target ratio. Each step answers false when its
// exchange failed, which ends the run with an error.
// After the timed iterations each side runs alone for a quarter as many exchanges (at most 2,000,
// untimed) to say where a difference comes from: thread sleeps (wake-ups) and processor time per
// exchange (ZRN_BenchUsagePerStep).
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
    const int64_t count = std::clamp<int64_t>(static_cast<int64_t>(state.iterations()) / 4, 1, 2000);
    if (!ZRN_BenchUsagePerStep(state, subjectName, count, subject)) {
        state.SkipWithError((subjectName + " failed").c_str());
        return;
    }
    if (!ZRN_BenchUsagePerStep(state, referenceName, count, reference)) state.SkipWithError((referenceName + " failed").c_str());
}
