#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 17 on a link of protocol 2: sends nothing. It gives the camera object the fixed
// state of a block camera (ZRN_Camera::SetHitachiCameraDefaults). No argument, no result.
class ZRN_MessageSequenceHitachi454RDefaultsGet : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachi454RDefaultsGet();
    ~ZRN_MessageSequenceHitachi454RDefaultsGet() override;

    ZRN_Status RunStep() override;
};
