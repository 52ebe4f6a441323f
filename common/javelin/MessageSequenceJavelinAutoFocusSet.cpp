/*
 * Supplies the shared toggle sequence, which holds the steps, with the auto focus data: toggle
 * byte 0x10, texts, and 1, the place of auto focus among the status reply's results.
 */
#include "javelin/MessageSequenceJavelinAutoFocusSet.h"

namespace {
const ZRN_MessageSequenceJavelinToggle::Description kAutoFocus = {
    1,
    0x10,
    L"<ToggleAutoFocus>",
    L"Auto Focus Set step %d",
    L"Auto Focus Set step %d. --- Success",
    L"Ignoring command since auto focus is already on.",
    L"Ignoring command since auto focus is already off.",
    false,
};
}  // namespace

ZRN_MessageSequenceJavelinAutoFocusSet::ZRN_MessageSequenceJavelinAutoFocusSet()
    : ZRN_MessageSequenceJavelinToggle(kAutoFocus) {}

ZRN_MessageSequenceJavelinAutoFocusSet::~ZRN_MessageSequenceJavelinAutoFocusSet() = default;
