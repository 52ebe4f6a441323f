#pragma once
#include "javelin/MessageSequenceJavelinToggle.h"

// Operation 99 on a Javelin link: auto focus on (argument not 0) or off, by the camera's toggle
// when its status says otherwise. No result.
class ZRN_MessageSequenceJavelinAutoFocusSet : public ZRN_MessageSequenceJavelinToggle {
public:
    ZRN_MessageSequenceJavelinAutoFocusSet();
    ~ZRN_MessageSequenceJavelinAutoFocusSet() override;
};
