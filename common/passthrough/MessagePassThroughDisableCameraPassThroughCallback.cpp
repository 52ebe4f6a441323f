/*
 * Once a message has finished or failed, hands the switching off of the camera's pass-through to a
 * worker thread.
 */
#include "passthrough/MessagePassThroughDisableCameraPassThroughCallback.h"
#include <new>
#include "camera/Camera.h"
#include "comm/Message.h"
#include "core/LogSite.h"
#include "core/WorkerThread.h"
#include "passthrough/TaskDisablePassThroughExternally.h"

ZRN_SOURCE_FILE();

void ZRN_MessagePassThroughDisableCameraPassThroughCallback::OnProgress(uintptr_t, ZRN_Status status, int32_t phase,
                                                                        uint32_t, uint32_t percent) {
    // Phase 0 at 40 percent is ignored while the status is OK, but goes on with an error.
    if (phase != 0 || (percent != 100 && status == ZRN_STATUS_OK)) return;
    // Later reports stop here, so at most one task is posted.
    if (m_done.exchange(true)) return;
    ZRN_Camera* camera = m_message ? dynamic_cast<ZRN_Camera*>(m_message->GetCamera()) : nullptr;
    if (!camera) return;
    ZRN_LOG(ZRN_LOG_DEV, L"Pass-Through - Response sent; queueing disable camera pass-through");
    auto* task = new (std::nothrow) ZRN_TaskDisablePassThroughExternally(camera);
    if (!task) {
        camera->MarkPassThroughOff();
        return;
    }
    ZRN_WorkerThread::Post(task);
}
