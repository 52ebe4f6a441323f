#pragma once
#include <QComboBox>
#include <cstddef>
#include <cstdint>
#include <string>
#include "widgets/ComboBoxEnumItem.h"

// A combo box of an enumeration: each entry the string-table text of a value, carrying the value
// as its item data; selection is by value. A sorted box (CBS_SORT in its template, or SetSorted)
// puts each added text in its place, comparing without case.
class ZRN_ComboBoxEnum : public QComboBox {
public:
    explicit ZRN_ComboBoxEnum(QWidget* parent = nullptr) : QComboBox(parent) {}

    void SetSorted(bool sorted);
    bool IsSorted() const;
    // Appends (or, sorted, inserts) an entry; answers its index.
    int AddString(const std::wstring& text, int32_t data);
    // Each row's text and value, in row order.
    void AddItems(const ZRN_ComboBoxEnumItem* rows, size_t count);
    // The selected entry's item data; -1 with no selection.
    int32_t GetSelectedItemData() const;
    // The selected entry when it carries the value; else the last entry that does, selected.
    // With no entry carrying it: with a placeholder text id, that text is put at index 0 with the
    // placeholder data and selected; the answer is then -1, as it is without a placeholder
    // (nothing selected).
    int SelectItemData(int32_t value, int32_t placeholderData, int32_t placeholderTextId);
    // Deletes entry 0 when it carries the value (answer 0); -1 otherwise.
    int RemovePlaceholder(int32_t value);
};
