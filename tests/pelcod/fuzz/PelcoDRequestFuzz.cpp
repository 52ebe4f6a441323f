// Requests that a controller sends to the Pelco-D device side, as one datagram that may hold
// several: the feed's delimiting takes each request, which is decoded, applied to a camera
// object and answered.
#include <algorithm>
#include <cstring>
#include <vector>
#include "camera/Camera.h"
#include "camera/DeviceSideFeed.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/MessageFactory.h"
#include "core/Clock.h"
#include "pelcod/MessagePelcoD.h"
#include "support/FuzzTarget.h"
#include "support/WorkerDrain.h"

namespace {

class FuzzCamera : public ZRN_Camera {
public:
    FuzzCamera() : ZRN_Camera(6, 3) { SetCameraParameters(new ZRN_CameraParametersCorvane); }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

FuzzCamera& Camera() {
    static FuzzCamera* camera = [] {
        ZRN_MessagePelcoD::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        return new FuzzCamera;
    }();
    return *camera;
}

using zrntest::DrainWorker;

// The requests set the camera going (moves, presets, tours): that work ends before the next
// input, and before the program's exit frees what the camera's threads would still touch.
void WaitUntilIdle(ZRN_Camera& camera) {
    for (int i = 0; i < 5000; ++i) {
        DrainWorker();
        if (!camera.IsBusy() && camera.GetChildCount() == 0) return;
        SleepMilliseconds(1);
    }
}

}  // namespace

ZRN_FUZZ_TARGET(PelcoDRequestFuzz) {
    std::vector<uint8_t> held(data, data + std::min<size_t>(size, ZRN_MessagePhysical::BUFFER_SIZE));
    uint32_t count = static_cast<uint32_t>(held.size());
    while (count > 0) {
        ZRN_Message* created = nullptr;
        if (CreateMessage(&Camera(), ZRN_MessagePelcoD::ZRN_MESSID_PELCOD_RAW, created) != ZRN_STATUS_OK) return 0;
        auto* request = static_cast<ZRN_MessagePelcoD*>(created);
        ZRN_Status st = ZRN_STATUS_OK;
        const uint32_t frame = ZRN_DeviceSideFeed::DelimitRequest(*request, held.data(), count, true, st);
        if (frame == 0) {
            request->Release();
            break;
        }
        request->SetRawBuffer(held.data(), frame);
        request->ProcessRequest();
        request->Release();
        std::memmove(held.data(), held.data() + frame, count - frame);
        count -= frame;
    }
    WaitUntilIdle(Camera());
    return 0;
}
