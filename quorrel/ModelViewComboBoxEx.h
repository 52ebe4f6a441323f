#pragma once
#include <QComboBox>
#include <cstdint>

// The combo box of the panels: selects by the data its items carry.
class ZRN_ModelViewComboBoxEx : public QComboBox {
public:
    explicit ZRN_ModelViewComboBoxEx(QWidget* parent = nullptr) : QComboBox(parent) {}
    // Clears the selection, then selects each item whose data equals the value in index order;
    // answers the last one selected, or -1 when none carries the value.
    int SelectByItemData(intptr_t value);
};
