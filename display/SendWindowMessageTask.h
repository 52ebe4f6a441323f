#pragma once
#include <cstdint>
#include <functional>
#include "core/Task.h"

// Delivers a private message on the UI thread to the main window's active view, synchronously.
// The window installs the receiver; without one nothing is sent.
class ZRN_SendWindowMessageTask : public ZRN_Task {
public:
    using Receiver = std::function<void(uint32_t message, uintptr_t first, intptr_t second)>;

    ZRN_SendWindowMessageTask(uint32_t message, uintptr_t first, intptr_t second);
    ZRN_Status Run() override;

    // The active view's handler (an empty function: none). Set and used on the UI thread.
    static void SetReceiver(Receiver receiver);

private:
    uint32_t m_message;
    uintptr_t m_first;
    intptr_t m_second;
};
