/*
 * Sets the camera power by passing the shared RunLatchToggle a constant description of the toggle,
 * while the state and the request live in the sequence object and so survive from one call to the
 * next.
 */
#include "cohu/MessageSequenceCohuCameraPowerSet.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

const ZRN_MessageSequenceCohu::LatchToggle* Shape() {
    static const ZRN_MessageSequenceCohu::LatchToggle shape = {
        L"Camera Power Set step %d",
        L"Camera Power Set step %d. --- Success",
        L"Corvane did not respond to Get Power Request",
        0,  // unknown: the toggle goes out
        L"LP",
        L"<ToggleCameraPower>",
        [](const uint32_t(&latch)[5]) -> int32_t { return latch[1] != 0 ? 1 : 2; },
        [](int32_t state, int32_t request) -> const wchar_t* {
            // Just two pairs suppress the toggle: 1 with 1 and 2 with 2. State 0 matches neither,
            // and request 3 gets past both lines in any state until it has become 1.
            if (state == 1 && request == 1) return L"Ignoring command since camera power is already on.";
            if (state == 2 && request == 2) return L"Ignoring command since camera power is already off.";
            return nullptr;
        },
        2000,
        3,  // a power cycle toggles twice
        1,
        false,
    };
    return &shape;
}

}  // namespace

ZRN_MessageSequenceCohuCameraPowerSet::ZRN_MessageSequenceCohuCameraPowerSet() = default;

ZRN_MessageSequenceCohuCameraPowerSet::~ZRN_MessageSequenceCohuCameraPowerSet() = default;

ZRN_Status ZRN_MessageSequenceCohuCameraPowerSet::RunStep() { return RunLatchToggle(ZRN_THIS_SOURCE_FILE, *Shape(), m_state, m_request); }
