#pragma once
// What the benchmarks of the file readers share: the peak of the process's resident memory over a
// span, above what was resident when the span began (the kernel's high-water mark, VmHWM, set
// back to the current size first: "5" to /proc/self/clear_refs, Linux 4.0 and later), and the
// loop that times a load against a normal file's.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

class BenchPeakMemory {
public:
    BenchPeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        m_startKiB = Read("VmRSS:");
    }
    double GrowthMiB() const {
        const double peak = Read("VmHWM:");
        return peak > m_startKiB ? (peak - m_startKiB) / 1024.0 : 0.0;
    }

private:
    static double Read(const char* field) {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(field, 0) == 0) return std::stod(line.substr(line.find_first_of("0123456789")));
        return 0;
    }
    double m_startKiB = 0;
};

// The normal file's figures, kept for the largest file's run that follows.
struct BenchLoadFigures {
    double seconds = 0;
    double peakMiB = 0;
};

// Times the load in every iteration, after an untimed reset, and reports its time (load_ms) and
// the peak memory it added (peak_growth_mib: what the process had freed before is given back to
// the system first, so that memory a load reuses counts again); the run of the largest file (range 0 not 0) also
// reports both against the normal file's run before it (times_normal, peak_minus_normal_mib).
template <class Reset, class Load>
void RunBenchFileLoads(benchmark::State& state, BenchLoadFigures& normal, Reset reset, Load load) {
    double peak = 0;
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        reset();
        // What earlier iterations freed goes back to the system, so each one's peak is its own.
        malloc_trim(0);
        BenchPeakMemory memory;
        const auto start = std::chrono::steady_clock::now();
        load();
        elapsed += std::chrono::steady_clock::now() - start;
        peak = std::max(peak, memory.GrowthMiB());
    }
    const double seconds =
        state.iterations() ? std::chrono::duration<double>(elapsed).count() / static_cast<double>(state.iterations()) : 0;
    state.counters["load_ms"] = seconds * 1e3;
    state.counters["peak_growth_mib"] = peak;
    if (state.range(0) == 0) {
        normal = {seconds, peak};
    } else if (normal.seconds > 0) {
        state.counters["times_normal"] = seconds / normal.seconds;
        state.counters["peak_minus_normal_mib"] = peak - normal.peakMiB;
    }
}
