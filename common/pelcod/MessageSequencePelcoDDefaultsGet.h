#pragma once
#include "pelcod/MessageSequencePelcoD.h"

// Operation 17 on a Pelco-D link: sends nothing. It sets the limits that Pelco-D cannot read
// and marks as read every setting that the connected camera cannot report
// (ZRN_Camera::SetPelcoDCameraDefaults). No argument, no result.
class ZRN_MessageSequencePelcoDDefaultsGet : public ZRN_MessageSequencePelcoD {
public:
    ZRN_MessageSequencePelcoDDefaultsGet();
    ~ZRN_MessageSequencePelcoDDefaultsGet() override;

    ZRN_Status RunStep() override;
};
