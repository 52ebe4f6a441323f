#pragma once
#include <cstdint>
#include "camera/Camera.h"
#include "camera/CameraAxisState.h"
#include "camera/CameraParameters.h"
#include "cameras/CameraParametersCorvane.h"

// A camera of the maker's line that is never opened: what the controller and the scenes command
// stays in its axis records, which the tests read back as the record of what was sent.
class RecordingCamera : public ZRN_Camera {
public:
    explicit RecordingCamera(int32_t model = 8) : ZRN_Camera(model, 0) {
        SetCameraParameters(new ZRN_CameraParametersCorvane());
    }
    ~RecordingCamera() override { Close(); }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }

    ZRN_CameraAxisState& Axis(int32_t axis) { return GetAxisStates()[axis]; }
    // Marks every axis as sent, so that the next command shows as a fresh write.
    void MarkSent() {
        for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis)
            Axis(axis).m_writeState = kSentMark;
    }
    bool WasCommanded(int32_t axis) { return Axis(axis).m_writeState.load() != kSentMark; }

    static constexpr ZRN_Status kSentMark = static_cast<ZRN_Status>(0x7E57);
};
