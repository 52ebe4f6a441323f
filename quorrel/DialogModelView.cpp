/*
 * Passes the model's attach and detach calls on to the owning panel, doing nothing without an
 * owner and returning 0.
 */
#include "DialogModelView.h"
#include "ModelViewDialog.h"

ZRN_DialogModelView::ZRN_DialogModelView(ZRN_ModelViewDialog* owner) : ZRN_QuorrelModelViewForwarderT(owner) {}

int32_t ZRN_DialogModelView::OnAttach(ZRN_QuorrelModel* model) {
    if (m_owner) m_owner->AttachModel(model);
    return 0;
}

int32_t ZRN_DialogModelView::OnDetach(ZRN_QuorrelModel* model) {
    if (m_owner) m_owner->DetachModel(model);
    return 0;
}
