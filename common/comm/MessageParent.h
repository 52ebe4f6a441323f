#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "core/CollectionSafeWaitable.h"
#include "core/Condition.h"
#include "core/Status.h"

class ZRN_Message;

// A node of a message tree: the children it runs, the abort event that cancels the whole tree
// (only the root's is consulted) and the drained event that tells the root's owner that a
// cancelled tree has no children left. Children are not owned by the queue: a parent releases
// them explicitly.
class ZRN_MessageParent {
public:
    ZRN_MessageParent();
    // Cancels the tree below, then orphans (does not delete) the children still queued.
    virtual ~ZRN_MessageParent();
    ZRN_MessageParent(const ZRN_MessageParent&) = delete;
    ZRN_MessageParent& operator=(const ZRN_MessageParent&) = delete;

    // A child finished: called on the Worker, or, for a parent that runs its children off the
    // Worker (below), on the thread of the link that completed it.
    virtual ZRN_Status OnChildDone(ZRN_Message* child) = 0;
    // True for a parent whose link messages (physical children) may skip the Worker: one
    // started on another thread runs there at once, and the thread of the link that completes
    // it tells the parent itself (a wake-up less each way). Both happen only while the Worker
    // has nothing pending, so that what was posted to it before keeps its place. Such a parent
    // guards its state with a lock of its own (a completion may meet its other threads and a
    // report posted to the Worker later), starts children only where a write on its link may
    // happen at once, and in OnChildDone never blocks and never stops, deletes or waits for a
    // link: its owner does that on a thread of its own.
    virtual bool RunsChildrenOffTheWorker() const { return false; }
    // Signals the abort event of this node and of every node below it.
    virtual ZRN_Status CancelChildren();

    // Adopts a message without a parent: 200 for null, 201 for an adopted message.
    ZRN_Status AddChild(ZRN_Message* message);
    // Takes the message out of the children; the message when it was one, else null.
    ZRN_Message* RemoveChild(ZRN_Message* message);
    // Removes the child (when given); a cancelled root without children left signals drained.
    ZRN_Status ChildDone(ZRN_Message* message);
    ZRN_Message* GetFirstChild();
    size_t GetChildCount();
    // Takes every child off the queue and releases it.
    void ReleaseChildren();
    // True when the root of the tree was cancelled.
    bool IsAborted();
    // Waits up to ms on the root's abort event: 0 when the abort came, 203 when the time passed.
    ZRN_Status Delay(uint32_t ms);
    // Waits up to ms for the drained event: 0 or 203.
    ZRN_Status WaitIdle(uint32_t ms);
    // Resets both events of a node without a parent; an adopted node answers 105.
    ZRN_Status PrepareReuse();

    ZRN_MessageParent* GetParent() const { return m_parent.load(std::memory_order_acquire); }

protected:
    void SetParent(ZRN_MessageParent* parent) { m_parent.store(parent, std::memory_order_release); }
    ZRN_MessageParent* GetRoot();

    std::atomic<ZRN_MessageParent*> m_parent{nullptr};
    ZRN_CollectionSafeWaitable<ZRN_Message*> m_children;
    ZRN_Condition m_abort;
    ZRN_Condition m_drained;
};
