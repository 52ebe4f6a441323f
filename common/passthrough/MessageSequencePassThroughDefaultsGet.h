#pragma once
#include "passthrough/MessageSequencePassThrough.h"

// The defaults query of a relayed camera: every setting counts as read, nothing is sent.
class ZRN_MessageSequencePassThroughDefaultsGet : public ZRN_MessageSequencePassThrough {
public:
    ZRN_Status RunStep() override;
};
