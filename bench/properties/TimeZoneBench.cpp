// UTC to local time of 1,000,000 instants of one zone (America/New_York, built from the tz
// database with its per-year rules) against glibc's localtime_r under TZ of the same zone. The
// ratio benchmark times both in the same iterations; the target is a ratio within 2.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <chrono>
#include <vector>
#include "core/Timestamp.h"
#include "platform/os/TimeZoneDatabase.h"
#include "platform/os/TimeZoneNames.h"
#include "platform/os/TzifFile.h"
#include "properties/TimeZoneTable.h"

namespace {

constexpr const char* kZone = "America/New_York";
constexpr size_t kInstants = 1000000;

struct Data {
    ZRN_TimeZone zone;
    std::vector<time_t> times;
    std::vector<ZRN_Timestamp> stamps;
    bool ok = false;

    Data() {
        ZRN_TzifFile file;
        ZRN_TimeZoneNames names;
        ok = ZRN_TimeZoneDatabase().LoadZone(kZone, file) == ZRN_STATUS_OK &&
             ZRN_TimeZoneTable::BuildZone(kZone, file, &names, zone) == ZRN_STATUS_OK;
        // Instants 3607 seconds apart from 2000 on: every hour of the day, every season, 2000 to 2114.
        times.reserve(kInstants);
        stamps.reserve(kInstants);
        for (size_t i = 0; i < kInstants; ++i) {
            const time_t t = 946684800 + static_cast<time_t>(i) * 3607;
            times.push_back(t);
            struct tm tm;
            gmtime_r(&t, &tm);
            ZRN_Timestamp ts;
            ts.FromSystemTime(tm, 0);
            stamps.push_back(ts);
        }
        setenv("TZ", kZone, 1);
        tzset();
    }
};

Data& Instants() {
    static Data data;
    return data;
}

int64_t RunOurs(const Data& d) {
    int64_t sum = 0;
    for (const ZRN_Timestamp& utc : d.stamps) {
        ZRN_Timestamp t = utc;
        d.zone.UtcToLocal(t, true);
        sum += t.m_hour;
    }
    return sum;
}

int64_t RunGlibc(const Data& d) {
    int64_t sum = 0;
    for (time_t t : d.times) {
        struct tm tm;
        localtime_r(&t, &tm);
        sum += tm.tm_hour;
    }
    return sum;
}

void BM_UtcToLocal(benchmark::State& state) {
    Data& d = Instants();
    if (!d.ok) state.SkipWithError("zone not built");
    for (auto _ : state) benchmark::DoNotOptimize(RunOurs(d));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kInstants));
}

void BM_LocaltimeR(benchmark::State& state) {
    Data& d = Instants();
    for (auto _ : state) benchmark::DoNotOptimize(RunGlibc(d));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kInstants));
}

// Both in each iteration; "ratio" is our time over glibc's.
void BM_UtcToLocalRatio(benchmark::State& state) {
    Data& d = Instants();
    if (!d.ok) state.SkipWithError("zone not built");
    double ours = 0, glibc = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RunOurs(d));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RunGlibc(d));
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        glibc += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations()) * kInstants;
    state.counters["ours_ns"] = ours / n * 1e9;
    state.counters["glibc_ns"] = glibc / n * 1e9;
    state.counters["ratio"] = glibc > 0 ? ours / glibc : 0;
}

}  // namespace

BENCHMARK(BM_UtcToLocal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocaltimeR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UtcToLocalRatio)->Unit(benchmark::kMillisecond)->Iterations(5);
