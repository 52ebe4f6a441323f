/*
 * Forwards the task's Run to the message it holds, failing only without one.
 */
#include "comm/TaskMessageRun.h"
#include "comm/Message.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_TaskMessageRun::Run() {
    if (!m_message) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_message->Run();
    return ZRN_STATUS_OK;
}
