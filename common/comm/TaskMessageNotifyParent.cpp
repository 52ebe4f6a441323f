/*
 * Carries one message pointer from Get to Run, which calls that message's NotifyParent; tasks are
 * recycled through a shared pool.
 */
#include "comm/TaskMessageNotifyParent.h"
#include <new>
#include "comm/Message.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_ObjectPool<ZRN_TaskMessageNotifyParent>& ZRN_TaskMessageNotifyParent::GetPool() {
    static ZRN_ObjectPool<ZRN_TaskMessageNotifyParent> pool(L"TaskMsgNotify");
    return pool;
}

ZRN_TaskMessageNotifyParent* ZRN_TaskMessageNotifyParent::Get(ZRN_Message* message) {
    ZRN_TaskMessageNotifyParent* task = GetPool().Get();
    // An empty pool is no failure: the heap supplies the task, and Release later offers it to the
    // pool too.
    if (!task) task = new (std::nothrow) ZRN_TaskMessageNotifyParent;
    if (!task) {
        ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        return nullptr;
    }
    task->m_message = message;
    return task;
}

void ZRN_TaskMessageNotifyParent::Release() {
    ZRN_TaskMessageNotifyParent* self = this;
    // Touch no member after this line: the task now belongs to the pool or is gone.
    if (GetPool().Return(self) != ZRN_STATUS_OK) delete this;
}

ZRN_Status ZRN_TaskMessageNotifyParent::Reset() {
    m_message = nullptr;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TaskMessageNotifyParent::Run() {
    if (!m_message) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_message->NotifyParent();
    return ZRN_STATUS_OK;
}
