/*
 * The constructor makes the reboot task up front, and OnProgress hands it to the Worker once phase
 * 0 reaches 100 percent. The destructor deletes a task that was not handed over.
 */
#include "camera/MessageCallbackRebootDevice.h"
#include <new>
#include "camera/TaskRebootDevice.h"
#include "core/LogSite.h"
#include "core/WorkerThread.h"

ZRN_SOURCE_FILE();

ZRN_MessageCallbackRebootDevice::ZRN_MessageCallbackRebootDevice(ZRN_Camera* camera, int32_t delayMs) {
    m_task.store(new (std::nothrow) ZRN_TaskRebootDevice(camera, delayMs));
    if (!m_task.load()) ZRN_SITE.Error(ZRN_STATUS_MALLOC_FAILED);
}

ZRN_MessageCallbackRebootDevice::~ZRN_MessageCallbackRebootDevice() { delete m_task.exchange(nullptr); }

void ZRN_MessageCallbackRebootDevice::OnProgress(uintptr_t, ZRN_Status, int32_t phase, uint32_t, uint32_t percent) {
    if (phase != 0 || percent != 100) return;
    // The atomic exchange gives the pointer to one taker, so a repeated report or the destructor
    // finds null.
    ZRN_TaskRebootDevice* task = m_task.exchange(nullptr);
    if (!task) return;
    const ZRN_Status st = ZRN_WorkerThread::PostFront(task);
    if (st != ZRN_STATUS_OK) ZRN_SITE.Error(st);
}
