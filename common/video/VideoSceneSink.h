#pragma once
#include <cstdint>
#include <string>
#include "core/Color.h"
#include "core/Size.h"
#include "core/Status.h"
#include "video/VideoFormatInfo.h"

class ZRN_VideoComponent;
class ZRN_VideoDevice;
class ZRN_VideoFrame;
class ZRN_VideoFrameAllocator;

// The scene a pipeline feeds, as its components see it: it takes the display format, the frames
// and the components' status texts, and lends its device to the stages that draw on it. The scene
// library implements it; a component keeps the one it was given without owning it.
//
// Threads: the components call it from their own threads (source, decoder, output) as well as
// from the owner's, some of them while they hold their own lock; each call takes the scene's lock.
class ZRN_VideoSceneSink {
public:
    virtual ~ZRN_VideoSceneSink() = default;

    // The display size and the format of the frames to come, with the pool they come from.
    virtual ZRN_Status SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                        ZRN_VideoFrameAllocator* allocator) = 0;
    // A frame the output presents now; the scene copies what it needs and keeps no reference.
    virtual ZRN_Status OnFrame(ZRN_VideoComponent* component, ZRN_VideoFrame* frame) = 0;
    // The status text of the component's pipeline in the colour given, shown for the time given
    // (0: until replaced); initialise gives its element the first font and rectangle again.
    virtual ZRN_Status ShowStatusText(ZRN_VideoComponent* component, const std::wstring& text, const ZRN_Color& color,
                                      uint32_t milliseconds, bool initialise) = 0;
    // Hides the status text of the component's pipeline.
    virtual ZRN_Status HideStatusText(ZRN_VideoComponent* component) = 0;
    // Deletes every status element.
    virtual ZRN_Status DeleteMarkedElements() = 0;
    // The scene's rendering device; null while it has none.
    virtual ZRN_VideoDevice* GetDevice() = 0;
};
