/*
 * Paints a list cell in one of four ways, tried in this order: check box, greyed text, ordinary
 * item, password text. On each paint the list is asked for the cell's type, its column's type, its
 * check state and its colours, so the delegate keeps nothing but the list pointer. Greyed and
 * ordinary cells are handed to QStyledItemDelegate, while check and password cells are drawn here
 * completely.
 */
#include "widgets/ListCtrlEditDelegate.h"
#include <QApplication>
#include <algorithm>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include "platform/ui/Controls.h"
#include "widgets/ListCtrlEdit.h"

ZRN_ListCtrlEditDelegate::ZRN_ListCtrlEditDelegate(ZRN_ListCtrlEdit* list) : QStyledItemDelegate(list), m_list(list) {}

void ZRN_ListCtrlEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const int32_t column = index.column(), row = index.row();
    const int32_t cellType = m_list->GetCellType(column, row);
    const int32_t columnType = m_list->GetColumnType(column);
    QStyle* style = m_list->style();

    // The column's type counts as well as the cell's own, so a cell with no type in a check column
    // still gets a box. Testing this first also keeps such a cell out of the greyed case below.
    if (cellType == ZRN_ListCtrlEdit::ZRN_EDITTYPE_CHECK || columnType == ZRN_ListCtrlEdit::ZRN_EDITTYPE_CHECK) {
        painter->fillRect(option.rect, option.palette.button());
        if (m_list->IsCheckEditing() && m_list->GetEditedRow() == row && m_list->GetEditedColumn() == column) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect;
            focus.palette = option.palette;
            focus.state = QStyle::State_HasFocus;
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_list);
        }
        const QRect area = option.rect.adjusted(2, 2, -2, -2);
        // The box is square and shrinks to fit: a 40 x 16 cell leaves an area of 36 x 12, so with
        // a 13 pixel indicator the side is 12 and the box starts 12 pixels into the area.
        const int side = std::min({area.width(), area.height(), style->pixelMetric(QStyle::PM_IndicatorWidth)});
        QStyleOptionButton box;
        box.rect = QRect(area.left() + (area.width() - side) / 2, area.top() + (area.height() - side) / 2, side, side);
        box.palette = option.palette;
        box.state = QStyle::State_Enabled | (m_list->IsCellChecked(column, row) ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, m_list);
        return;
    }

    const bool password =
        cellType == ZRN_ListCtrlEdit::ZRN_EDITTYPE_PASSWORD || columnType == ZRN_ListCtrlEdit::ZRN_EDITTYPE_PASSWORD;
    if (m_list->AreCellsGreyed() && cellType == ZRN_ListCtrlEdit::ZRN_EDITTYPE_NONE && column > 0) {
        QStyleOptionViewItem grey = option;
        const QColor text = option.palette.color(QPalette::Disabled, QPalette::Text);
        // Both text roles are set, so the cell stays grey when its row is selected.
        grey.palette.setColor(QPalette::Text, text);
        grey.palette.setColor(QPalette::HighlightedText, text);
        QStyledItemDelegate::paint(painter, grey, index);
        return;
    }
    if (!password) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    const bool selected = (option.state & QStyle::State_Selected) != 0;
    uint32_t mapped = 0;
    // The mapped value is used only where the list reports that it has one.
    const bool hasMapped = m_list->GetCellTextColor(column, row, mapped);
    QBrush background;
    QColor text = option.palette.color(QPalette::WindowText);
    if (selected && m_list->hasFocus()) {
        background = option.palette.brush(QPalette::Active, QPalette::Highlight);
        text = hasMapped ? ZRN_Controls::ToQColor(mapped)
                         : option.palette.color(QPalette::Active, QPalette::HighlightedText);
    } else if (selected) {
        // A selected cell in an unfocused list takes the inactive highlight, and without a mapped
        // colour its text stays in the window-text colour set above.
        background = option.palette.brush(QPalette::Inactive, QPalette::Highlight);
        if (hasMapped) text = ZRN_Controls::ToQColor(mapped);
    } else {
        background = option.palette.button();
        if (hasMapped) text = ZRN_Controls::ToQColor(mapped);
    }
    // The view uses the same painter for other cells, so the pen and font set here must be undone.
    painter->save();
    painter->fillRect(option.rect, background);
    painter->setPen(text);
    painter->setFont(option.font);
    const QRect area = option.rect.adjusted(6, 4, -2, -2);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
    painter->restore();
}
