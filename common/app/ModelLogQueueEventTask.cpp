/*
 * Delivers one batch under its lock and then empties it. The task holds its own reference on the
 * batch from construction to destruction, so the batch outlives the wait in the queue.
 */
#include "app/ModelLogQueueEventTask.h"
#include "app/ModelEventLogCallback.h"
#include "app/ModelLogQueue.h"
#include "core/Semaphore.h"

ZRN_ModelLogQueueEventTask::ZRN_ModelLogQueueEventTask(Source* source, const ZRN_ModelLogEvent& event,
                                                       ZRN_ModelLogQueue* batch, ZRN_ModelEventLogCallback* callback)
    : ZRN_ModelEventTask<ZRN_ModelLogEvent>(source, event), m_batch(batch), m_callback(callback) {
    if (m_batch) m_batch->AddRef();
}

ZRN_ModelLogQueueEventTask::~ZRN_ModelLogQueueEventTask() {
    if (m_batch) m_batch->Release();
}

ZRN_Status ZRN_ModelLogQueueEventTask::Run() {
    if (!m_batch) return ZRN_STATUS_OK;
    if (m_batch->Lock(ZRN_INFINITE) != ZRN_STATUS_OK) return ZRN_STATUS_OK;
    ZRN_Status result = ZRN_STATUS_OK;
    // A batch that an earlier drain emptied has nothing to tell.
    if (!m_batch->IsEmpty()) {
        // LeaveDelivery runs only when EnterDelivery returned true, which keeps the two paired;
        // without a callback both are skipped.
        const bool marked = m_callback && m_callback->EnterDelivery();
        result = m_source ? static_cast<ZRN_Status>(m_source->Fire(m_event, nullptr)) : ZRN_STATUS_OK;
        if (marked) m_callback->LeaveDelivery();
    }
    // Emptied only after the sinks have read the entries, and before the lock is given up, so a
    // later task for the same batch finds nothing to fire.
    m_batch->Clear();
    m_batch->Unlock();
    return result;
}
