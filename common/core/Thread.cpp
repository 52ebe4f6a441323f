/*
 * Runs a given function, or the virtual Run, on a named thread and reports its life through
 * events. Start launches Procedure, which stores the outcome, sets the exited event and last marks
 * itself ended under m_endMutex. WaitForExit follows the same stages before it joins, and
 * m_joinMutex keeps two callers from joining at once. Pausing is cooperative: SetPause only raises
 * a flag, and the thread halts when its own code calls CheckPause.
 */
#include "core/Thread.h"
#include <pthread.h>
#include <chrono>
#include "core/Clock.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"

ZRN_SOURCE_FILE();

ZRN_Thread::ZRN_Thread(const wchar_t* name) : m_name(name ? name : L"") {}

ZRN_Thread::~ZRN_Thread() {
    std::lock_guard<std::mutex> join(m_joinMutex);
    if (m_handle.joinable()) {
        bool ended;
        {
            std::lock_guard<std::mutex> lock(m_endMutex);
            ended = m_ended;
        }
        // A thread that never ended cannot be joined without hanging its owner.
        if (ended && !IsCurrentThread()) m_handle.join();
        else m_handle.detach();
    }
}

ZRN_Status ZRN_Thread::Start(Function function, void* data) {
    m_function = function;
    // Without data the function receives this thread object instead of null.
    m_data = data ? data : this;
    try {
        m_handle = std::thread(&ZRN_Thread::Procedure, this);
    } catch (...) {
        return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Thread::Run() { return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED); }

void ZRN_Thread::Procedure() {
    m_threadId.store(std::this_thread::get_id());
    // Linux takes at most 15 bytes plus the terminating zero and refuses a longer name.
    std::string shortName = ZRN_WideToUtf8(m_name).substr(0, 15);
    pthread_setname_np(pthread_self(), shortName.c_str());

    ZRN_Status st = m_function ? m_function(m_data) : Run();
    // Result and exit code are stored before the exited event, so a waiter it wakes reads final
    // values.
    m_result.store(st);
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    m_exitCode.store(st == ZRN_STATUS_OK ? 0u : 0xFFFFFFFFu);
    m_exited.Set();
    ZRN_LOG(ZRN_LOG_DEV, L"Thread %S Exiting", m_name.c_str());
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    std::lock_guard<std::mutex> lock(m_endMutex);
    m_ended = true;
    m_endCv.notify_all();
}

void ZRN_Thread::SetPause(bool pause) {
    m_pauseRequested.store(pause);
    if (pause) m_resume.Reset();
    else m_resume.Set();
}

ZRN_Status ZRN_Thread::CheckPause() {
    for (;;) {
        while (m_pauseRequested.load()) {
            m_isPaused.store(true);
            m_paused.Set();
            m_resume.Wait(500);
        }
        m_isPaused.store(false);
        m_paused.Reset();
        // Read again after the paused state is cleared, so that a pause requested in between goes
        // back to waiting instead of being lost.
        if (!m_pauseRequested.load()) break;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Thread::WaitForExit(uint32_t ms) {
    if (m_exited.Wait(ms) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_TIME_OUT);
    {
        std::unique_lock<std::mutex> lock(m_endMutex);
        if (!m_ended) {
            auto real = std::chrono::milliseconds(ZRN_Clock::ToRealMilliseconds(ms));
            // With ms 0 this second stage does not wait; otherwise it may take up to ms again
            // after the first.
            if (ms == 0 || !m_endCv.wait_for(lock, real, [this] { return m_ended; }))
                return ZRN_FAIL(ZRN_STATUS_TIME_OUT);
        }
    }
    std::lock_guard<std::mutex> join(m_joinMutex);
    if (m_handle.joinable() && !IsCurrentThread()) m_handle.join();
    return ZRN_STATUS_OK;
}
