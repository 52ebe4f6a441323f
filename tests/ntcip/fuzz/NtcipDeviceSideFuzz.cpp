// Requests that a manager sends to the NTCIP device side, in a datagram or (first byte odd) in
// HDLC frames on a serial line: delimited as the feed does (several to a datagram, frames that
// share flags), parsed, checked against the community, answered from and applied to a camera
// object whose device properties carry a text overlay, and the answer written out.
#include <algorithm>
#include <vector>
#include "camera/DeviceSideFeed.h"
#include "core/Clock.h"
#include "ntcip/MessageNtcipHdlc.h"
#include "ntcip/NtcipDeviceSideSupport.h"
#include "support/FuzzTarget.h"

namespace {

ZRN_Camera& Camera() {
    static ntcipdevice::DeviceCamera* device = new ntcipdevice::DeviceCamera;
    return device->Camera();
}

// Presets and moves set the camera going: that work ends before the next input.
void WaitUntilIdle(ZRN_Camera& camera) {
    for (int i = 0; i < 5000; ++i) {
        zrntest::DrainWorker();
        if (!camera.IsBusy() && camera.GetChildCount() == 0) return;
        SleepMilliseconds(1);
    }
}

}  // namespace

ZRN_FUZZ_TARGET(NtcipDeviceSideFuzz) {
    if (size < 1 || size > ZRN_MessagePhysical::BUFFER_SIZE) return 0;
    const bool hdlc = data[0] & 1;
    std::vector<uint8_t> held(data + 1, data + size);
    uint32_t count = static_cast<uint32_t>(held.size());
    // As the feed takes them: each message of a datagram, or each frame of a serial read (whose
    // frames may share their flags) and then, at the gap of silence, what is left.
    ZRN_MessageNtcip datagramCount;
    ZRN_MessageNtcipHdlc frameCount;
    ZRN_MessagePhysical& counter = hdlc ? static_cast<ZRN_MessagePhysical&>(frameCount) : datagramCount;
    for (const bool endedByGap : {!hdlc, true}) {
        for (int requests = 0; count > 0 && requests < 256; ++requests) {
            ZRN_Status st = ZRN_STATUS_OK;
            const uint32_t frame = ZRN_DeviceSideFeed::DelimitRequest(counter, held.data(), count, endedByGap, st);
            if (frame == 0) break;
            if (frame > count) __builtin_trap();
            const std::vector<uint8_t> request(held.begin(), held.begin() + frame);
            const ntcipdevice::Answer answer = ntcipdevice::Process(Camera(), request, hdlc);
            // An answer carries at most 63 bindings.
            if (answer.args.size() > 3 * ZRN_MessageNtcip::MAX_RESPONSE_BINDINGS) __builtin_trap();
            counter.DropBytes(held.data(), count, frame);
        }
    }
    WaitUntilIdle(Camera());
    return 0;
}
