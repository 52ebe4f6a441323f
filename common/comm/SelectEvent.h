#pragma once
#include "core/CriticalSection.h"
#include "core/Status.h"

// The wake-up of a transport thread: a descriptor that select() and poll() can wait on together
// with the link's socket. Another thread sets it to end such a wait at once. Each Set makes the
// descriptor readable until a Reset consumes it; several Sets need as many Resets. It is an
// eventfd, so it is never open to the network.
class ZRN_SelectEvent {
public:
    ZRN_SelectEvent() = default;
    ~ZRN_SelectEvent();
    ZRN_SelectEvent(const ZRN_SelectEvent&) = delete;
    ZRN_SelectEvent& operator=(const ZRN_SelectEvent&) = delete;

    // ZRN_STATUS_INVALID_CALL when already open; ZRN_STATUS_OPERATION_FAILED when the system
    // gives no descriptor.
    ZRN_Status Open();
    ZRN_Status Close();
    // Wakes the waiter. ZRN_STATUS_INVALID_CALL when not open.
    ZRN_Status Set();
    // Consumes one wake-up; with none pending it returns 0 at once and never blocks.
    ZRN_Status Reset();
    // The descriptor to wait on, -1 when closed.
    int GetSocket();

private:
    ZRN_CriticalSection m_lock;
    int m_fd = -1;
};
