#pragma once
#include <cstdint>
#include "hitachi/MessageSequenceHitachi454R.h"

// Operation 16 on a link of protocol 2: reads the camera's model code (E1ED) and version code
// (E1EE). Results: model code, version code. The camera object decides what the pair means.
class ZRN_MessageSequenceHitachi454RModelGet : public ZRN_MessageSequenceHitachi454R {
public:
    ZRN_MessageSequenceHitachi454RModelGet();
    ~ZRN_MessageSequenceHitachi454RModelGet() override;

    ZRN_Status RunStep() override;

    uint32_t m_modelCode = 0;
    uint32_t m_versionCode = 0;
};
