/*
 * Runs one in-place edit at a time on top of a table widget. BeginEdit commits the edit that is
 * open, selects the row, lays a reused line edit or drop-down over the cell (a check cell gets no
 * widget) and records the cell in m_editedRow and m_editedColumn. CommitEdit gathers the value,
 * asks the host's handler and closes through EndEdit, which also serves to cancel. Lost focus, a
 * closed drop-down list and, for a check cell, a changed selection end in CommitEdit(false).
 * m_committing and m_ending keep the focus and popup events raised by these steps from starting
 * them again.
 */
#include "widgets/ListCtrlEdit.h"
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include "core/LogSite.h"
#include "platform/ui/Controls.h"
#include "widgets/ListCtrlEditCombo.h"
#include "widgets/ListCtrlEditDelegate.h"
#include "widgets/PasswordCharStyle.h"

ZRN_SOURCE_FILE();

ZRN_ListCtrlEdit::ZRN_ListCtrlEdit(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new ZRN_ListCtrlEditDelegate(this));
    // Qt's own cell editing is off, so that an edit starts through BeginEdit alone.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list is one stop of its window's Tab order, as a report list is: Tab and Shift+Tab go
    // on to the next or previous control, never from cell to cell (a list of many rows would
    // hold the focus for as many presses). The arrow keys move within it.
    setTabKeyNavigation(false);
    // A resized column ends the open edit without notification.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { EndEdit(); });
    // Another row selected during check editing commits the check cell.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_checkEditing) CommitEdit(false);
    });
}

ZRN_ListCtrlEdit::~ZRN_ListCtrlEdit() {
    // The editors are child widgets and are destroyed later, by the base class. Until then they
    // must neither notify the host nor call back into this object, so the handlers and filters are
    // taken off first.
    m_commit = nullptr;
    if (m_textEditor) m_textEditor->removeEventFilter(this);
    if (m_listEditor) {
        m_listEditor->SetCloseUpHandler(nullptr);
        m_listEditor->removeEventFilter(this);
    }
}

QComboBox* ZRN_ListCtrlEdit::GetListEditor() const { return m_listEditor.data(); }

void ZRN_ListCtrlEdit::SetCellText(int32_t column, int32_t row, const std::wstring& text) {
    if (column < 0 || row < 0 || column >= columnCount() || row >= rowCount()) return;
    QTableWidgetItem* cell = item(row, column);
    // A cell has no item until a text is first written. The flags leave out ItemIsEditable, so the
    // cell can be selected but not edited by Qt.
    if (!cell) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, cell);
    }
    cell->setText(ZRN_Controls::ToQString(text));
}

std::wstring ZRN_ListCtrlEdit::GetCellText(int32_t column, int32_t row) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? ZRN_Controls::FromQString(cell->text()) : std::wstring();
}

void ZRN_ListCtrlEdit::SetColumnType(int32_t column, int32_t type) {
    if (column < 0 || column > 0xFFFF) return;
    // Columns skipped over get -1, no type: setting column 3 first makes the vector four long,
    // with -1 in 0 to 2.
    if (static_cast<size_t>(column) >= m_columnTypes.size()) m_columnTypes.resize(static_cast<size_t>(column) + 1, -1);
    m_columnTypes[static_cast<size_t>(column)] = type;
}

int32_t ZRN_ListCtrlEdit::GetColumnType(int32_t column) const {
    if (column < 0 || static_cast<size_t>(column) >= m_columnTypes.size()) return ZRN_EDITTYPE_NONE;
    return m_columnTypes[static_cast<size_t>(column)];
}

void ZRN_ListCtrlEdit::SetCellType(int32_t column, int32_t row, int32_t type) {
    if (column < 0 || row < 0) return;
    // With 5 columns, column 2 of row 3 is slot 2 + 3 * 5 = 17. With 6 columns the same slot would
    // be column 5 of row 2, which is why the number of columns must not change once types are set.
    const int64_t index = static_cast<int64_t>(column) + static_cast<int64_t>(row) * columnCount();
    // The limit of 16777216 keeps a very large row number from growing the vector without bound; a
    // type beyond it is ignored.
    if (index > (1 << 24)) return;
    if (static_cast<size_t>(index) >= m_cellTypes.size()) m_cellTypes.resize(static_cast<size_t>(index) + 1, -1);
    m_cellTypes[static_cast<size_t>(index)] = type;
}

