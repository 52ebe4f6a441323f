/*
 * Forwards progress and failure reports alike to one function pointer, and drops them while none
 * is set.
 */
#include "zov/MessageCallbackPfn.h"

ZRN_MessageCallbackPfn::~ZRN_MessageCallbackPfn() = default;

void ZRN_MessageCallbackPfn::OnProgress(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs,
                                        uint32_t percent) {
    if (m_function) m_function(cookie, status, phase, elapsedMs, percent);
}

// The detail text goes no further, as the function's signature has no parameter for it.
void ZRN_MessageCallbackPfn::OnFailed(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs,
                                      uint32_t stoppedAt, const std::wstring&) {
    if (m_function) m_function(cookie, status, phase, elapsedMs, stoppedAt);
}
