/*
 * Runs the stored close-up handler after the base class has hidden the list.
 */
#include "widgets/ListCtrlEditCombo.h"

void ZRN_ListCtrlEditCombo::hidePopup() {
    QComboBox::hidePopup();
    if (m_closeUp) m_closeUp();
}
