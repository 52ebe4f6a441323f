// The Video Outputs panel's keys on its list: Enter walks the editable cells down each output
// column and on to the next, Escape cancels, Space and F2 toggle an output or open a cell.
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include "VideoOutputsSupport.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesVideoProfile.h"

namespace {

class VideoOutputsKeysGui : public VideoOutputsGui {
protected:
    // The key goes where the keyboard is: the open editor, else the list.
    void Press(Qt::Key key) {
        ZRN_ListCtrlEdit* list = m_panel->GetList();
        QWidget* target = QApplication::focusWidget();
        if (!target || !(target == list || list->isAncestorOf(target))) target = list;
        QTest::keyClick(target, key);
    }
    void Click(int32_t column, int32_t row) {
        ZRN_ListCtrlEdit* list = m_panel->GetList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, column)).center());
    }
    std::pair<int32_t, int32_t> Edited() const {
        return {m_panel->GetList()->GetEditedColumn(), m_panel->GetList()->GetEditedRow()};
    }
    Panel* m_panel = nullptr;
};

}  // namespace

TEST_F(VideoOutputsKeysGui, EnterWalksTheEditableCellsAndEscapeCancels) {
    m_panel = Open(6, Encoder::ZRN_CODEC_H264);
    ASSERT_NE(nullptr, m_panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
    // The display output first, then the H.264 and the MJPEG encoder.
    const int32_t display = Column(m_panel, Panel::KIND_DISPLAY);
    const int32_t h264 = Column(m_panel, Panel::KIND_ENCODER, 0);
    const int32_t mjpeg = Column(m_panel, Panel::KIND_ENCODER, 1);
    ASSERT_EQ((std::vector<int32_t>{1, 2, 3}), (std::vector<int32_t>{display, h264, mjpeg}));
    ASSERT_EQ(4u, m_panel->GetRecords().size());
    ZRN_ListCtrlEdit* list = m_panel->GetList();
    list->setFocus();
    const std::wstring bitRate = m_panel->GetCellText(h264, Panel::ROW_BIT_RATE);

    using Cell = std::pair<int32_t, int32_t>;
    const Cell none{-1, -1};
    struct Step {
        std::function<void()> act;
        Cell edited;
    };
    const Step steps[] = {
        // Without an editor: the selected row's first editable cell.
        {[&] { list->selectRow(Panel::ROW_CODEC); Press(Qt::Key_Return); }, {h264, Panel::ROW_CODEC}},
        // With one: committed, then the next editable cell down the column.
        {[&] { Press(Qt::Key_Enter); }, {h264, Panel::ROW_FRAME_RATE}},
        {[&] { Press(Qt::Key_Escape); }, none},
        // F2 without a current cell opens the selected row's first editable cell.
        {[&] { list->selectRow(Panel::ROW_FRAME_RATE); Press(Qt::Key_F2); }, {display, Panel::ROW_FRAME_RATE}},
        // After the column's last editable cell: the next column from its top.
        {[&] { Press(Qt::Key_Return); }, {h264, Panel::ROW_ENABLED}},
        {[&] { Press(Qt::Key_Escape); }, none},
        // A refused edit keeps its editor.
        {[&] {
             list->selectRow(Panel::ROW_BIT_RATE);
             Press(Qt::Key_Return);
             list->GetListEditor()->setEditText(QStringLiteral("fast"));
             Press(Qt::Key_Return);
         },
         {h264, Panel::ROW_BIT_RATE}},
        {[&] { Press(Qt::Key_Escape); }, none},
        {[&] { list->selectRow(Panel::ROW_CONTAINER); Press(Qt::Key_Return); }, {h264, Panel::ROW_CONTAINER}},
        {[&] { Press(Qt::Key_Return); }, {mjpeg, Panel::ROW_ENABLED}},
        {[&] { Press(Qt::Key_Escape); }, none},
        // After the last column: back to the first.
        {[&] { Click(mjpeg, Panel::ROW_DESTINATION); }, {mjpeg, Panel::ROW_DESTINATION}},
        {[&] {
             list->GetTextEditor()->setText(QString());
             Press(Qt::Key_Return);
         },
         {display, Panel::ROW_ENABLED}},
        {[&] { Press(Qt::Key_Escape); }, none},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        step.act();
        EXPECT_EQ(step.edited, Edited());
    }
    EXPECT_EQ(bitRate, m_panel->GetCellText(h264, Panel::ROW_BIT_RATE)) << "the refused text never reached the cell";
}

// Space and F2 on a check cell turn its output on or off; on another cell they toggle nothing.
TEST_F(VideoOutputsKeysGui, SpaceAndF2ToggleTheOutputOfACheckCell) {
    m_panel = Open(6, Encoder::ZRN_CODEC_H264);
    ASSERT_NE(nullptr, m_panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
    const int32_t column = Column(m_panel, Panel::KIND_ENCODER, 1);
    ASSERT_GT(column, 0);
    ZRN_ListCtrlEdit* list = m_panel->GetList();
    list->setFocus();
    struct Case {
        int32_t row;
        Qt::Key key;
        bool toggles;
    };
    const Case cases[] = {
        {Panel::ROW_ENABLED, Qt::Key_Space, true},
        {Panel::ROW_ENABLED, Qt::Key_F2, true},
        {Panel::ROW_CODEC, Qt::Key_F2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The cell becomes the current one without a click, which would toggle it itself.
        list->setCurrentCell(c.row, column);
        const bool before = m_panel->GetRecords()[size_t(column)].enabled;
        Press(c.key);
        EXPECT_EQ(c.toggles ? !before : before, m_panel->GetRecords()[size_t(column)].enabled);
        EXPECT_EQ(m_panel->GetRecords()[size_t(column)].enabled ? L"1" : L"0", m_panel->GetCellText(column, Panel::ROW_ENABLED));
        Press(Qt::Key_Escape);
    }
}

// Enter walked over every editable cell of an encoder, nothing typed: each cell commits the value
// it shows, which is the output's own, and the configuration stays unchanged (Disconnect then asks
// nothing about unsaved changes).
TEST_F(VideoOutputsKeysGui, EnterOverCellsWithoutEditsLeavesTheConfigurationUnchanged) {
    m_panel = Open(6, Encoder::ZRN_CODEC_H264);
    ASSERT_NE(nullptr, m_panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
    const int32_t h264 = Column(m_panel, Panel::KIND_ENCODER, 0);
    const int32_t mjpeg = Column(m_panel, Panel::KIND_ENCODER, 1);
    auto* properties = dynamic_cast<ZRN_DeviceProperties*>(m_camera->GetDeviceProperties());
    ASSERT_NE(nullptr, properties);
    // The configuration as the camera sent it: nothing to save.
    for (size_t i = 0; i < m_video->GetOutputCount(); ++i) m_video->GetOutput(i)->SetModified(false);
    for (size_t i = 0; i < m_video->GetProfileCount(); ++i) m_video->GetProfile(i)->SetModified(false);
    m_video->SetModified(false);
    properties->SetModified(false);
    ASSERT_FALSE(properties->IsModified(true));
    const std::vector<std::wstring> before = ColumnTexts(m_panel, h264);

    ZRN_ListCtrlEdit* list = m_panel->GetList();
    list->setFocus();
    list->selectRow(Panel::ROW_CODEC);
    Press(Qt::Key_Return);
    ASSERT_EQ((std::pair<int32_t, int32_t>{h264, Panel::ROW_CODEC}), Edited());
    int walked = 0;
    while (Edited() != std::pair<int32_t, int32_t>{mjpeg, Panel::ROW_ENABLED} && walked < 20) {
        Press(Qt::Key_Return);
        ++walked;
    }
    Press(Qt::Key_Escape);
    EXPECT_GE(walked, 5) << "the walk passed the encoder's editable cells";
    EXPECT_EQ(before, ColumnTexts(m_panel, h264));
    EXPECT_FALSE(properties->IsModified(true)) << "cells committed unchanged marked the configuration modified";
}
