// Requests that a manager sends to the NTCIP device side, in a datagram or (first byte odd) in an
// HDLC frame: parsed, checked against the community, answered from and applied to a camera
// object whose device properties carry a text overlay, and the answer written out.
#include <algorithm>
#include <vector>
#include "core/Clock.h"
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
    const std::vector<uint8_t> datagram(data + 1, data + size);
    const ntcipdevice::Answer answer = ntcipdevice::Process(Camera(), datagram, hdlc);
    // An answer carries at most 63 bindings.
    if (answer.args.size() > 3 * ZRN_MessageNtcip::MAX_RESPONSE_BINDINGS) __builtin_trap();
    WaitUntilIdle(Camera());
    return 0;
}
