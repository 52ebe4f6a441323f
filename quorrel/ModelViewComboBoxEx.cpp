/*
 * Selects a combo box item by its data, scanning the whole list so that the last match stays
 * current.
 */
#include "ModelViewComboBoxEx.h"

int ZRN_ModelViewComboBoxEx::SelectByItemData(intptr_t value) {
    setCurrentIndex(-1);
    int selected = -1;
    for (int i = 0; i < count(); ++i) {
        const QVariant data = itemData(i);
        if (data.isValid() && data.toLongLong() == static_cast<qlonglong>(value)) {
            setCurrentIndex(i);
            selected = i;
        }
    }
    return selected;
}
