#pragma once
#include <cstdint>
#include <functional>
#include "core/Task.h"

// Delivers a private message on the UI thread to the main window's active view, synchronously.
// The view installs itself as the receiver for its life (the program's start-up makes the view
// with the main window); a message that finds no receiver is logged and dropped.
class ZRN_SendWindowMessageTask : public ZRN_Task {
public:
    using Receiver = std::function<void(uint32_t message, uintptr_t first, intptr_t second)>;

    ZRN_SendWindowMessageTask(uint32_t message, uintptr_t first, intptr_t second);
    ZRN_Status Run() override;

    // The active view's handler, with the object that installs it (an empty function: none). A
    // later receiver replaces an earlier one; ClearReceiver takes out only its owner's. Set and
    // used on the UI thread.
    static void SetReceiver(Receiver receiver, const void* owner = nullptr);
    static void ClearReceiver(const void* owner);
    static bool HasReceiver();

private:
    uint32_t m_message;
    uintptr_t m_first;
    intptr_t m_second;
};
