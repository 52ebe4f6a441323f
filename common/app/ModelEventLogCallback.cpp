/*
 * Writes log entries to the text log and passes them to the UI thread in a shared batch. OnEntry
 * fills m_batch under m_lock and posts a task when it starts filling an empty batch; later entries
 * join until that batch is drained. A thread-local mark, set by DeliveryScope, keeps a handler
 * that logs from raising further log events. Settings and clear reports go out as events without a
 * batch.
 */
#include "app/ModelEventLogCallback.h"
#include <new>
#include "app/ModelLogQueue.h"
#include "app/ModelLogQueueEventTask.h"
#include "core/Semaphore.h"
#include "core/UIThread.h"

namespace {

// The log callback whose event the calling thread is delivering (or posting), if any.
thread_local const ZRN_ModelEventLogCallback* t_delivering = nullptr;

// Only the outermost scope on a thread clears the mark: a nested one gets false from EnterDelivery
// and leaves it set.
class DeliveryScope {
public:
    explicit DeliveryScope(ZRN_ModelEventLogCallback* callback) : m_callback(callback), m_set(callback->EnterDelivery()) {}
    ~DeliveryScope() {
        if (m_set) m_callback->LeaveDelivery();
    }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

private:
    ZRN_ModelEventLogCallback* m_callback;
    bool m_set;
};

}  // namespace

ZRN_ModelEventLogCallback::~ZRN_ModelEventLogCallback() {
    if (m_batch) m_batch->Release();
    m_batch = nullptr;
}

bool ZRN_ModelEventLogCallback::EnterDelivery() {
    if (t_delivering == this) return false;
    t_delivering = this;
    return true;
}

void ZRN_ModelEventLogCallback::LeaveDelivery() {
    if (t_delivering == this) t_delivering = nullptr;
}

bool ZRN_ModelEventLogCallback::IsDelivering() const { return t_delivering == this; }

void ZRN_ModelEventLogCallback::OnEntry(ZRN_LogEntry* entry) {
    ZRN_Lock lock(m_lock);
    if (!IsDelivering() && entry) {
        ZRN_UIThread* ui = ZRN_UIThread::GetInstance();
        // On success the batch stays locked until the Unlock that follows the push.
        if (m_batch && m_batch->Lock(0) != ZRN_STATUS_OK) {
            // The UI thread drains this batch: leave it to the drain and start a new one.
            m_batch->Release();
            m_batch = nullptr;
        }
        if (m_batch && !m_batch->IsEmpty()) {
            // A drain is pending: the entry joins its batch.
            m_batch->Push(entry);
            m_batch->Unlock();
            if (ui->IsUIThread()) {
                ZRN_ModelLogEvent event(ZRN_ModelLogEvent::ZRN_CODE_ENTRIES, m_batch);
                event.m_model = GetOwner();
                ZRN_ModelLogQueueEventTask task(&m_source, event, m_batch, this);
                DeliveryScope scope(this);
                task.Run();
            }
        } else {
            if (!m_batch) {
                m_batch = new (std::nothrow) ZRN_ModelLogQueue();
                // A reused batch is already locked by Lock(0) above; locking the new one lets both
                // share the push and Unlock below.
                if (m_batch) m_batch->Lock(ZRN_INFINITE);
            }
            if (m_batch) {
                m_batch->Push(entry);
                m_batch->Unlock();
                ZRN_ModelLogEvent event(ZRN_ModelLogEvent::ZRN_CODE_ENTRIES, m_batch);
                event.m_model = GetOwner();
                auto* task = new (std::nothrow) ZRN_ModelLogQueueEventTask(&m_source, event, m_batch, this);
                if (task) {
                    // On the UI thread Post runs the task at once, so only a post from another
                    // thread can leave entries waiting.
                    const bool queued = !ui->IsUIThread();
                    ZRN_Status st;
                    {
                        DeliveryScope scope(this);
                        st = ui->Post(task);
                    }
                    if (queued && st != ZRN_STATUS_OK && m_batch->Lock(0) == ZRN_STATUS_OK) {
                        // No UI thread to drain it: the entries reach the text log only.
                        m_batch->Clear();
                        m_batch->Unlock();
                    }
                } else if (m_batch->Lock(0) == ZRN_STATUS_OK) {
                    // Left filled, the batch would pass for one with a drain pending, and later
                    // entries would join it without a task.
                    m_batch->Clear();
                    m_batch->Unlock();
                }
            }
        }
    }
    // Outside the test of the mark, so lines logged during a delivery are written too.
    if (entry) m_logFile.Write(entry);
}

void ZRN_ModelEventLogCallback::OnSettingsChanged() { PostCode(ZRN_ModelLogEvent::ZRN_CODE_SETTINGS_CHANGED); }

void ZRN_ModelEventLogCallback::OnCleared() { PostCode(ZRN_ModelLogEvent::ZRN_CODE_CLEARED); }

void ZRN_ModelEventLogCallback::PostCode(int32_t code) {
    ZRN_Lock lock(m_lock);
    if (IsDelivering()) return;
    ZRN_ModelLogEvent event(code, nullptr);
    event.m_model = GetOwner();
    DeliveryScope scope(this);
    ZRN_ModelEventTask<ZRN_ModelLogEvent>::Post(&m_source, std::move(event));
}
