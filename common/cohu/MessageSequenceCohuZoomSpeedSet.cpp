/*
 * Runs the zoom speed change through RunLatchToggle of the base class, with a table that puts the
 * latch status on the same 0 to 0xFFFF scale as the request.
 */
#include "cohu/MessageSequenceCohuZoomSpeedSet.h"
#include "camera/Camera.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

const ZRN_MessageSequenceCohu::LatchToggle* Shape() {
    static const ZRN_MessageSequenceCohu::LatchToggle shape = {
        L"Zoom Speed Set step %d",
        L"Zoom Speed Set step %d. --- Success",
        L"Corvane did not respond to Get Zoom Speed Request",
        -1,
        L"LL",
        L"<ToggleZoomSpeed>",
        [](const uint32_t(&latch)[5]) -> int32_t { return MapRange(static_cast<int32_t>(latch[2]), 0, 1, 0, 0xFFFF); },
        [](int32_t state, int32_t request) -> const wchar_t* {
            // State and request are compared by half, not by value: state 0 with request 0x4000 is
            // low on both sides and is ignored, while 0x7FFF already counts as high.
            if (state < 0x7FFF && request < 0x7FFF) return L"Ignoring command since zoom speed is already low.";
            if (state >= 0x7FFF && request >= 0x7FFF) return L"Ignoring command since zoom speed is already high.";
            return nullptr;
        },
        0,
        -1,
        -1,
        true,
    };
    return &shape;
}

}  // namespace

ZRN_MessageSequenceCohuZoomSpeedSet::ZRN_MessageSequenceCohuZoomSpeedSet() = default;

ZRN_MessageSequenceCohuZoomSpeedSet::~ZRN_MessageSequenceCohuZoomSpeedSet() = default;

ZRN_Status ZRN_MessageSequenceCohuZoomSpeedSet::RunStep() { return RunLatchToggle(ZRN_THIS_SOURCE_FILE, *Shape(), m_state, m_request); }
