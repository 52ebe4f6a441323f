/*
 * Fills a combo box with texts that carry an integer as item data, and selects by that integer.
 * AddItems loads the row texts and passes them to AddString, which finds the place. SelectItemData
 * can put a placeholder at index 0, which RemovePlaceholder takes out again.
 */
#include "widgets/ComboBoxEnum.h"
#include "core/ResourceStyles.h"
#include "core/TextHelpers.h"
#include "platform/ui/Controls.h"

namespace {
const char* const kSorted = "zrnSorted";
}

void ZRN_ComboBoxEnum::SetSorted(bool sorted) { setProperty(kSorted, sorted); }

// A value stored by SetSorted wins, also false; without one the CBS_SORT bit of the style decides.
bool ZRN_ComboBoxEnum::IsSorted() const {
    const QVariant set = property(kSorted);
    if (set.isValid()) return set.toBool();
    return (ZRN_Controls::GetStyle(this) & ZRN_ResourceStyles::CBS_SORT) != 0;
}

int ZRN_ComboBoxEnum::AddString(const std::wstring& wide, int32_t data) {
    const QString text = ZRN_Controls::ToQString(wide);
    int at = count();
    if (IsSorted()) {
        for (int i = 0; i < count(); ++i) {
            // Strictly less, so an equal text goes behind the ones present: "b" added to A, B, C
            // lands at index 2.
            if (QString::compare(text, itemText(i), Qt::CaseInsensitive) < 0) {
                at = i;
                break;
            }
        }
    }
    // Adding an entry selects nothing by itself.
    const int selected = currentIndex();
    insertItem(at, text, data);
    if (selected < 0) setCurrentIndex(-1);
    return at;
}

void ZRN_ComboBoxEnum::AddItems(const ZRN_ComboBoxEnumItem* rows, size_t count) {
    if (!rows) return;
    for (size_t i = 0; i < count; ++i) {
        std::wstring text;
        LoadStringResource(rows[i].m_stringId, text);
        AddString(text, rows[i].m_value);
    }
}

// An entry that carries -1 itself reads the same as no selection.
int32_t ZRN_ComboBoxEnum::GetSelectedItemData() const {
    const int index = currentIndex();
    return index < 0 ? -1 : itemData(index).toInt();
}

int ZRN_ComboBoxEnum::SelectItemData(int32_t value, int32_t placeholderData, int32_t placeholderTextId) {
    const int current = currentIndex();
    if (current >= 0 && itemData(current).toInt() == value) return current;
    // Cleared first, so that a value no entry carries leaves nothing selected.
    setCurrentIndex(-1);
    int selected = -1;
    for (int i = 0; i < count(); ++i) {
        if (itemData(i).toInt() == value) {
            setCurrentIndex(i);
            selected = i;
        }
    }
    if (selected >= 0) return selected;
    if (placeholderTextId != 0) {
        std::wstring text;
        LoadStringResource(placeholderTextId, text);
        insertItem(0, ZRN_Controls::ToQString(text), placeholderData);
        setCurrentIndex(0);
    }
    return -1;
}

int ZRN_ComboBoxEnum::RemovePlaceholder(int32_t value) {
    if (count() == 0 || itemData(0).toInt() != value) return -1;
    removeItem(0);
    return 0;
}
