// The ONVIF codec's answer side over arbitrary received bytes: the first byte picks the request
// id, the second the size of the reads the answer arrives in, the rest is the HTTP answer.
#include <algorithm>
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "cameras/CameraParametersCorvane.h"
#include "onvifcam/MessageOnvif.h"
#include "support/FuzzTarget.h"

namespace {

// The camera handed to the parsed message. It carries the Corvane parameter set, and its model
// check accepts every reply, so no answer is turned down there.
class FuzzCamera : public ZRN_Camera {
public:
    FuzzCamera() : ZRN_Camera(6, ZRN_MessageOnvif::ZRN_PROTOCOL_ONVIF) {
        SetCameraParameters(new ZRN_CameraParametersCorvane);
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

const uint32_t kIds[] = {ZRN_MESSID_PAN_GET,     ZRN_MESSID_TILT_GET,     ZRN_MESSID_ZOOM_GET,
                         ZRN_MESSID_PRESET_SAVE, ZRN_MESSID_PRESET_GOTO,  ZRN_MESSID_ONVIF_DEVICE,
                         ZRN_MESSID_ONVIF_PTZ,   ZRN_MESSID_ONVIF_NOTIFICATION_CONSUMER};

}  // namespace

ZRN_FUZZ_TARGET(MessageOnvifAnswerFuzz) {
    if (size < 2 || size > 65536) return 0;
    // Made on the first input and never deleted, so all later inputs share it: what one answer
    // changes in the camera is still there for the next.
    static FuzzCamera& camera = *new FuzzCamera;
    ZRN_Message* created = nullptr;
    // The remainder keeps any byte inside the table of eight ids: byte 9 picks entry 1, the tilt
    // read.
    const uint32_t id = kIds[data[0] % (sizeof(kIds) / sizeof(kIds[0]))];
    if (ZRN_MessageOnvif::Create(id, created) != ZRN_STATUS_OK) return 0;
    auto* answer = static_cast<ZRN_MessageOnvif*>(created);
    answer->SetCamera(&camera);
    answer->SetMessageId(id);
    // The added 1 keeps the piece above zero, so the loop below moves on. Byte 0 feeds the answer
    // one byte at a time, byte 255 asks for 4081, and the buffer size caps both.
    const size_t piece = std::min<size_t>(ZRN_MessagePhysical::BUFFER_SIZE, 1 + data[1] * 16u);
    for (size_t at = 2; at < size; at += piece) {
        const size_t length = std::min(piece, size - at);
        answer->SetRawBuffer(data + at, static_cast<uint32_t>(length));
        if (answer->ParseRawReadBufferForAResponse() != ZRN_STATUS_OK) break;
    }
    uint32_t results = 0, value = 0;
    // Asked even when parsing stopped early or, with a two-byte input, never began, so the result
    // getters also meet a half-filled message.
    answer->GetResultCount(results);
    for (uint32_t i = 0; i < results; ++i) answer->GetResultUint(i, value);
    answer->Release();
    return 0;
}
