#pragma once
#include "camera/Camera.h"

// The HD x20 colour/night block camera inside the maker's positioners (model 11), reached over
// the internal-camera protocol (2).
class ZRN_CameraHitachiDisc220 : public ZRN_Camera {
public:
    ZRN_CameraHitachiDisc220();
    ~ZRN_CameraHitachiDisc220() override;

    // Model byte 225 with type 132; another reply is 103.
    ZRN_Status VerifyModelReply(ZRN_Message* reply) override;
};
