#include "camera/TestMessageParent.h"
#include "comm/Message.h"
#include "core/Condition.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_TestMessageParent::OnChildDone(ZRN_Message* child) {
    if (!child) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (child->GetStatus() != ZRN_STATUS_OK) return ChildDone(child);
    if (m_completion) m_completion->Set();
    return ZRN_STATUS_OK;
}
