#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

class ZRN_Camera;

// The camera owner's interface. Calls come on the thread that completed the operation (the
// Worker or the thread of the camera's link), under the camera's lock: an owner hands the event
// to its own thread, and never closes the camera or stops its link from here.
class ZRN_CameraCallback {
public:
    virtual ~ZRN_CameraCallback() = default;
    // A setting (ZRN_Camera::ZRN_eCameraSetting) was read or changed.
    virtual void OnSettingChanged(ZRN_Camera* camera, int32_t settingId) = 0;
    // State 0 open failed (with its status), 2 reading the camera state, 3 finished reading.
    virtual void OnOpenState(ZRN_Camera* camera, int32_t state, ZRN_Status status) = 0;
    // A device property changed (object null for properties of the camera itself).
    virtual void OnPropertyChanged(ZRN_Camera* camera, void* object, int32_t propertyId) = 0;
    // A command (a move, a preset or tour operation, a setting written) that failed once the
    // camera was open: its operation id, its status and, where the answer said more, what it
    // refused (ZRN_Message::GetFailureDetail, often empty) and why it failed where that is known
    // better than the status tells (ZRN_Message::GetFailureReason, a sentence; often empty).
    // Failed reads are not reported: they show in their read states.
    virtual void OnCommandFailed(ZRN_Camera* camera, uint32_t operation, ZRN_Status status, const std::wstring& detail,
                                 const std::wstring& reason) {
        (void)camera, (void)operation, (void)status, (void)detail, (void)reason;
    }
};
