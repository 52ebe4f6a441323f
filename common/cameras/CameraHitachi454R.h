#pragma once
#include "camera/Camera.h"

// The x23 colour/night block camera inside the maker's positioners (model 1), reached over the
// internal-camera protocol (2).
class ZRN_CameraHitachi454R : public ZRN_Camera {
public:
    ZRN_CameraHitachi454R();
    ~ZRN_CameraHitachi454R() override;

    // Model byte 65 with type 1; another reply is 103.
    ZRN_Status VerifyModelReply(ZRN_Message* reply) override;
};
