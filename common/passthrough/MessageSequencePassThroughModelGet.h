#pragma once
#include "passthrough/MessageSequencePassThrough.h"

// The model query of a relayed camera: answers model type 8 ("Generic Camera") at once.
class ZRN_MessageSequencePassThroughModelGet : public ZRN_MessageSequencePassThrough {
public:
    ZRN_Status RunStep() override;
};
