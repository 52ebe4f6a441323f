/*
 * Supplies the shared toggle sequence, which holds the steps, with the auto iris data: toggle byte
 * 0x08, texts, and 0, the place of auto iris among the status reply's results.
 */
#include "javelin/MessageSequenceJavelinAutoIrisSet.h"

namespace {
const ZRN_MessageSequenceJavelinToggle::Description kAutoIris = {
    0,
    0x08,
    L"<ToggleAutoIris>",
    L"Auto Iris Set step %d",
    L"Auto Iris Set step %d. --- Success",
    L"Ignoring command since auto iris is already on.",
    L"Ignoring command since auto iris is already off.",
    false,
};
}  // namespace

ZRN_MessageSequenceJavelinAutoIrisSet::ZRN_MessageSequenceJavelinAutoIrisSet()
    : ZRN_MessageSequenceJavelinToggle(kAutoIris) {}

ZRN_MessageSequenceJavelinAutoIrisSet::~ZRN_MessageSequenceJavelinAutoIrisSet() = default;
