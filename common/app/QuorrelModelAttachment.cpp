/*
 * Calls OnDetach before the fields change, so it still sees the old model and value.
 */
#include "app/QuorrelModelAttachment.h"

int32_t ZRN_QuorrelModelAttachment::Attach(ZRN_QuorrelModel* model, int32_t value) {
    if (m_model) OnDetach(m_model);
    m_model = model;
    m_value = value;
    if (m_model) OnAttach(m_model);
    return 0;
}
