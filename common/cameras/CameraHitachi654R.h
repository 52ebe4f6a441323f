#pragma once
#include "camera/Camera.h"

// The x35 colour/night block camera inside the maker's positioners (model 2), reached over the
// internal-camera protocol (2).
class ZRN_CameraHitachi654R : public ZRN_Camera {
public:
    ZRN_CameraHitachi654R();
    ~ZRN_CameraHitachi654R() override;

    // Model byte 128 with version 4 to 7; another reply is 103.
    ZRN_Status VerifyModelReply(ZRN_Message* reply) override;
};
