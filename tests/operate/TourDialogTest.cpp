// The Tours panel on the real model: cell values it refuses, the preset typed ahead on the next
// row, and the check that blocks storing an incomplete tour.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include "OperateTestSupport.h"
#include "TourDialog.h"
#include "core/TextHelpers.h"
#include "widgets/ListCtrlEdit.h"

using namespace operatetest;

namespace {

enum : int32_t { kTours = 1103, kStoreTour = 33137 };
constexpr int32_t kNumber = ZRN_TourDialog::ZRN_COL_NUMBER;
constexpr int32_t kName = ZRN_TourDialog::ZRN_COL_NAME;
constexpr int32_t kDwell = ZRN_TourDialog::ZRN_COL_DWELL;

class TourDialogGui : public PanelFixture<ZRN_TourDialog> {
protected:
    void SetUp() override {
        PanelFixture<ZRN_TourDialog>::SetUp();
        m_camera->SetPresetCount(4);
        Attach({ZRN_Camera::ZRN_FEATURE_TOURS, ZRN_Camera::ZRN_FEATURE_PRESETS});
        auto* tours = Item<QComboBox>(kTours);
        ASSERT_GT(tours->count(), 0);
        emit tours->activated(0);  // the user picks tour 1
        m_list = m_panel->GetList();
        ASSERT_GT(m_list->rowCount(), 3);
    }
    // Types the text into the cell's editor and commits it; 0 when the panel took it.
    ZRN_Status Enter(int32_t column, int32_t row, const std::wstring& text) {
        m_panel->StartEditCell(column, row);
        SetEditorText(text);
        return m_list->CommitEdit(true);
    }
    void SetEditorText(const std::wstring& text) {
        if (QLineEdit* edit = m_list->GetTextEditor(); edit && edit->isVisible())
            edit->setText(QString::fromStdWString(text));
        else if (QComboBox* combo = m_list->GetListEditor())
            combo->setEditText(QString::fromStdWString(text));
    }
    QString EditorText() {
        if (QLineEdit* edit = m_list->GetTextEditor(); edit && edit->isVisible()) return edit->text();
        if (QComboBox* combo = m_list->GetListEditor()) return combo->currentText();
        return QString();
    }
    ZRN_Camera::ZRN_stTourStep Step(int32_t row) {
        ZRN_Camera::ZRN_stTourStep* steps = nullptr;
        EXPECT_EQ(ZRN_STATUS_OK, m_controller.GetTourSteps(m_camera, 0, steps));
        return steps ? steps[row] : ZRN_Camera::ZRN_stTourStep{-9, -9};
    }

    ZRN_ListCtrlEdit* m_list = nullptr;
};

}  // namespace

TEST_F(TourDialogGui, CellValuesOutsideTheirRangeAreRefused) {
    struct Case {
        int32_t column;
        std::wstring text;
        bool taken;
        int32_t preset, dwell;  // the step afterwards
    } cases[] = {
        {kNumber, L"0", false, -1, -1},   {kNumber, L"5", false, -1, -1},  // 4 presets
        {kNumber, L"4", true, 3, -1},     {kDwell, L"61", false, 3, -1},
        {kDwell, L"60", true, 3, 60},     {kName, L"Nowhere", false, 3, 60},
        {kName, L"Preset 2", true, 1, 60}, {kDwell, L"", true, 1, -1},    // clearing stores -1
        {kNumber, L"", true, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " '" << QString::fromStdWString(c.text).toStdString() << "'");
        EXPECT_EQ(c.taken, Enter(c.column, 0, c.text) == ZRN_STATUS_OK);
        m_list->EndEdit();
        EXPECT_EQ(c.preset, Step(0).m_preset);
        EXPECT_EQ(c.dwell, Step(0).m_dwell);
    }
}

TEST_F(TourDialogGui, TheNextRowsPresetIsTypedAhead) {
    ASSERT_EQ(ZRN_STATUS_OK, Enter(kNumber, 0, L"1"));
    m_panel->StartEditCell(kDwell, 0);
    SetEditorText(L"10");
    ASSERT_EQ(ZRN_STATUS_OK, m_panel->EditNextCell());
    EXPECT_EQ(1, m_list->GetEditedRow());
    EXPECT_EQ(kNumber, m_list->GetEditedColumn());
    EXPECT_EQ(QString("2"), EditorText());
    // Confirming it copies the dwell into that row and moves on to its dwell.
    ASSERT_EQ(ZRN_STATUS_OK, m_panel->EditNextCell());
    EXPECT_EQ(1, Step(1).m_preset);
    EXPECT_EQ(10, Step(1).m_dwell);
    EXPECT_EQ(kDwell, m_list->GetEditedColumn());
}

TEST_F(TourDialogGui, AStepWithoutDwellBlocksStoring) {
    ASSERT_EQ(ZRN_STATUS_OK, Enter(kNumber, 0, L"1"));
    ASSERT_EQ(ZRN_STATUS_OK, Enter(kDwell, 0, L"5"));
    ASSERT_EQ(ZRN_STATUS_OK, Enter(kNumber, 1, L"2"));
    ASSERT_EQ(ZRN_STATUS_OK, Enter(kDwell, 1, L"5"));
    ASSERT_EQ(ZRN_STATUS_OK, Enter(kNumber, 2, L"3"));
    m_hooks.boxes.clear();
    ASSERT_TRUE(m_panel->ExecuteCommand(kStoreTour));
    std::wstring expected;
    LoadStringResource(245, expected);
    ASSERT_EQ(1u, m_hooks.boxes.size()) << "the check's box only: nothing went to the camera";
    EXPECT_EQ(expected, m_hooks.boxes[0].text);
    EXPECT_EQ(2, m_list->GetEditedRow());
    EXPECT_EQ(kDwell, m_list->GetEditedColumn());
}
