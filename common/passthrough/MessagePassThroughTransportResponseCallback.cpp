/*
 * Ends a relayed request when the camera-side message does, whether it finished or failed;
 * progress reports in between are ignored.
 */
#include "passthrough/MessagePassThroughTransportResponseCallback.h"
#include "passthrough/MessagePassThrough.h"

void ZRN_MessagePassThroughTransportResponseCallback::OnProgress(uintptr_t cookie, ZRN_Status status, int32_t phase,
                                                                 uint32_t, uint32_t percent) {
    const bool finished = phase == 1 && percent == 100;
    const bool failed = phase == 0 && status != ZRN_STATUS_OK;
    if (!finished && !failed) return;
    // The exchange tests and sets the flag in one step, so two end reports, even on different
    // threads, cannot both relay.
    if (m_relayed.exchange(true)) return;
    auto* request = reinterpret_cast<ZRN_MessagePassThrough*>(cookie);
    if (request) request->RelayResponse(m_message);
}
