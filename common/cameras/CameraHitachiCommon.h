#pragma once
#include "camera/Camera.h"

// The link defaults the block cameras share.
class ZRN_CameraHitachiCommon {
public:
    // Baud rates 4800, 9600, 19200, 38400, 57600 (the x35 camera starts at 38400), stepping
    // from the first; 8 data bits, even parity, 1 stop bit, 120 ms response time-out and a
    // 101 ms send gap.
    static ZRN_Status SetLinkDefaults(ZRN_Camera& camera, bool x35);
};
