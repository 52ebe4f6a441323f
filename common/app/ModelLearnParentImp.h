#pragma once
#include <memory>
#include "app/BaseModelCallbackT.h"
#include "app/ModelLearnParent.h"
#include "comm/MessageParent.h"

// The message parent of one running learn sequence. Its ownership is shared: the learn parent
// holds it while it runs, the implementation holds itself until its sequence has finished, and a
// Detach that waits for its idle event holds it for the wait.
class ZRN_ModelLearnParent::ZRN_ModelLearnParentImp : public ZRN_BaseModelCallbackT<ZRN_MessageParent> {
public:
    ZRN_ModelLearnParentImp(ZRN_ModelLearnParent* parent, TakeFoundDevice takeFoundDevice);
    ~ZRN_ModelLearnParentImp() override;

    // On the Worker when the sequence has finished: reports the devices and the end (see the
    // learn parent) and lets the implementation go.
    ZRN_Status OnChildDone(ZRN_Message* child) override;

    void KeepSelf(const std::shared_ptr<ZRN_ModelLearnParentImp>& self) { m_self = self; }
    void DropSelf() { m_self.reset(); }

private:
    ZRN_ModelLearnParent* m_parent;
    TakeFoundDevice m_takeFoundDevice;
    std::shared_ptr<ZRN_ModelLearnParentImp> m_self;
};
