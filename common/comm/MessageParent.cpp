/*
 * Keeps a tree of messages: a parent queues its children, unlinks them as they finish and cancels
 * them downwards. Each link has two halves, the child's m_parent and its place in the parent's
 * m_children, and AddChild and RemoveChild update both. CancelChildren sets the abort event;
 * drained follows at once if the node has no children, or from ChildDone when the last child of a
 * cancelled root leaves. WaitIdle waits for that event, while IsAborted and Delay look at the
 * root's abort event.
 */
#include "comm/MessageParent.h"
#include "comm/Message.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
unsigned long long AsNumber(const void* p) { return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)); }
}  // namespace

ZRN_MessageParent::ZRN_MessageParent() = default;

ZRN_MessageParent::~ZRN_MessageParent() {
    // In a destructor this call reaches the version of this class, not an override, because the
    // derived part is already gone.
    CancelChildren();
    for (ZRN_Message* child : m_children.TakeAll()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"MessageParent - In progress message 0x%016llX being cancelled by parent 0x%016llX",
                AsNumber(child), AsNumber(this));
        ZRN_LOG(ZRN_LOG_ERROR, L"                The message may be orphaned!");
        if (child) child->SetParent(nullptr);
    }
}

ZRN_Status ZRN_MessageParent::CancelChildren() {
    // Set before the lock is taken. If the last child leaves before the lock, the count below is
    // zero and drained is set here; if it leaves later, ChildDone sees the abort and sets it. The
    // other order could miss both.
    m_abort.Set();
    ZRN_Lock lock(m_children.GetLock());
    if (m_children.GetCount() == 0) {
        m_drained.Set();
        return ZRN_STATUS_OK;
    }
    // Locks are taken from the root downwards: a child locks only its own queue.
    m_children.ForEach([](ZRN_Message*& child) {
        if (child) child->CancelChildren();
    });
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageParent::AddChild(ZRN_Message* message) {
    if (!message) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_MessageParent* expected = nullptr;
    // Claiming the parent pointer first lets one of two competing parents win; the loser queues
    // nothing.
    if (!message->m_parent.compare_exchange_strong(expected, this, std::memory_order_acq_rel))
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_children.Push(message);
    return ZRN_STATUS_OK;
}

ZRN_Message* ZRN_MessageParent::RemoveChild(ZRN_Message* message) {
    if (!message) return nullptr;
    if (!m_children.Remove(message)) return nullptr;
    ZRN_MessageParent* expected = this;
    // Cleared only while it still names this node, so a link to another parent is left alone.
    message->m_parent.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    return message;
}

ZRN_Status ZRN_MessageParent::ChildDone(ZRN_Message* message) {
    if (message) RemoveChild(message);
    ZRN_Lock lock(m_children.GetLock());
    if (m_children.GetCount() == 0 && GetParent() == nullptr && m_abort.IsSet()) m_drained.Set();
    return ZRN_STATUS_OK;
}

ZRN_Message* ZRN_MessageParent::GetFirstChild() {
    ZRN_Message* first = nullptr;
    m_children.PeekFront(first);
    return first;
}

size_t ZRN_MessageParent::GetChildCount() { return m_children.GetCount(); }

void ZRN_MessageParent::ReleaseChildren() {
    ZRN_Message* child = nullptr;
    // A zero wait ends the loop once the queue has nothing to give.
    while (m_children.WaitPop(0, child) == ZRN_STATUS_OK) {
        if (!child) continue;
        // Unlinked before the release, because PrepareReuse refuses a node that still has a
        // parent.
        child->SetParent(nullptr);
        child->Release();
    }
}

ZRN_MessageParent* ZRN_MessageParent::GetRoot() {
    ZRN_MessageParent* node = this;
    for (ZRN_MessageParent* up = node->GetParent(); up; up = node->GetParent()) node = up;
    return node;
}

bool ZRN_MessageParent::IsAborted() { return GetRoot()->m_abort.IsSet(); }

ZRN_Status ZRN_MessageParent::Delay(uint32_t ms) {
    return GetRoot()->m_abort.Wait(ms) == ZRN_STATUS_OK ? ZRN_STATUS_OK : ZRN_STATUS_TIME_OUT;
}

ZRN_Status ZRN_MessageParent::WaitIdle(uint32_t ms) {
    return m_drained.Wait(ms) == ZRN_STATUS_OK ? ZRN_STATUS_OK : ZRN_STATUS_TIME_OUT;
}

ZRN_Status ZRN_MessageParent::PrepareReuse() {
    ZRN_MessageParent* parent = GetParent();
    if (parent) {
        ZRN_LOG(ZRN_LOG_ERROR, L"MessageParent - 0x%016llX still owned by parent 0x%016llX", AsNumber(this),
                AsNumber(parent));
        return ZRN_STATUS_OPERATION_FAILED;
    }
    // Without this a reused node would still count as cancelled, and WaitIdle would return at
    // once.
    m_abort.Reset();
    m_drained.Reset();
    return ZRN_STATUS_OK;
}
