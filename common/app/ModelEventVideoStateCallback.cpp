/*
 * Turns pipeline reports into video-state events: the three handlers differ only in the kind they
 * give to Post, which fills in the event and posts it to the adapter's source.
 */
#include "app/ModelEventVideoStateCallback.h"
#include "app/ModelCameraVideoStateEvent.h"
#include "app/ModelEventTask.h"
#include "video/VideoPipeline.h"

void ZRN_ModelEventVideoStateCallback::OnVideoState(uintptr_t identity, ZRN_VideoComponent* component,
                                                    int32_t value) {
    Post(identity, component, 0, value);
}

void ZRN_ModelEventVideoStateCallback::OnData(uintptr_t identity, ZRN_VideoComponent* component, int32_t value) {
    Post(identity, component, 1, value);
}

void ZRN_ModelEventVideoStateCallback::OnError(uintptr_t identity, ZRN_VideoComponent* component, int32_t value) {
    Post(identity, component, 2, value);
}

void ZRN_ModelEventVideoStateCallback::Post(uintptr_t identity, ZRN_VideoComponent* component, int32_t kind,
                                            int32_t value) {
    ZRN_ModelCameraVideoStateEvent event;
    event.m_model = GetOwner();
    // The cast is valid only for an identity that was made from a ZRN_Camera pointer.
    event.m_camera = reinterpret_cast<ZRN_Camera*>(identity);
    // Null when the reporting component is not a pipeline.
    event.m_pipeline = dynamic_cast<ZRN_VideoPipeline*>(component);
    event.m_kind = kind;
    // The kind decides which field takes the value, and the other two keep their defaults: OnData
    // with 512 gives kind 1 and m_byteCount 512.
    if (kind == 0) event.m_state = value;
    if (kind == 1) event.m_byteCount = value;
    if (kind == 2) event.m_status = value;
    ZRN_ModelEventTask<ZRN_ModelCameraVideoStateEvent>::Post(&m_source, std::move(event));
}
