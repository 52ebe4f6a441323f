/*
 * Exercises in-place editing in a table whose cells open an editor according to their type. Rig
 * builds a list of 3 rows and 4 columns in a shown window and plays the host: it records each
 * commit the list reports and hands back its answer, 0 to accept or 1 to refuse. The tests open a
 * cell with BeginEdit, change the editor, and end the edit with CommitEdit or by opening another
 * cell, which commits the first one before the second opens. The recorded commits are then
 * compared.
 */
#include <gtest/gtest.h>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <string>
#include <vector>
#include "support/LogCapture.h"
#include "support/TestApplication.h"
#include "widgets/ListCtrlEdit.h"

namespace {

// Copy of one notification, kept after the handler returns. hasText tells a null text from an
// empty one, since both leave text empty.
struct Commit {
    int32_t column, row, data;
    bool hasText;
    std::wstring text;
};

// Columns: 0 text, 1 drop-down, 2 check, 3 no editor; cell (1, 2) a number, cell (0, 2) a password.
struct Rig {
    Rig() {
        // The window is the list's parent and deletes it, so the plain pointer needs no delete
        // here.
        list = new ZRN_ListCtrlEdit(&window);
        list->setColumnCount(4);
        list->setRowCount(3);
        list->setGeometry(0, 0, 420, 150);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) list->SetCellText(column, row, L"cell");
        list->SetColumnType(0, ZRN_ListCtrlEdit::ZRN_EDITTYPE_TEXT);
        list->SetColumnType(1, ZRN_ListCtrlEdit::ZRN_EDITTYPE_LIST);
        list->SetColumnType(2, ZRN_ListCtrlEdit::ZRN_EDITTYPE_CHECK);
        // Arguments are column, then row. A cell's own type wins over its column's: column 1 is a
        // drop-down, yet its row 2 takes numbers.
        list->SetCellType(1, 2, ZRN_ListCtrlEdit::ZRN_EDITTYPE_NUMBER);
        list->SetCellType(0, 2, ZRN_ListCtrlEdit::ZRN_EDITTYPE_PASSWORD);
        list->SetChoices({{L"Alpha", 10}, {L"Beta", 20}});
        list->SetCommitHandler([this](const ZRN_ListCtrlEditNotify& n) {
            EXPECT_EQ(n.m_from, list);
            EXPECT_EQ(n.m_code, -98);
            commits.push_back({n.m_column, n.m_row, n.m_data, n.m_text != nullptr, n.m_text ? *n.m_text : L""});
            return answer;
        });
        window.resize(440, 170);
        window.show();
    }
    QWidget window;
    ZRN_ListCtrlEdit* list;
    std::vector<Commit> commits;
    int answer = 0;
};

}  // namespace

