/*
 * Supplies the wiper's side of a latch toggle and leaves the stepping to RunLatchToggle in the
 * base class. RunStep passes one shared constant table along with this object's m_state and
 * m_request.
 */
#include "cohu/MessageSequenceCohuWiperSet.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

const ZRN_MessageSequenceCohu::LatchToggle* Shape() {
    static const ZRN_MessageSequenceCohu::LatchToggle shape = {
        L"Wiper Set step %d",
        L"Wiper Set step %d. --- Success",
        L"Corvane did not respond to Get Wiper Request",
        -1,
        L"L3",
        L"<ToggleWiper>",
        [](const uint32_t(&latch)[5]) -> int32_t { return static_cast<int32_t>(latch[4]); },
        [](int32_t state, int32_t request) -> const wchar_t* {
            // Request 2 matches neither test, so one full cycle is never skipped, whatever the
            // state. A state still at -1 skips nothing either.
            if (state == 1 && request == 1) return L"Ignoring command since wiper is already on.";
            if (state == 0 && request == 0) return L"Ignoring command since wiper is already off.";
            return nullptr;
        },
        0,
        2,  // one wipe: on and off again
        0,
        false,
    };
    return &shape;
}

}  // namespace

ZRN_MessageSequenceCohuWiperSet::ZRN_MessageSequenceCohuWiperSet() = default;

ZRN_MessageSequenceCohuWiperSet::~ZRN_MessageSequenceCohuWiperSet() = default;

ZRN_Status ZRN_MessageSequenceCohuWiperSet::RunStep() { return RunLatchToggle(ZRN_THIS_SOURCE_FILE, *Shape(), m_state, m_request); }
