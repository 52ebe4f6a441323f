/*
 * Routes tasks to the one thread bound by Create: posted there they run at once, posted elsewhere
 * they go through the dispatcher, which brings them back through RunTask. Post takes over the
 * caller's reference whether the task runs, is queued or is refused. The lock guards the
 * dispatcher pointer, while the thread id is atomic so that IsUIThread can read it without
 * locking.
 */
#include "core/UIThread.h"
#include <string>
#include <vector>
#include "core/LogSite.h"
#include "core/Task.h"
#include "core/UIDispatcher.h"

ZRN_SOURCE_FILE();

ZRN_UIThread* ZRN_UIThread::GetInstance() {
    static ZRN_UIThread s_instance;
    return &s_instance;
}

ZRN_Status ZRN_UIThread::Create(ZRN_UIDispatcher* dispatcher) {
    ZRN_Lock lock(m_lock);
    if (m_dispatcher) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (!dispatcher) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    m_dispatcher = dispatcher;
    m_threadId.store(std::this_thread::get_id());
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UIThread::Destroy() {
    ZRN_Lock lock(m_lock);
    if (!m_dispatcher) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_dispatcher = nullptr;
    // A default id equals that of no running thread, so IsUIThread is false everywhere until the
    // next Create.
    m_threadId.store(std::thread::id());
    return ZRN_STATUS_OK;
}

bool ZRN_UIThread::IsUIThread() {
    return m_threadId.load() == std::this_thread::get_id();
}

ZRN_Status ZRN_UIThread::Post(ZRN_Task* task) {
    ZRN_Lock lock(m_lock);
    if (!m_dispatcher) {
        lock.Unlock();
        if (task) task->Release();
        return ZRN_STATUS_INVALID_CALL;
    }
    if (IsUIThread()) {
        // Unlocked first, so a long task does not hold up other threads that post.
        lock.Unlock();
        ZRN_Status st = task->Run();
        task->Release();
        return st;
    }
    // The lock stays held across this call so that Destroy cannot unbind the dispatcher in
    // between.
    if (!m_dispatcher->Post(task)) {
        lock.Unlock();
        task->Release();
        return ZRN_STATUS_INTERNAL_ERROR;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UIThread::Purge() {
    return Purge([](ZRN_Task*) { return true; });
}

ZRN_Status ZRN_UIThread::Purge(const std::function<bool(ZRN_Task*)>& match) {
    std::vector<std::wstring> lines;
    {
        ZRN_Lock lock(m_lock);
        if (!m_dispatcher) return ZRN_STATUS_OK;
        if (!IsUIThread()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        m_dispatcher->PurgeIf(match, [&lines](ZRN_Task* task) {
            wchar_t text[64];
            swprintf(text, 64, L"UIThread - Purging task 0x%016llX",
                     static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(task)));
            lines.emplace_back(text);
            task->Release();
        });
    }
    // Logged only after the lock is released; the text was built earlier because the tasks may be
    // gone by now.
    for (const auto& line : lines) ZRN_LOG(ZRN_LOG_DEV, L"%s", line.c_str());
    return ZRN_STATUS_OK;
}

void ZRN_UIThread::RunTask(ZRN_Task* task) {
    if (!task) return;
    task->Run();
    task->Release();
}
