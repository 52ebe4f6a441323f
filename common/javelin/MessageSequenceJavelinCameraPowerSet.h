#pragma once
#include "javelin/MessageSequenceJavelinToggle.h"

// Operation 172 on a Javelin link: camera power 1 on, 2 off, by the camera's toggle when its
// status says otherwise; any other value toggles, and 3 is a power cycle (two toggles,
// TOGGLE_WAIT_MS apart, and the wait after the second). No result.
class ZRN_MessageSequenceJavelinCameraPowerSet : public ZRN_MessageSequenceJavelinToggle {
public:
    ZRN_MessageSequenceJavelinCameraPowerSet();
    ~ZRN_MessageSequenceJavelinCameraPowerSet() override;
};
