/*
 * Passes a toolbar's model attachment events on to its own AttachModel and DetachModel; without an
 * owner nothing happens, and the answer is 0.
 */
#include "BaseToolBarModelView.h"
#include "BaseToolBar.h"

ZRN_BaseToolBarModelView::ZRN_BaseToolBarModelView(ZRN_BaseToolBar* owner) : ZRN_QuorrelModelViewForwarderT(owner) {}

int32_t ZRN_BaseToolBarModelView::OnAttach(ZRN_QuorrelModel* model) {
    if (m_owner) m_owner->AttachModel(model);
    return 0;
}

int32_t ZRN_BaseToolBarModelView::OnDetach(ZRN_QuorrelModel* model) {
    if (m_owner) m_owner->DetachModel(model);
    return 0;
}
