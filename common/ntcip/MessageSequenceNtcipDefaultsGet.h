#pragma once
#include "ntcip/MessageSequenceNtcip.h"

// The defaults of an NTCIP camera: nothing is sent; what NTCIP cannot report is marked as read
// with fixed values (ZRN_Camera::ApplyNtcipCameraDefaults).
class ZRN_MessageSequenceNtcipDefaultsGet : public ZRN_MessageSequenceNtcip {
public:
    ZRN_MessageSequenceNtcipDefaultsGet();
    ~ZRN_MessageSequenceNtcipDefaultsGet() override;

    ZRN_Status RunStep() override;
};
