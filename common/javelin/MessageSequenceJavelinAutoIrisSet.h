#pragma once
#include "javelin/MessageSequenceJavelinToggle.h"

// Operation 83 on a Javelin link: auto iris on (argument not 0) or off, by the camera's toggle
// when its status says otherwise. No result.
class ZRN_MessageSequenceJavelinAutoIrisSet : public ZRN_MessageSequenceJavelinToggle {
public:
    ZRN_MessageSequenceJavelinAutoIrisSet();
    ~ZRN_MessageSequenceJavelinAutoIrisSet() override;
};
