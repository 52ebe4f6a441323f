#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include "core/Condition.h"
#include "core/Status.h"

// The one way the system creates threads: a named thread with started, paused, resume, stop and
// exited events. It runs a function given at start, or the virtual Run.
class ZRN_Thread {
public:
    using Function = ZRN_Status (*)(void* data);

    explicit ZRN_Thread(const wchar_t* name);
    virtual ~ZRN_Thread();
    ZRN_Thread(const ZRN_Thread&) = delete;
    ZRN_Thread& operator=(const ZRN_Thread&) = delete;

    ZRN_Status Start(Function function = nullptr, void* data = nullptr);
    virtual ZRN_Status Run();

    void SignalStarted() { m_started.Set(); }
    ZRN_Status WaitForStarted(uint32_t ms) { return m_started.Wait(ms); }
    void RequestStop() { m_stop.Set(); }
    bool IsStopRequested() { return m_stop.IsSet(); }
    ZRN_Status WaitForStop(uint32_t ms) { return m_stop.Wait(ms); }

    void SetPause(bool pause);
    ZRN_Status CheckPause();
    ZRN_Status WaitForPaused(uint32_t ms) { return m_paused.Wait(ms); }
    bool IsPaused() const { return m_isPaused.load(); }

    ZRN_Status WaitForExit(uint32_t ms);

    const std::wstring& GetName() const { return m_name; }
    ZRN_Status GetResult() const { return m_result.load(); }
    // 0 after success, 0xFFFFFFFF after a failed run; meaningful once the thread has exited.
    uint32_t GetExitCode() const { return m_exitCode.load(); }
    bool IsStarted() const { return m_handle.joinable(); }
    bool IsCurrentThread() const { return std::this_thread::get_id() == m_threadId.load(); }

protected:
    // Renames the thread; only before Start.
    void SetName(const std::wstring& name) { m_name = name; }

private:
    void Procedure();

    std::wstring m_name;
    ZRN_Condition m_started, m_paused, m_resume, m_stop, m_exited;
    std::atomic<bool> m_pauseRequested{false};
    std::atomic<bool> m_isPaused{false};
    std::atomic<ZRN_Status> m_result{ZRN_STATUS_OK};
    std::atomic<uint32_t> m_exitCode{0};
    Function m_function = nullptr;
    void* m_data = nullptr;
    std::thread m_handle;
    std::atomic<std::thread::id> m_threadId{};
    std::mutex m_endMutex;
    std::mutex m_joinMutex;
    std::condition_variable m_endCv;
    bool m_ended = false;
};
