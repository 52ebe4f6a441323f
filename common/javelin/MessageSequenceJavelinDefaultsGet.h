#pragma once
#include "javelin/MessageSequenceJavelin.h"

// Operation 17 on a Javelin link: the camera's Javelin defaults (ZRN_Camera::
// SetJavelinCameraDefaults). Nothing is sent. No argument, no result.
class ZRN_MessageSequenceJavelinDefaultsGet : public ZRN_MessageSequenceJavelin {
public:
    ZRN_MessageSequenceJavelinDefaultsGet();
    ~ZRN_MessageSequenceJavelinDefaultsGet() override;

    ZRN_Status RunStep() override;
};
