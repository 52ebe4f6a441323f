/*
 * Supplies the shared toggle sequence, which holds the steps, with the camera power data: toggle
 * byte 0x40, texts, and 2, the place of camera power among the status reply's results.
 */
#include "javelin/MessageSequenceJavelinCameraPowerSet.h"

namespace {
const ZRN_MessageSequenceJavelinToggle::Description kCameraPower = {
    2,
    0x40,
    L"<ToggleCameraPower>",
    L"Camera Power Set step %d",
    L"Camera Power Set step %d. --- Success",
    L"Ignoring command since camera power is already on.",
    L"Ignoring command since camera power is already off.",
    true,
};
}  // namespace

ZRN_MessageSequenceJavelinCameraPowerSet::ZRN_MessageSequenceJavelinCameraPowerSet()
    : ZRN_MessageSequenceJavelinToggle(kCameraPower) {}

ZRN_MessageSequenceJavelinCameraPowerSet::~ZRN_MessageSequenceJavelinCameraPowerSet() = default;
