/*
 * Drives one component from its own thread: start hook first, then steps until a stop.
 */
#include "video/ThreadVideoComponent.h"
#include "core/LogSite.h"
#include "video/VideoComponent.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_ThreadVideoComponent::Run() {
    ZRN_Status st = m_component->OnThreadStarted();
    if (st != ZRN_STATUS_OK) {
        // Whoever waits for the start must not wait for ever.
        SignalStarted();
        return ZRN_FAIL(st);
    }
    while (!IsStopRequested()) {
        st = m_component->Process();
        // Only this status ends the loop early, and it counts as success; after other failures the
        // loop goes on.
        if (st == ZRN_STATUS_SHUTTING_DOWN) {
            st = ZRN_STATUS_OK;
            break;
        }
    }
    return st == ZRN_STATUS_TIME_OUT ? ZRN_STATUS_OK : st;
}
