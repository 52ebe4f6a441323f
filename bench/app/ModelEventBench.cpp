// A camera report from a Worker thread to a sink on the UI thread, against a bare queued call of
// Qt's own, measured in the same run: each iteration is one report and the UI thread's wait for
// it (target: within twice the bare call).
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelEventCameraCallback.h"
#include "app/QuorrelModelAttachment.h"
#include "core/UIThread.h"
#include "platform/ui/UIDispatcherQt.h"

namespace {

// The application object is made on the first call and never deleted, so both benchmarks and all
// their repetitions share it. QCoreApplication keeps references to argc and argv, which is why
// they are static.
QCoreApplication* App() {
    static int argc = 1;
    static char name[] = "app_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// A thread that runs one job each time it is asked.
class Poster {
public:
    explicit Poster(std::function<void()> job) : m_job(std::move(job)), m_thread([this] { Loop(); }) {}
    // Quit wins over requests still waiting: Loop checks it first and drops them. The join ensures
    // the job no longer uses what it captured by reference.
    ~Poster() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_cv.notify_one();
        m_thread.join();
    }
    void Fire() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_requests;
        }
        m_cv.notify_one();
    }

private:
    void Loop() {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Requests are counted, so two calls of Fire before the thread wakes still run the job
            // twice, and one made before the wait begins is not lost.
            m_cv.wait(lock, [this] { return m_quit || m_requests > 0; });
            if (m_quit) return;
            --m_requests;
            // The job runs unlocked, so Fire never waits for it.
            lock.unlock();
            m_job();
        }
    }
    std::function<void()> m_job;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_requests = 0;
    bool m_quit = false;
    // Declared last, so the mutex, the condition variable and the counters exist before Loop
    // starts using them.
    std::thread m_thread;
};

struct CountingSink : ZRN_QuorrelModelAttachment {
    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent&) override {
        received.fetch_add(1, std::memory_order_release);
        return 0;
    }
    std::atomic<int> received{0};
};

// With a starting count of 0, the first iteration waits for 1, the second for 2. processEvents
// returns at once when the queue is empty, so the wait spins without sleeping; a report that never
// arrives would hang it.
template <class Received>
void RunRoundTrips(benchmark::State& state, Poster& poster, Received received) {
    int expected = received();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        poster.Fire();
        ++expected;
        while (received() < expected) QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_CameraReportToUISink(benchmark::State& state) {
    App();
    ZRN_UIDispatcherQt dispatcher;
    ZRN_UIThread::GetInstance()->Create(&dispatcher);
    ZRN_ModelEventCameraCallback adapter;
    CountingSink sink;
    adapter.GetEventSource()->Add(&sink);
    {
        Poster poster([&adapter] { adapter.OnSettingChanged(nullptr, 1); });
        RunRoundTrips(state, poster, [&sink] { return sink.received.load(std::memory_order_acquire); });
    }
    // The inner scope has already joined the posting thread, so no report can be under way here.
    ZRN_UIThread::GetInstance()->Destroy();
}

void BM_BareQueuedInvoke(benchmark::State& state) {
    App();
    QObject target;
    std::atomic<int> received{0};
    {
        // The target lives in the UI thread, so the queued call runs inside processEvents there.
        Poster poster([&target, &received] {
            QMetaObject::invokeMethod(&target, [&received] { received.fetch_add(1, std::memory_order_release); },
                                      Qt::QueuedConnection);
        });
        RunRoundTrips(state, poster, [&received] { return received.load(std::memory_order_acquire); });
    }
}

}  // namespace

BENCHMARK(BM_CameraReportToUISink)->UseManualTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareQueuedInvoke)->UseManualTime()->Repetitions(9)->ReportAggregatesOnly(true);
