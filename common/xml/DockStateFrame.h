#pragma once
#include <cstdint>

// What the dock-state record asks of the frame it is captured from or applied to.
class ZRN_DockStateFrame {
public:
    enum ZRN_eBarKind : int32_t {
        ZRN_BAR_NONE = 0,   // the frame has no bar with the id
        ZRN_BAR_DOCK = 1,   // a dock site (it holds other bars)
        ZRN_BAR_OTHER = 2,  // a toolbar or the status bar
        ZRN_BAR_PANE = 3,   // a resizable docking panel
    };
    virtual ~ZRN_DockStateFrame() = default;
    virtual void GetFrameSize(int32_t& width, int32_t& height) const = 0;
    virtual ZRN_eBarKind GetBarKind(uint32_t id) const = 0;
};
