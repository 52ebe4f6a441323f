#pragma once
#include <cstdint>
#include "camera/Camera.h"

// The provisional camera the learn link sequence talks through while it probes a link: model
// -1 on the probed protocol, no camera parameters, no features. It accepts every model reply
// and prepares the link's communication parameters for the protocol.
class ZRN_CameraLearn : public ZRN_Camera {
public:
    explicit ZRN_CameraLearn(int32_t protocol);
    ~ZRN_CameraLearn() override;

    // Accepts every reply: 0.
    ZRN_Status VerifyModelReply(ZRN_Message* reply) override;
    // The protocol's link defaults, keeping what the link address fixed already: on a serial
    // link the baud list, data bits, parity and stop bits the address lacks and the response
    // time-out; on Ethernet baud field 1, a 2000 ms time-out and the protocol's port when the
    // address has none. 201 for a protocol without defaults on that link, 102 without
    // communication parameters.
    ZRN_Status SetDefaultCommParams();
};
