// Costs of the framework runtime: log calls and the hand-over of a task to the Worker.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <vector>
#include "core/Clock.h"
#include "core/Log.h"
#include "core/LogSite.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"

ZRN_SOURCE_FILE();

namespace {

struct ScopedLog {
    explicit ScopedLog(uint32_t flags) {
        log.SetFlags(flags, false);
        ZRN_Log::SetInstance(&log);
    }
    ~ScopedLog() { ZRN_Log::SetInstance(nullptr); }
    ZRN_Log log;
};

// A disabled category with nothing that would see the entry (no memory queue, no observer).
void BM_LogDisabledCategory(benchmark::State& state) {
    ScopedLog scoped(0);
    scoped.log.SetCategoryEnabled(ZRN_LOG_MSGSEQ, false, false);
    int i = 0;
    for (auto _ : state) ZRN_LOG(ZRN_LOG_MSGSEQ, L"step %d of %s", ++i, L"sequence");
}
BENCHMARK(BM_LogDisabledCategory);

// A disabled category while the memory queue is on: the entry is still made and kept.
void BM_LogDisabledCategoryWithQueue(benchmark::State& state) {
    ScopedLog scoped(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES);
    scoped.log.SetCategoryEnabled(ZRN_LOG_MSGSEQ, false, false);
    int i = 0;
    for (auto _ : state) ZRN_LOG(ZRN_LOG_MSGSEQ, L"step %d of %s", ++i, L"sequence");
}
BENCHMARK(BM_LogDisabledCategoryWithQueue);

// An enabled category into the memory queue (full at 2048 entries, so each call also trims one).
void BM_LogIntoMemoryQueue(benchmark::State& state) {
    ScopedLog scoped(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES);
    int i = 0;
    for (auto _ : state) ZRN_LOG(ZRN_LOG_INFO, L"Camera %d answered %s", ++i, L"ZRN_STATUS_OK");
}
BENCHMARK(BM_LogIntoMemoryQueue);

struct StampTask : ZRN_Task {
    ZRN_Status Run() override {
        ranAt = PerformanceCounterMicroseconds();
        done->Release(1);
        return ZRN_STATUS_OK;
    }
    void Release() override {}
    uint64_t ranAt = 0;
    ZRN_Semaphore* done = nullptr;
};

// Time from ZRN_WorkerThread::Post to the task running on the Worker.
void BM_WorkerPostToRun(benchmark::State& state) {
    ZRN_Semaphore done(0, 1);
    StampTask task;
    task.done = &done;
    ZRN_WorkerThread::GetInstance();
    std::vector<double> latencies;
    for (auto _ : state) {
        uint64_t posted = PerformanceCounterMicroseconds();
        ZRN_WorkerThread::Post(&task);
        done.Wait(ZRN_INFINITE);
        latencies.push_back(static_cast<double>(task.ranAt - posted));
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["median_us"] = latencies[latencies.size() / 2];
        state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    }
    ZRN_WorkerThread::Shutdown();
}
BENCHMARK(BM_WorkerPostToRun)->Iterations(20000)->UseRealTime();

}  // namespace
