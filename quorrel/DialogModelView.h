#pragma once
#include "app/QuorrelModelViewForwarderT.h"

class ZRN_ModelViewDialog;

// A panel's attachment to the model: the model's events go to the panel's handlers of the same
// names; attaching and detaching subscribe the panel to the model's sources and back.
class ZRN_DialogModelView : public ZRN_QuorrelModelViewForwarderT<ZRN_ModelViewDialog> {
public:
    // Made where the owner's class is complete (the source file of this class).
    explicit ZRN_DialogModelView(ZRN_ModelViewDialog* owner);
    int32_t OnAttach(ZRN_QuorrelModel* model) override;
    int32_t OnDetach(ZRN_QuorrelModel* model) override;
};
