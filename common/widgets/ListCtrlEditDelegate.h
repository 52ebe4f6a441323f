#pragma once
#include <QStyledItemDelegate>

class ZRN_ListCtrlEdit;

// Draws the cells of the editable list control: check cells as check boxes on the face colour
// (with a focus mark while current), password cells from their stored text, untyped cells grey
// when the list asks for it, every other cell as usual.
class ZRN_ListCtrlEditDelegate : public QStyledItemDelegate {
public:
    explicit ZRN_ListCtrlEditDelegate(ZRN_ListCtrlEdit* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ZRN_ListCtrlEdit* m_list;
};
