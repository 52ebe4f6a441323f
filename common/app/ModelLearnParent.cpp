/*
 * Guards the one running learn, an implementation object held in m_imp under m_mutex. Start builds
 * the object, makes it the sequence's parent and starts the sequence. Cancel and Detach fetch the
 * pointer under the lock and then work on the object outside it. OnImpFinished empties the slot
 * when the sequence ends, which lets the next Start through.
 */
#include "app/ModelLearnParent.h"
#include <new>
#include "app/ModelLearnParentImp.h"
#include "comm/Message.h"
#include "core/LogSite.h"
#include "core/Semaphore.h"

ZRN_SOURCE_FILE();

ZRN_ModelLearnParent::ZRN_ModelLearnParent() = default;

ZRN_ModelLearnParent::~ZRN_ModelLearnParent() {
    if (IsRunning()) {
        // Cancelled first, because the Detach below waits without a limit.
        Cancel();
        Detach(-1);
    }
}

bool ZRN_ModelLearnParent::IsRunning() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_imp != nullptr;
}

ZRN_Status ZRN_ModelLearnParent::Start(ZRN_Message* sequence, TakeFoundDevice takeFoundDevice) {
    std::shared_ptr<ZRN_ModelLearnParentImp> imp;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_imp) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        if (!sequence) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        ZRN_ModelLearnParentImp* made = new (std::nothrow) ZRN_ModelLearnParentImp(this, std::move(takeFoundDevice));
        if (!made) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        imp.reset(made);
        imp->SetOwner(m_model);
        ZRN_Status st = imp->AddChild(sequence);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        // From here the object keeps itself alive, even after a Detach, until its sequence
        // finishes or DropSelf breaks the cycle.
        imp->KeepSelf(imp);
        m_imp = imp;
    }
    // Started with the mutex free, since OnImpFinished takes it on the Worker. m_imp is already
    // set, so a sequence that ends at once still finds its slot to clear.
    ZRN_Status st = sequence->Start(0);
    if (st != ZRN_STATUS_OK) {
        // Undoes the child link, the self reference and the slot; a slot left filled would make
        // every later Start fail.
        imp->RemoveChild(sequence);
        imp->DropSelf();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_imp == imp) m_imp.reset();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ModelLearnParent::Cancel() {
    std::shared_ptr<ZRN_ModelLearnParentImp> imp;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        imp = m_imp;
    }
    if (!imp) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    return imp->CancelChildren();
}

ZRN_Status ZRN_ModelLearnParent::Detach(int32_t waitMs) {
    std::shared_ptr<ZRN_ModelLearnParentImp> imp;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The slot is empty before the wait begins, so IsRunning is already false; the local
        // pointer keeps the object alive meanwhile.
        imp.swap(m_imp);
    }
    if (!imp) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    return imp->WaitIdle(waitMs < 0 ? ZRN_INFINITE : static_cast<uint32_t>(waitMs));
}

void ZRN_ModelLearnParent::OnImpFinished(const ZRN_ModelLearnParentImp* imp) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // After a Detach the slot is null or holds a newer learn, which must stay.
    if (m_imp.get() == imp) m_imp.reset();
}
