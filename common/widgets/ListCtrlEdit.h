#pragma once
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "core/Status.h"
#include "widgets/ListCtrlEditChoice.h"
#include "widgets/ListCtrlEditCombo.h"
#include "widgets/ListCtrlEditNotify.h"

class ZRN_PasswordCharStyle;

// A report list whose cells are edited in place: through an edit field (text, digits only, or a
// password shown as U+25CF), an editable drop-down of the control's one choice list, or as a
// check box that the list draws itself. The list never changes a cell on its own: when an edit
// ends it sends its host one notification (the commit handler) with the new text or value; the
// handler answers 0 to accept (and writes the cell itself) or anything else to reject. The list is
// one Tab stop: Tab leaves it. Every operation takes the column first. UI thread only.
class ZRN_ListCtrlEdit : public QTableWidget {
public:
    enum ZRN_eEditType : int32_t {
        ZRN_EDITTYPE_NONE = -1,  // a cell of this type takes its column's
        ZRN_EDITTYPE_TEXT = 0,
        ZRN_EDITTYPE_NUMBER = 1,
        ZRN_EDITTYPE_LIST = 2,
        ZRN_EDITTYPE_CHECK = 3,
        ZRN_EDITTYPE_PASSWORD = 4,
    };
    static constexpr int32_t ZRN_NOTIFY_COMMIT = -98;
    static constexpr int32_t ZRN_ID_TEXT_EDITOR = 1;
    static constexpr int32_t ZRN_ID_LIST_EDITOR = 2;

    using CommitHandler = std::function<int(const ZRN_ListCtrlEditNotify& notify)>;

    explicit ZRN_ListCtrlEdit(QWidget* parent = nullptr);
    ~ZRN_ListCtrlEdit() override;

    void SetCommitHandler(CommitHandler handler) { m_commit = std::move(handler); }

    // The text of an existing cell (nothing happens for a cell outside the rows and columns).
    void SetCellText(int32_t column, int32_t row, const std::wstring& text);
    std::wstring GetCellText(int32_t column, int32_t row) const;
    void SetColumnType(int32_t column, int32_t type);
    int32_t GetColumnType(int32_t column) const;
    // Indexed by column + row x (the number of columns now): insert the columns first.
    void SetCellType(int32_t column, int32_t row, int32_t type);
    int32_t GetCellType(int32_t column, int32_t row) const;
    // The cell's type, else its column's.
    int32_t GetEffectiveType(int32_t column, int32_t row) const;
    void SetChoices(const std::vector<ZRN_ListCtrlEditChoice>& choices) { m_choices = choices; }
    // Text colours (0x00BBGGRR) of password cells, which the list draws itself.
    void SetCellTextColor(int32_t column, int32_t row, uint32_t color);
    void RemoveCellTextColor(int32_t column, int32_t row);
    bool GetCellTextColor(int32_t column, int32_t row, uint32_t& color) const;
    // Cells without a type of their own are greyed from now on.
    void EnableGreyedCells();
    bool AreCellsGreyed() const { return m_greyUntyped; }
    // From the text: empty false, "t..." or "T..." true, "0..." false, anything else true.
    bool IsCellChecked(int32_t column, int32_t row) const;

    // Opens the cell's editor; a text (may be empty) replaces the cell's own as the editor's
    // start. The open edit is committed first (keeping its editor when the host rejects it: the
    // answer is then 105). 200 for a cell of no type, 105 for a cell without a place on the list.
    ZRN_Status BeginEdit(int32_t column, int32_t row, const std::wstring* text);
    // Ends the open edit by notifying the host; 105 when it rejects (the editor stays open with
    // keepOpenOnReject). Without an open edit: 0.
    ZRN_Status CommitEdit(bool keepOpenOnReject);
    // Closes the open editor without notifying.
    void EndEdit();
    ZRN_Status CancelEdit();
    // True for the editors (and the drop-down's own edit field).
    bool IsEditWindow(const QWidget* window) const;
    int32_t GetEditedRow() const { return m_editedRow; }
    int32_t GetEditedColumn() const { return m_editedColumn; }
    bool IsCheckEditing() const { return m_checkEditing; }
    QLineEdit* GetTextEditor() const { return m_textEditor; }
    QComboBox* GetListEditor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnEditorFocusLost();

    QPointer<QLineEdit> m_textEditor;
    QPointer<ZRN_ListCtrlEditCombo> m_listEditor;
    ZRN_PasswordCharStyle* m_passwordStyle = nullptr;
    int32_t m_editedRow = -1;
    int32_t m_editedColumn = -1;
    bool m_checkEditing = false;
    int32_t m_checkRow = -1;
    int32_t m_checkColumn = -1;
    bool m_greyUntyped = false;
    bool m_committing = false;
    bool m_ending = false;
    std::vector<int32_t> m_columnTypes;
    std::vector<int32_t> m_cellTypes;
    std::vector<ZRN_ListCtrlEditChoice> m_choices;
    std::map<uint32_t, uint32_t> m_textColors;
    CommitHandler m_commit;
};
