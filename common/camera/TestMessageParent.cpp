#include "camera/TestMessageParent.h"
#include "comm/Message.h"
#include "core/Condition.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_TestMessageParent::OnChildDone(ZRN_Message* child) {
    if (!child) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // A failed child, or one that finished after the test gave up on it and cancelled its
    // children, has nobody left to read it: it goes at once.
    if (child->GetStatus() != ZRN_STATUS_OK || IsAborted()) {
        ChildDone(child);
        child->Release();
        return ZRN_STATUS_OK;
    }
    if (m_completion) m_completion->Set();
    return ZRN_STATUS_OK;
}
