#pragma once
#include "app/QuorrelModelViewForwarderT.h"

class ZRN_BaseToolBar;

// A toolbar's attachment to the model, as a panel has one.
class ZRN_BaseToolBarModelView : public ZRN_QuorrelModelViewForwarderT<ZRN_BaseToolBar> {
public:
    // Made where the owner's class is complete (the source file of this class).
    explicit ZRN_BaseToolBarModelView(ZRN_BaseToolBar* owner);
    int32_t OnAttach(ZRN_QuorrelModel* model) override;
    int32_t OnDetach(ZRN_QuorrelModel* model) override;
};
