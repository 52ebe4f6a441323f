#pragma once
#include "comm/ObjectPool.h"
#include "core/Task.h"

class ZRN_Message;

// Delivers a finished message to its parent on the Worker. Tasks come from the pool
// "TaskMsgNotify" and go back to it when the Worker releases them.
class ZRN_TaskMessageNotifyParent : public ZRN_Task {
public:
    // A task for the message from the pool or newly made; null (logged) when none can be had.
    static ZRN_TaskMessageNotifyParent* Get(ZRN_Message* message);
    static ZRN_ObjectPool<ZRN_TaskMessageNotifyParent>& GetPool();

    ZRN_TaskMessageNotifyParent() = default;
    // Back to the pool; a task the pool refuses deletes itself.
    void Release() override;
    // Forgets the message.
    ZRN_Status Reset() override;
    // The message's NotifyParent; 0 whatever it answers (201 without a message).
    ZRN_Status Run() override;

private:
    ZRN_Message* m_message = nullptr;
};
