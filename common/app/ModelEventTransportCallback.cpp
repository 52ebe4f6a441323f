/*
 * Turns transport reports into comm-data events. Each report handler hands Post its kind with a
 * count or a status; Post looks up the camera and posts the event to the adapter's source.
 * Registration and lookup share one map under one mutex.
 */
#include "app/ModelEventTransportCallback.h"
#include "app/ModelCameraCommDataEvent.h"
#include "app/ModelEventTask.h"

void ZRN_ModelEventTransportCallback::Register(ZRN_Transport* transport, ZRN_Camera* camera) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Registering a transport again replaces its camera.
    m_cameras[transport] = camera;
}

void ZRN_ModelEventTransportCallback::Unregister(ZRN_Camera* camera) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_cameras.begin(); it != m_cameras.end();) {
        // erase returns the entry after the removed one, so the loop steps forward itself only
        // when it keeps an entry. It runs to the end because several transports may map to the
        // same camera.
        if (it->second == camera) it = m_cameras.erase(it);
        else ++it;
    }
}

ZRN_Camera* ZRN_ModelEventTransportCallback::FindCamera(ZRN_Transport* transport) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_cameras.find(transport);
    return it == m_cameras.end() ? nullptr : it->second;
}

void ZRN_ModelEventTransportCallback::OnBytesSent(ZRN_Transport* transport, uint32_t count) {
    Post(transport, 0, count, 0);
}
void ZRN_ModelEventTransportCallback::OnBytesReceived(ZRN_Transport* transport, uint32_t count) {
    Post(transport, 1, count, 0);
}
void ZRN_ModelEventTransportCallback::OnMessageSent(ZRN_Transport* transport, uint32_t count) {
    Post(transport, 2, count, 0);
}
void ZRN_ModelEventTransportCallback::OnResponseReceived(ZRN_Transport* transport, uint32_t count) {
    Post(transport, 3, count, 0);
}
// Errors put the status in value2 and leave value 0; the count reports do the reverse, so 12 bytes
// received become kind 1, value 12, value2 0.
void ZRN_ModelEventTransportCallback::OnSendError(ZRN_Transport* transport, ZRN_Status status) {
    Post(transport, 4, 0, status);
}
void ZRN_ModelEventTransportCallback::OnReceiveError(ZRN_Transport* transport, ZRN_Status status) {
    Post(transport, 5, 0, status);
}

void ZRN_ModelEventTransportCallback::Post(ZRN_Transport* transport, int32_t kind, uint32_t value, int32_t value2) {
    ZRN_ModelCameraCommDataEvent event;
    event.m_model = GetOwner();
    // Null for an unregistered transport; the event is posted all the same. The lock is already
    // free again when Post goes on.
    event.m_camera = FindCamera(transport);
    event.m_kind = kind;
    event.m_value = value;
    event.m_value2 = value2;
    ZRN_ModelEventTask<ZRN_ModelCameraCommDataEvent>::Post(&m_source, std::move(event));
}
