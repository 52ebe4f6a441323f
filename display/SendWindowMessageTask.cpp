/*
 * Hands a message number and two values to one process-wide receiver function when the task runs.
 * SetReceiver installs that function together with an owner key, Run calls it synchronously, and
 * ClearReceiver removes it only for the matching key. The shared slot has no lock, so these calls
 * belong on one thread.
 */
#include "display/SendWindowMessageTask.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
struct InstalledReceiver {
    ZRN_SendWindowMessageTask::Receiver receiver;
    const void* owner = nullptr;
};

InstalledReceiver& TheReceiver() {
    static InstalledReceiver installed;
    return installed;
}
}  // namespace

ZRN_SendWindowMessageTask::ZRN_SendWindowMessageTask(uint32_t message, uintptr_t first, intptr_t second)
    : m_message(message), m_first(first), m_second(second) {}

ZRN_Status ZRN_SendWindowMessageTask::Run() {
    // A copy: the receiver may replace itself while it runs.
    Receiver receiver = TheReceiver().receiver;
    if (!receiver) {
        // Only after the window has gone (a state command that ended during the exit).
        ZRN_LOG(ZRN_LOG_INFO, L"No view takes message 0x%04X", static_cast<unsigned>(m_message));
        return ZRN_STATUS_OK;
    }
    receiver(m_message, m_first, m_second);
    return ZRN_STATUS_OK;
}

void ZRN_SendWindowMessageTask::SetReceiver(Receiver receiver, const void* owner) {
    InstalledReceiver& installed = TheReceiver();
    installed.receiver = std::move(receiver);
    installed.owner = installed.receiver ? owner : nullptr;
}

void ZRN_SendWindowMessageTask::ClearReceiver(const void* owner) {
    InstalledReceiver& installed = TheReceiver();
    // A view that goes after its successor installed itself must not take the successor out: with
    // owner B installed, ClearReceiver(A) changes nothing.
    if (installed.owner != owner) return;
    installed.receiver = nullptr;
    installed.owner = nullptr;
}

bool ZRN_SendWindowMessageTask::HasReceiver() { return static_cast<bool>(TheReceiver().receiver); }
