#pragma once
#include "cohu/MessageSequenceCohu.h"

// Operation 17 on a Cohu link: the state that the Cohu protocol implies before anything is read
// from the camera (the camera's SetCohuCameraDefaults). Sends nothing. No argument, no result.
class ZRN_MessageSequenceCohuDefaultsGet : public ZRN_MessageSequenceCohu {
public:
    ZRN_MessageSequenceCohuDefaultsGet();
    ~ZRN_MessageSequenceCohuDefaultsGet() override;

    ZRN_Status RunStep() override;
};