int32_t ZRN_ListCtrlEdit::GetCellType(int32_t column, int32_t row) const {
    if (column < 0 || row < 0) return ZRN_EDITTYPE_NONE;
    const int64_t index = static_cast<int64_t>(column) + static_cast<int64_t>(row) * columnCount();
    if (static_cast<uint64_t>(index) >= m_cellTypes.size()) return ZRN_EDITTYPE_NONE;
    return m_cellTypes[static_cast<size_t>(index)];
}

int32_t ZRN_ListCtrlEdit::GetEffectiveType(int32_t column, int32_t row) const {
    const int32_t type = GetCellType(column, row);
    return type != ZRN_EDITTYPE_NONE ? type : GetColumnType(column);
}

void ZRN_ListCtrlEdit::SetCellTextColor(int32_t column, int32_t row, uint32_t color) {
    // The key has the column in its upper 16 bits and the row in its lower 16: column 2, row 5 is
    // 0x00020005. Keys are therefore distinct for rows up to 65535. Setting, removing and looking
    // up a colour must build it the same way.
    m_textColors[(static_cast<uint32_t>(column) << 16) | (static_cast<uint32_t>(row) & 0xFFFF)] = color;
}

void ZRN_ListCtrlEdit::RemoveCellTextColor(int32_t column, int32_t row) {
    m_textColors.erase((static_cast<uint32_t>(column) << 16) | (static_cast<uint32_t>(row) & 0xFFFF));
}

bool ZRN_ListCtrlEdit::GetCellTextColor(int32_t column, int32_t row, uint32_t& color) const {
    auto it = m_textColors.find((static_cast<uint32_t>(column) << 16) | (static_cast<uint32_t>(row) & 0xFFFF));
    if (it == m_textColors.end()) return false;
    color = it->second;
    return true;
}

void ZRN_ListCtrlEdit::EnableGreyedCells() {
    m_greyUntyped = true;
    viewport()->update();
}

bool ZRN_ListCtrlEdit::IsCellChecked(int32_t column, int32_t row) const {
    const std::wstring text = GetCellText(column, row);
    if (text.empty()) return false;
    if (text[0] == L't' || text[0] == L'T') return true;
    // Just the first character counts: "10" is checked, "01" is not.
    return text[0] != L'0';
}

bool ZRN_ListCtrlEdit::IsEditWindow(const QWidget* window) const {
    if (!window) return false;
    if (window == m_textEditor.data()) return true;
    if (!m_listEditor) return false;
    // Climbing the parents makes any widget inside the drop-down count as the editor, its edit
    // field included.
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w == m_listEditor.data()) return true;
    return false;
}

