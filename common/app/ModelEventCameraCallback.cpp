/*
 * Turns a camera's reports into model events for the sinks of m_source. Each method fills an event
 * with the owner model, the camera and the report's values, then gives it to
 * ZRN_ModelEventTask::Post, which fires it before returning on the UI thread and queues it from
 * other threads.
 */
#include "app/ModelEventCameraCallback.h"
#include "app/ModelCameraCommandEvent.h"
#include "app/ModelCameraOpenEvent.h"
#include "app/ModelCameraPropertyEvent.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelEventTask.h"

void ZRN_ModelEventCameraCallback::OnSettingChanged(ZRN_Camera* camera, int32_t settingId) {
    ZRN_ModelCameraSettingEvent event;
    event.m_model = GetOwner();
    event.m_camera = camera;
    event.m_settingId = settingId;
    ZRN_ModelEventTask<ZRN_ModelCameraSettingEvent>::Post(&m_source, std::move(event));
}

void ZRN_ModelEventCameraCallback::OnOpenState(ZRN_Camera* camera, int32_t state, ZRN_Status status) {
    ZRN_ModelCameraOpenEvent event;
    event.m_model = GetOwner();
    event.m_camera = camera;
    event.m_stage = state;
    // The status counts only for state 0, a failed open: state 2 reported with an error status
    // still gives an event with ZRN_STATUS_OK.
    event.m_status = state == 0 ? status : ZRN_STATUS_OK;
    ZRN_ModelEventTask<ZRN_ModelCameraOpenEvent>::Post(&m_source, std::move(event));
}

void ZRN_ModelEventCameraCallback::OnPropertyChanged(ZRN_Camera* camera, void* object, int32_t propertyId) {
    ZRN_ModelCameraPropertyEvent event;
    event.m_model = GetOwner();
    event.m_camera = camera;
    event.m_object = object;
    event.m_propertyId = propertyId;
    ZRN_ModelEventTask<ZRN_ModelCameraPropertyEvent>::Post(&m_source, std::move(event));
}

void ZRN_ModelEventCameraCallback::OnCommandFailed(ZRN_Camera* camera, uint32_t operation, ZRN_Status status,
                                                   const std::wstring& detail, const std::wstring& reason) {
    ZRN_ModelCameraCommandEvent event;
    event.m_model = GetOwner();
    event.m_camera = camera;
    event.m_operation = operation;
    event.m_status = status;
    // Copied, as a queued event can outlive the strings the caller passed by reference.
    event.m_detail = detail;
    event.m_reason = reason;
    ZRN_ModelEventTask<ZRN_ModelCameraCommandEvent>::Post(&m_source, std::move(event));
}
