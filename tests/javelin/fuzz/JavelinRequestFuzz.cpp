// The Javelin request side over arbitrary received bytes: the frame count finds each request,
// the header check takes or refuses it, for a camera object whose device properties give its
// multidrop id.
#include <cstring>
#include "camera/Camera.h"
#include "cameras/CameraParametersCorvane.h"
#include "javelin/MessageJavelin.h"
#include "support/FuzzTarget.h"

namespace {

class Camera : public ZRN_Camera {
public:
    Camera() : ZRN_Camera(6, ZRN_MessageJavelin::ZRN_PROTOCOL_JAVELIN) {
        SetCameraParameters(new ZRN_CameraParametersCorvane);
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

}  // namespace

ZRN_FUZZ_TARGET(JavelinRequestFuzz) {
    if (size > ZRN_MessagePhysical::BUFFER_SIZE) return 0;
    static Camera& camera = *new Camera;
    static uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE];
    uint32_t count = static_cast<uint32_t>(size);
    if (count) std::memcpy(buffer, data, count);
    ZRN_MessageJavelin request;
    request.SetCamera(&camera);
    request.SetMessageId(ZRN_MessageJavelin::ZRN_MESSID_JAVELIN);
    for (int frames = 0; frames < 5000 && count > 0; ++frames) {
        uint32_t needed = 0, length = 0;
        if (request.CalculateMinBytesToReadForNextMessage(buffer, count, needed, length) != ZRN_STATUS_OK) break;
        if (needed != 0 || count == 0) break;
        if (length == 0 || length > count) length = count;
        request.SetRawBuffer(buffer, length);
        const ZRN_Status st = request.ParseRawReadBufferForARequest();
        if (st == ZRN_STATUS_OK) {
            uint8_t command = 0;
            request.ReadUint8(command);
        }
        request.DropBytes(buffer, count, st == ZRN_STATUS_OK ? length : 1);
    }
    return 0;
}