ZRN_Status ZRN_ListCtrlEdit::BeginEdit(int32_t column, int32_t row, const std::wstring* text) {
    const int32_t type = GetEffectiveType(column, row);
    // When the host rejects the open edit, its editor stays open and nothing is done for the new
    // cell.
    ZRN_Status st = CommitEdit(true);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    const bool onList = row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
    if (onList) {
        const QModelIndex first = model()->index(row, 0);
        scrollTo(first, QAbstractItemView::EnsureVisible);
        // The row is selected before the new edit is marked as open. Done after m_checkEditing is
        // set, the selection change would commit the check cell at once. A list with multiple
        // selection keeps its other selected rows.
        if (!selectionModel()->isRowSelected(row, QModelIndex())) {
            const auto mode = selectionMode() == QAbstractItemView::SingleSelection
                                  ? QItemSelectionModel::ClearAndSelect
                                  : QItemSelectionModel::Select;
            selectionModel()->setCurrentIndex(first, mode | QItemSelectionModel::Rows);
        }
    }
    // The range test relies on the edit types being numbered without gaps from TEXT to PASSWORD.
    // The row has been scrolled to and selected by now, even when the call fails here.
    if (type < ZRN_EDITTYPE_TEXT || type > ZRN_EDITTYPE_PASSWORD) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // The rectangle is in viewport coordinates and has to be read after the scrolling above, which
    // moves the cells. The editors are children of the viewport, so it fits them unchanged.
    QRect place = onList ? visualRect(model()->index(row, column)) : QRect();
    if (!place.isValid()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);

    const QString cellText = ZRN_Controls::ToQString(GetCellText(column, row));
    QWidget* editor = nullptr;
    if (type == ZRN_EDITTYPE_LIST) {
        if (!m_listEditor) {
            m_listEditor = new ZRN_ListCtrlEditCombo(viewport());
            ZRN_Controls::SetId(m_listEditor, ZRN_ID_LIST_EDITOR);
            m_listEditor->setEditable(true);
            m_listEditor->setInsertPolicy(QComboBox::NoInsert);
            m_listEditor->setFont(font());
            m_listEditor->setMaxVisibleItems(8);
            m_listEditor->hide();
            // Both the drop-down and its edit field are watched, since eventFilter accepts a loss
            // of focus from either.
            m_listEditor->installEventFilter(this);
            m_listEditor->lineEdit()->installEventFilter(this);
            m_listEditor->SetCloseUpHandler([this] {
                // The guards ignore a list that closes because EndEdit hides it or while the host
                // is being asked; otherwise the same edit could be committed twice.
                if (!m_ending && !m_committing && m_listEditor && !m_listEditor->isHidden()) CommitEdit(false);
            });
        }
        // The entries are filled in again for each edit, so new choices from SetChoices show the
        // next time an editor opens.
        m_listEditor->clear();
        for (const ZRN_ListCtrlEditChoice& choice : m_choices)
            m_listEditor->addItem(ZRN_Controls::ToQString(choice.m_text), choice.m_data);
        // The first entry added to an empty combo box becomes the current one, so the choice is
        // cleared before the cell's text goes in.
        m_listEditor->setCurrentIndex(-1);
        m_listEditor->setEditText(cellText);
        const QString wanted = text && !text->empty() ? ZRN_Controls::ToQString(*text) : cellText;
        // MatchFixedString ignores case: a cell reading "off" selects the choice "Off". Without a
        // match the field shows the given text, or the cell's own when none was given.
        const int found = m_listEditor->findText(wanted, Qt::MatchFixedString);
        if (found >= 0) m_listEditor->setCurrentIndex(found);
        else if (text) m_listEditor->setEditText(ZRN_Controls::ToQString(*text));
        editor = m_listEditor;
    } else if (type == ZRN_EDITTYPE_CHECK) {
        m_checkEditing = true;
        m_checkRow = row;
        m_checkColumn = column;
    } else {
        if (!m_textEditor) {
            m_textEditor = new QLineEdit(viewport());
            ZRN_Controls::SetId(m_textEditor, ZRN_ID_TEXT_EDITOR);
            m_textEditor->setFrame(true);
            m_textEditor->setFont(font());
            m_textEditor->hide();
            m_textEditor->installEventFilter(this);
        }
        // The line edit is shared by text, number and password cells, so the marks of an earlier
        // password edit are removed before the new type is applied.
        m_textEditor->setEchoMode(QLineEdit::Normal);
        m_textEditor->setStyle(nullptr);
        if (type == ZRN_EDITTYPE_NUMBER) {
            m_textEditor->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_textEditor));
        } else {
            if (const QValidator* old = m_textEditor->validator()) {
                m_textEditor->setValidator(nullptr);
                delete old;
            }
            if (type == ZRN_EDITTYPE_PASSWORD) {
                if (!m_passwordStyle) {
                    // A child of the list, so that it outlives the editor that uses it.
                    m_passwordStyle = new ZRN_PasswordCharStyle;
                    m_passwordStyle->setParent(this);
                }
                m_textEditor->setStyle(m_passwordStyle);
                m_textEditor->setEchoMode(QLineEdit::Password);
            }
        }
        m_textEditor->setText(text ? ZRN_Controls::ToQString(*text) : cellText);
        m_textEditor->selectAll();
        // The editor reaches one pixel above and one to the right of the cell: a cell of 100 x 20
        // at (50, 40) gets an editor of 101 x 21 at (50, 39).
        place.adjust(0, -1, 1, 0);
        editor = m_textEditor;
    }

    // The cell counts as edited from here on; the returns that report a failure all lie above.
    m_editedRow = row;
    m_editedColumn = column;
    if (editor) {
        editor->setGeometry(place);
        editor->show();
        editor->raise();
        editor->setFocus(Qt::OtherFocusReason);
    } else {
        viewport()->update(place);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ListCtrlEdit::CommitEdit(bool keepOpenOnReject) {
    // The handler may show a message box, which takes the focus from the editor and leads back
    // here. Such a nested call answers OK without a second notification.
    if (m_committing) return ZRN_STATUS_OK;
    if (m_editedRow == -1 || m_editedColumn == -1) {
        EndEdit();
        return ZRN_STATUS_OK;
    }
    ZRN_ListCtrlEditNotify notify;
    notify.m_from = this;
    notify.m_id = ZRN_Controls::GetId(this);
    notify.m_code = ZRN_NOTIFY_COMMIT;
    notify.m_column = m_editedColumn;
    notify.m_row = m_editedRow;
    std::wstring text;
    if (m_textEditor && !m_textEditor->isHidden()) {
        text = ZRN_Controls::FromQString(m_textEditor->text());
        // The pointer leads to a local string, so the host has to copy the text if it needs it
        // after the handler returns.
        notify.m_text = &text;
    } else if (m_listEditor && !m_listEditor->isHidden()) {
        const QString typed = m_listEditor->currentText();
        const int selected = m_listEditor->currentIndex();
        // An entry counts as chosen while the edit field still shows its text.
        if (selected >= 0 && m_listEditor->itemText(selected) == typed) {
            notify.m_data = m_listEditor->itemData(selected).toInt();
        } else {
            // After "Auto" is chosen and retyped as "auto", the search still finds its data. A
            // text that matches no choice is sent with -1, and the host has just the text to go
            // by.
            const int found = m_listEditor->findText(typed, Qt::MatchFixedString);
            notify.m_data = found >= 0 ? m_listEditor->itemData(found).toInt() : -1;
        }
        text = ZRN_Controls::FromQString(typed);
        notify.m_text = &text;
    } else if (m_checkEditing) {
        notify.m_data = IsCellChecked(m_editedColumn, m_editedRow) ? 1 : 0;
    }

    // The handler may destroy this list; in that case no member can be touched after it returns.
    // Without a handler the edit counts as accepted.
    QPointer<ZRN_ListCtrlEdit> alive(this);
    m_committing = true;
    const int answer = m_commit ? m_commit(notify) : 0;
    if (!alive) return ZRN_STATUS_OK;
    m_committing = false;
    if (answer != 0) {
        // Returning before EndEdit leaves the editor and the edited cell as they are, so the user
        // can correct the entry.
        if (keepOpenOnReject) return ZRN_STATUS_OPERATION_FAILED;
        EndEdit();
        return ZRN_STATUS_OPERATION_FAILED;
    }
    EndEdit();
    return ZRN_STATUS_OK;
}

void ZRN_ListCtrlEdit::EndEdit() {
    if (m_ending) return;
    m_ending = true;
    // Cleared before the focus moves, so that eventFilter sees no open edit when the editor
    // reports the loss.
    m_editedRow = -1;
    m_editedColumn = -1;
    // The list takes the focus before the editor hides: a hidden focus widget passes the focus on
    // as a Tab would, which in the list moves the current cell (from the last cell to the first).
    if (m_textEditor && !m_textEditor->isHidden()) {
        setFocus(Qt::OtherFocusReason);
        m_textEditor->hide();
    } else if (m_listEditor && !m_listEditor->isHidden()) {
        m_listEditor->hidePopup();
        setFocus(Qt::OtherFocusReason);
        m_listEditor->hide();
    } else if (m_checkEditing) {
        // The check cell has a row and column of its own because m_editedRow and m_editedColumn
        // are already -1 here, and the place to repaint must be worked out before these are reset
        // too.
        const QRect place = visualRect(model()->index(m_checkRow, m_checkColumn));
        m_checkEditing = false;
        m_checkRow = m_checkColumn = -1;
        viewport()->update(place);
        setFocus(Qt::OtherFocusReason);
    }
    m_ending = false;
}

ZRN_Status ZRN_ListCtrlEdit::CancelEdit() {
    EndEdit();
    return ZRN_STATUS_OK;
}

void ZRN_ListCtrlEdit::OnEditorFocusLost() {
    QWidget* now = QApplication::focusWidget();
    // The focus moving inside the drop-down (its edit field, its list) keeps the edit.
    if (now && (IsEditWindow(now) || (m_listEditor && m_listEditor->view() && m_listEditor->view()->isAncestorOf(now))))
        return;
    // When no widget of the program has the focus, as after a switch to another application, the
    // edit is committed as well.
    if (m_ending || m_committing) return;
    // A rejected entry is closed too, since the user has already gone elsewhere.
    CommitEdit(false);
}

bool ZRN_ListCtrlEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const bool editor = watched == m_textEditor.data() || watched == m_listEditor.data() ||
                            (m_listEditor && watched == m_listEditor->lineEdit());
        // A popup such as the editor's context menu takes the focus for a moment only, and must
        // not end the edit.
        if (editor && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && m_editedRow != -1)
            OnEditorFocusLost();
    }
    return QTableWidget::eventFilter(watched, event);
}

void ZRN_ListCtrlEdit::focusOutEvent(QFocusEvent* event) {
    // A check cell has no editor to watch, so the list's own loss of focus ends its edit.
    if (m_checkEditing && event->reason() != Qt::PopupFocusReason) CommitEdit(false);
    QTableWidget::focusOutEvent(event);
}
