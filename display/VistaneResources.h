#pragma once
#include <cstdint>
#include <vector>
#include "scene/VideoSceneMultiChannel.h"

// The display program's own pictures for its scene: the twelve 32 x 32 frames of the waiting
// animation (a ring of dots whose bright dot goes round) and the 16 x 16 error icon (a red disc
// with a white cross on opaque black, the transparent colour) as a bitmap file in memory.
class ZRN_VistaneResources {
public:
    static std::vector<ZRN_VideoSceneMultiChannel::Bitmap> GetWaitingAnimation();
    static std::vector<uint8_t> GetErrorIcon();
};
