/*
 * Turns file transfer reports into file-state events. Progress and failure both go through Post,
 * which fires the event at once on the UI thread or queues it there.
 */
#include "app/ModelEventFileCallback.h"
#include "app/ModelCameraFileStateEvent.h"
#include "app/ModelEventTask.h"

void ZRN_ModelEventFileCallback::OnProgress(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs,
                                            uint32_t percent) {
    // Plain progress has no detail, so a sink finds m_detail empty.
    Post(cookie, status, phase, elapsedMs, percent, std::wstring());
}

void ZRN_ModelEventFileCallback::OnFailed(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs,
                                          uint32_t stoppedAt, const std::wstring& detail) {
    // The event of a failed transfer shows where it stopped, not the end's 100.
    Post(cookie, status, phase, elapsedMs, stoppedAt, detail);
}

void ZRN_ModelEventFileCallback::Post(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs,
                                      uint32_t percent, const std::wstring& detail) {
    ZRN_ModelCameraFileStateEvent event;
    event.m_model = GetOwner();
    // The cookie is the camera's address as an integer, so a transfer must be started with a
    // ZRN_Camera pointer; cookie 0 gives a null camera.
    event.m_camera = reinterpret_cast<ZRN_Camera*>(cookie);
    event.m_status = status;
    event.m_state = phase;
    event.m_elapsedMs = elapsedMs;
    event.m_percent = percent;
    event.m_detail = detail;
    ZRN_ModelEventTask<ZRN_ModelCameraFileStateEvent>::Post(&m_source, std::move(event));
}
