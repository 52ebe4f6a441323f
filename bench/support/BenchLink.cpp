/*
 * Records how each child message ended and wakes a waiting thread, and lets a caller wait until
 * the Worker has caught up.
 */
#include "BenchLink.h"
#include "comm/Message.h"
#include "core/Task.h"
#include "core/WorkerThread.h"

ZRN_BenchLink::ZRN_BenchLink(int32_t protocol, int32_t modelType, const wchar_t* address)
    : m_protocol(protocol), m_modelType(modelType) {
    if (address) {
        ZRN_Address parsed;
        parsed.Parse(address);
        m_params.SetAddress(parsed);
    }
}

ZRN_Status ZRN_BenchLink::OnChildDone(ZRN_Message* child) {
    m_last.store(child->GetStatus());
    ChildDone(child);
    child->Release();
    // Signalled last, so a thread returning from Wait finds the status stored and the child
    // already released here.
    m_done.Release(1);
    return ZRN_STATUS_OK;
}

void ZRN_BenchLink::DrainWorker() {
    struct Marker : ZRN_Task {
        explicit Marker(ZRN_Semaphore& done) : m_done(done) {}
        ZRN_Status Run() override { return m_done.Release(1); }
        ZRN_Semaphore& m_done;
    };
    // Outlives every benchmark: a marker still queued at exit must find it.
    static ZRN_Semaphore* drained = new ZRN_Semaphore(0, 0x7FFFFFFF);
    ZRN_WorkerThread::Post(new Marker(*drained));
    drained->Wait(10000);
}
