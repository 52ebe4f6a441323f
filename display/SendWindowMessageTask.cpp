#include "display/SendWindowMessageTask.h"

namespace {
ZRN_SendWindowMessageTask::Receiver& TheReceiver() {
    static ZRN_SendWindowMessageTask::Receiver receiver;
    return receiver;
}
}  // namespace

ZRN_SendWindowMessageTask::ZRN_SendWindowMessageTask(uint32_t message, uintptr_t first, intptr_t second)
    : m_message(message), m_first(first), m_second(second) {}

ZRN_Status ZRN_SendWindowMessageTask::Run() {
    Receiver receiver = TheReceiver();
    if (receiver) receiver(m_message, m_first, m_second);
    return ZRN_STATUS_OK;
}

void ZRN_SendWindowMessageTask::SetReceiver(Receiver receiver) { TheReceiver() = std::move(receiver); }