TEST(ListCtrlEditGui, EditsOpenOnTypedCellsAndTheHostDecides) {
    ZrnTestApp();
    LogCapture log;
    Rig rig;
    ZRN_ListCtrlEdit* list = rig.list;

    // Column 3 has no editor type, so the call is refused and logged once. A row past the end,
    // below, fails with a different status.
    EXPECT_EQ(list->BeginEdit(3, 0, nullptr), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(list->GetEditedRow(), -1);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_PARAMETER at"), 1u);
    EXPECT_EQ(list->BeginEdit(0, 7, nullptr), ZRN_STATUS_OPERATION_FAILED) << "no such row";

    // A null start text loads the cell's own text, and all of it is selected, so that typing
    // replaces it.
    ASSERT_EQ(list->BeginEdit(0, 0, nullptr), ZRN_STATUS_OK);
    QLineEdit* editor = list->GetTextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isHidden());
    EXPECT_EQ(editor->text(), QStringLiteral("cell"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("cell"));
    EXPECT_TRUE(list->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_TRUE(list->IsEditWindow(editor));
    EXPECT_FALSE(list->IsEditWindow(list));

    // Rejected: the editor stays with its text, and the next edit does not open.
    editor->setText(QStringLiteral("bad"));
    // Any commit from here on is refused, including the one that BeginEdit makes for the open cell
    // before it moves to row 1.
    rig.answer = 1;
    EXPECT_EQ(list->BeginEdit(0, 1, nullptr), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_FALSE(editor->isHidden());
    EXPECT_EQ(editor->text(), QStringLiteral("bad"));
    EXPECT_EQ(list->GetEditedRow(), 0);
    // Accepted: the old edit ends and the new one opens with the text given.
    rig.answer = 0;
    // Empty but not null: the editor opens blank instead of loading "cell" from row 1.
    const std::wstring start = L"";
    EXPECT_EQ(list->BeginEdit(0, 1, &start), ZRN_STATUS_OK);
    EXPECT_EQ(editor->text(), QString());
    EXPECT_EQ(list->GetEditedRow(), 1);
    // The refused attempt was recorded too, so index 1 is the accepted commit. Its row is 0, the
    // cell being left, not the one being opened.
    ASSERT_EQ(rig.commits.size(), 2u);
    EXPECT_EQ(rig.commits[1].text, L"bad");
    EXPECT_EQ(rig.commits[1].row, 0);
    EXPECT_EQ(list->GetCellText(0, 0), L"cell") << "the list never writes a cell itself";

    // A resized column ends the edit without a notification.
    list->horizontalHeader()->resizeSection(0, 130);
    EXPECT_EQ(list->GetEditedRow(), -1);
    EXPECT_TRUE(editor->isHidden());
    EXPECT_EQ(rig.commits.size(), 2u);
    EXPECT_EQ(list->CommitEdit(false), ZRN_STATUS_OK) << "nothing open";
}

TEST(ListCtrlEditGui, DropDownNumberPasswordAndCheckCells) {
    ZrnTestApp();
    Rig rig;
    ZRN_ListCtrlEdit* list = rig.list;

    list->SetCellText(1, 0, L"beta");
    ASSERT_EQ(list->BeginEdit(1, 0, nullptr), ZRN_STATUS_OK);
    QComboBox* combo = list->GetListEditor();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 1) << "found without regard to case";
    EXPECT_TRUE(list->IsEditWindow(combo->lineEdit()));
    EXPECT_EQ(list->CommitEdit(false), ZRN_STATUS_OK);
    ASSERT_EQ(list->BeginEdit(1, 1, nullptr), ZRN_STATUS_OK);
    combo->lineEdit()->setText(QStringLiteral("Gamma"));
    EXPECT_EQ(list->CommitEdit(false), ZRN_STATUS_OK);
    const std::wstring alpha = L"ALPHA";
    ASSERT_EQ(list->BeginEdit(1, 1, &alpha), ZRN_STATUS_OK);
    EXPECT_EQ(list->CommitEdit(false), ZRN_STATUS_OK);
    // An entry that matches is reported with its own spelling and data: the cell's "beta" comes
    // back as "Beta" with 20, and the start text "ALPHA" finds Alpha's 10.
    ASSERT_EQ(rig.commits.size(), 3u);
    EXPECT_EQ(rig.commits[0].data, 20);
    EXPECT_EQ(rig.commits[0].text, L"Beta");
    EXPECT_EQ(rig.commits[1].data, -1) << "a typed text that no entry has";
    EXPECT_EQ(rig.commits[1].text, L"Gamma");
    EXPECT_EQ(rig.commits[2].data, 10);
    EXPECT_TRUE(combo->isHidden());

    ASSERT_EQ(list->BeginEdit(1, 2, nullptr), ZRN_STATUS_OK);
    QLineEdit* editor = list->GetTextEditor();
    // validate takes the text and the cursor position by reference, so both must be variables.
    QString typed = QStringLiteral("12a");
    int at = 0;
    ASSERT_NE(editor->validator(), nullptr);
    EXPECT_EQ(editor->validator()->validate(typed, at), QValidator::Invalid);
    // One line edit serves text, number and password cells, so each opening has to undo what the
    // last one set: the number validator goes for the password cell, and the hidden echo goes for
    // the text cell after it.
    ASSERT_EQ(list->BeginEdit(0, 2, nullptr), ZRN_STATUS_OK);
    EXPECT_EQ(editor->validator(), nullptr);
    EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, editor), 0x25CF);
    ASSERT_EQ(list->BeginEdit(0, 1, nullptr), ZRN_STATUS_OK);
    EXPECT_EQ(editor->echoMode(), QLineEdit::Normal);

    // Check cells: no editor; the commit carries the state and no text.
    const size_t before = rig.commits.size();
    list->SetCellText(2, 1, L"t");
    ASSERT_EQ(list->BeginEdit(2, 1, nullptr), ZRN_STATUS_OK);
    EXPECT_TRUE(editor->isHidden());
    EXPECT_TRUE(list->IsCheckEditing());
    EXPECT_EQ(list->CommitEdit(false), ZRN_STATUS_OK);
    EXPECT_FALSE(list->IsCheckEditing());
    // Two more commits: opening the check cell ended the text edit still open on (0, 1), and
    // CommitEdit then reported the check cell itself. Its data is 1 because the cell holds "t".
    ASSERT_EQ(rig.commits.size(), before + 2);
    EXPECT_EQ(rig.commits.back().data, 1);
    EXPECT_FALSE(rig.commits.back().hasText);
}

