/*
 * Runs posted tasks one at a time on a single thread that the first post creates. Posting counts a
 * task and queues it under g_workerLock; Run pops it, runs it, releases it and only then takes it
 * off the count. The state queries take no lock and read g_running, a copy of the g_worker
 * pointer. Shutdown sets the stop flag, queues an empty task to wake the thread, waits for its
 * exit and deletes the worker.
 */
#include "core/WorkerThread.h"
#include <memory>
#include <new>
#include "core/LogSite.h"
#include "core/Random.h"
#include "core/TaskNull.h"
#include "core/TaskSignal.h"

ZRN_SOURCE_FILE();

namespace {
// Post holds this lock while GetInstance takes it again, so it must allow re-entry by the same
// thread.
ZRN_CriticalSection g_workerLock;
ZRN_WorkerThread* g_worker = nullptr;
std::atomic<ZRN_WorkerThread*> g_running{nullptr};
}  // namespace

ZRN_WorkerThread::ZRN_WorkerThread() : ZRN_Thread(L"Worker") {}

ZRN_WorkerThread::~ZRN_WorkerThread() {
    // The flag comes before the empty task: the thread that wakes for the task then finds the flag
    // set.
    RequestStop();
    m_pending.fetch_add(1);
    m_queue.Push(new ZRN_TaskNull);
    WaitForExit(30000);
    ZRN_Task* task = nullptr;
    // Tasks still queued after the stop are released without being run.
    while (m_queue.WaitPop(0, task) == ZRN_STATUS_OK) {
        if (task) task->Release();
    }
}

ZRN_WorkerThread* ZRN_WorkerThread::GetInstance() {
    ZRN_Lock lock(g_workerLock);
    if (!g_worker) {
        g_worker = new ZRN_WorkerThread;
        // Set before the thread starts, so that IsWorkerThread already works for the first task.
        g_running.store(g_worker);
        if (g_worker->Start() != ZRN_STATUS_OK) {
            // Without its thread the queue still accepts tasks; they are released at shutdown.
            ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        }
    }
    return g_worker;
}

ZRN_Status ZRN_WorkerThread::Post(ZRN_Task* task) {
    // Held until the push is done, so that Shutdown cannot delete the worker in between.
    ZRN_Lock lock(g_workerLock);
    ZRN_WorkerThread* worker = GetInstance();
    // Counted before the push; otherwise the thread could finish the task first and take the
    // unsigned count below 0.
    worker->m_pending.fetch_add(1);
    worker->m_queue.Push(task);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_WorkerThread::PostFront(ZRN_Task* task) {
    ZRN_Lock lock(g_workerLock);
    ZRN_WorkerThread* worker = GetInstance();
    worker->m_pending.fetch_add(1);
    worker->m_queue.PushFront(task);
    return ZRN_STATUS_OK;
}

bool ZRN_WorkerThread::IsWorkerThread() {
    ZRN_WorkerThread* w = g_running.load();
    return w && w->IsCurrentThread();
}

bool ZRN_WorkerThread::IsStarted() { return g_running.load() != nullptr; }

bool ZRN_WorkerThread::IsIdle() {
    ZRN_WorkerThread* w = g_running.load();
    return !w || w->m_pending.load() == 0;
}

ZRN_Status ZRN_WorkerThread::WaitForPosted(uint32_t milliseconds) {
    if (!IsStarted() || IsWorkerThread()) return ZRN_STATUS_OK;
    // Shared, so that the condition can outlive this call when the wait times out with the signal
    // task still queued.
    auto done = std::make_shared<ZRN_Condition>();
    ZRN_Task* signal = new (std::nothrow) ZRN_TaskSignal(done);
    if (!signal) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Status st = Post(signal);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = done->Wait(milliseconds);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_WorkerThread::Run() {
    SignalStarted();
    SeedRandom();
    ZRN_Status st = ZRN_STATUS_OK;
    while (!IsStopRequested()) {
        ZRN_Task* task = nullptr;
        // The time limit lets the loop look at the stop flag even when nothing is posted.
        st = m_queue.WaitPop(4000, task);
        if (st == ZRN_STATUS_OK && task) {
            task->Run();
            task->Release();
        }
        // A timed-out wait popped nothing, so only a successful pop lowers the count.
        if (st == ZRN_STATUS_OK) m_pending.fetch_sub(1);
    }
    return st == ZRN_STATUS_TIME_OUT ? ZRN_STATUS_OK : st;
}

ZRN_Status ZRN_WorkerThread::Shutdown() {
    ZRN_WorkerThread* worker;
    {
        // Held only to read the pointer: a task that posts would otherwise block on the lock while
        // this call waits for the thread.
        ZRN_Lock lock(g_workerLock);
        worker = g_worker;
    }
    if (!worker) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    worker->RequestStop();
    worker->m_pending.fetch_add(1);
    worker->m_queue.Push(new ZRN_TaskNull);
    ZRN_Status st = worker->WaitForExit(30000);
    // After a timeout the worker is kept, because its thread may still be using it.
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_Lock lock(g_workerLock);
    if (g_worker == worker) {
        g_worker = nullptr;
        g_running.store(nullptr);
        delete worker;
    }
    return ZRN_STATUS_OK;
}
