#pragma once
#include "video/VideoComponent.h"

// The base of the components that start a pipeline: they have no inputs.
class ZRN_VideoSource : public ZRN_VideoComponent {
public:
    explicit ZRN_VideoSource(uintptr_t identity);
    ~ZRN_VideoSource() override;
};