TEST(ListCtrlEditGui, CheckCellTextTableAndCellTypes) {
    ZrnTestApp();
    Rig rig;
    // In this table just the empty text and texts that begin with 0 count as unchecked, so "0abc"
    // is unchecked while "false" is checked.
    const struct {
        const wchar_t* text;
        bool checked;
    } cases[] = {{L"", false}, {L"0", false}, {L"0abc", false}, {L"t", true}, {L"T", true},
                 {L"1", true}, {L"x", true},  {L"false", true}};
    for (const auto& c : cases) {
        rig.list->SetCellText(2, 0, c.text);
        EXPECT_EQ(rig.list->IsCellChecked(2, 0), c.checked) << c.text;
    }
    // Cell types are indexed with the column count at the time of the call.
    EXPECT_EQ(rig.list->GetEffectiveType(1, 2), ZRN_ListCtrlEdit::ZRN_EDITTYPE_NUMBER);
    EXPECT_EQ(rig.list->GetEffectiveType(1, 1), ZRN_ListCtrlEdit::ZRN_EDITTYPE_LIST);
    // In integers 2 * 4 / 5 is 1, so this asks about row 1. GetCellType knows only a type set on
    // the cell itself, while GetEffectiveType above falls back to the column's drop-down.
    EXPECT_EQ(rig.list->GetCellType(1, 2 * 4 / 5), ZRN_ListCtrlEdit::ZRN_EDITTYPE_NONE);
    rig.list->setColumnCount(5);
    EXPECT_EQ(rig.list->GetCellType(1, 2), ZRN_ListCtrlEdit::ZRN_EDITTYPE_NONE) << "the index moved";
    // A column past the end has no type; asking for it is not an error.
    EXPECT_EQ(rig.list->GetColumnType(9), ZRN_ListCtrlEdit::ZRN_EDITTYPE_NONE);
    uint32_t color = 0;
    rig.list->SetCellTextColor(0, 2, 0x0000FF);
    // The result says whether the cell has a colour of its own; the colour comes back through the
    // last argument.
    EXPECT_TRUE(rig.list->GetCellTextColor(0, 2, color));
    EXPECT_EQ(color, 0x0000FFu);
    rig.list->RemoveCellTextColor(0, 2);
    EXPECT_FALSE(rig.list->GetCellTextColor(0, 2, color));
}
