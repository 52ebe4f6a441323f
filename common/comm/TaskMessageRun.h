#pragma once
#include "core/Task.h"

class ZRN_Message;

// Runs a started message on the Worker.
class ZRN_TaskMessageRun : public ZRN_Task {
public:
    explicit ZRN_TaskMessageRun(ZRN_Message* message) : m_message(message) {}
    // The message's Run; 0 whatever it answers (201 without a message).
    ZRN_Status Run() override;

private:
    ZRN_Message* m_message;
};
