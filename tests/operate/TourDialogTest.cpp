// The Tours panel on the real model: cell values it refuses, the preset typed ahead on the next
// row, the check that blocks storing an incomplete tour, and (with the Pelco-D test camera on
// UDP loopback) the tour as the camera records it.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include "OperateTestSupport.h"
#include "TourDialog.h"
#include "core/TextHelpers.h"
#include "pelcod/PelcoDCameraHarness.h"
#include "widgets/ListCtrlEdit.h"

using namespace operatetest;

namespace {

enum : int32_t { kTours = 1103, kStoreTour = 33137, kDeleteAll = 33140 };
constexpr int32_t kNumber = ZRN_TourDialog::ZRN_COL_NUMBER;
constexpr int32_t kName = ZRN_TourDialog::ZRN_COL_NAME;
constexpr int32_t kDwell = ZRN_TourDialog::ZRN_COL_DWELL;

void SetEditorText(ZRN_ListCtrlEdit* list, const std::wstring& text) {
    if (QLineEdit* edit = list->GetTextEditor(); edit && edit->isVisible())
        edit->setText(QString::fromStdWString(text));
    else if (QComboBox* combo = list->GetListEditor())
        combo->setEditText(QString::fromStdWString(text));
}

// Types the text into the cell's editor and commits it; 0 when the panel took it.
ZRN_Status EnterCell(ZRN_TourDialog* panel, int32_t column, int32_t row, const std::wstring& text) {
    panel->StartEditCell(column, row);
    SetEditorText(panel->GetList(), text);
    return panel->GetList()->CommitEdit(true);
}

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
    ZRN_Status Enter(int32_t column, int32_t row, const std::wstring& text) {
        return EnterCell(m_panel, column, row, text);
    }
    void SetEditorText(const std::wstring& text) { ::SetEditorText(m_list, text); }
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

// The panel on the real model whose current camera is a Pelco-D camera linked over UDP on
// loopback to the test camera, which records a tour as a pattern of preset calls and dwells.
class TourDialogLinePeer : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ZRN_MessagePelcoD::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        ZRN_Clock::SetScale(10);  // the dwells between the preset calls (a reply still has 100 ms)
        ASSERT_TRUE(m_far.StartUdp());
        m_camera = new pelcodtest::PelcoDCamera(6);
        m_camera->AddFeatures({ZRN_Camera::ZRN_FEATURE_TOURS, ZRN_Camera::ZRN_FEATURE_PRESETS});
        ZRN_Address address;
        ASSERT_EQ(ZRN_STATUS_OK, address.Parse(L"127.0.0.1:" + std::to_wstring(m_far.Port()) + L";1"));
        m_camera->GetCommParams()->SetResponseTimeout(1000);
        auto* transport = new ZRN_TransportEthernet;
        ASSERT_EQ(ZRN_STATUS_OK, m_camera->SetAddressAndTransport(transport, address));
        transport->Start();
        // As once opened: model and defaults known, every setting read.
        ZRN_CameraParameters* p = m_camera->GetCameraParameters();
        p->m_modelToRead = false;
        p->m_defaultsToRead = false;
        p->m_modelType = m_camera->GetModelType();
        m_camera->GetDeviceProperties()->SetLoaded(1);
        m_camera->ResetState(ZRN_STATUS_OK);
        m_camera->SetPresetCount(4);
        ASSERT_EQ(ZRN_STATUS_OK, m_model->AddCamera(m_camera));
        ASSERT_TRUE(Settle());

        m_window.resize(480, 240);
        m_panel = new Geometry::CGeometryWnd<ZRN_TourDialog>(&m_window);
        ASSERT_EQ(ZRN_STATUS_OK, m_panel->Create(&m_window));
        m_panel->setGeometry(0, 0, 480, 240);
        m_window.show();
        m_panel->SetModel(m_model.get(), &m_controller);
        m_model->SetCurrentCamera(m_camera);
        m_dispatcher.RunPending();
        auto* tours = m_panel->GetDlgItemAs<QComboBox>(kTours);
        ASSERT_GT(tours->count(), 0);
        emit tours->activated(0);  // tour 1: the camera's pattern 1
        m_far.ClearReadings();
    }
    void TearDown() override {
        if (m_panel) m_panel->SetModel(nullptr, nullptr);
        delete m_panel;
        m_panel = nullptr;
        // Closed at the clock's own pace: sped up, the close's wait for the last messages and
        // the drains' waits for the Worker would be a tenth of their length.
        ZRN_Clock::Reset();
        if (m_camera) m_camera->Close();
        pelcodtest::DrainWorker();
        ModelFixture::TearDown();
        pelcodtest::DrainWorker();
    }
    // Until the camera has sent everything and had its answers (at most 30 s).
    bool Settle() {
        for (int i = 0; i < 3000; ++i) {
            pelcodtest::DrainWorker();
            m_dispatcher.RunPending();
            if (!m_camera->IsBusy() && m_camera->GetChildCount() == 0) return true;
            SleepMilliseconds(10);
        }
        return false;
    }
    // The steps of pattern 1 as the camera recorded them: (preset, dwell) pairs, presets from 1.
    std::vector<std::pair<int, int>> Pattern() {
        std::vector<std::pair<int, int>> steps;
        const auto patterns = m_far.Patterns();
        if (const auto it = patterns.find(1); it != patterns.end())
            for (const auto& step : it->second) steps.push_back({step.preset, step.dwell});
        return steps;
    }
    bool Recorded() { return m_far.Patterns().count(1) == 1; }

    QApplication* m_app = ZrnTestApp();  // before the window
    pelcodtest::FarCamera m_far;
    QWidget m_window;
    ZRN_TourDialog* m_panel = nullptr;
    pelcodtest::PelcoDCamera* m_camera = nullptr;  // owned by the model
};

}  // namespace

TEST_F(TourDialogGui, CellValuesOutsideTheirRangeAreRefusedWithTheRange) {
    const std::wstring presetRange = L"Please enter a preset number between 1 and 4.";  // 4 presets
    const std::wstring dwellRange = L"Please enter a dwell time between 0 and 60 seconds.";
    struct Case {
        int32_t column;
        std::wstring text;
        bool taken;
        int32_t preset, dwell;  // the step afterwards
        std::wstring box;       // the box that refuses the value; empty for none
    } cases[] = {
        {kNumber, L"0", false, -1, -1, presetRange},
        {kNumber, L"5", false, -1, -1, presetRange},
        {kNumber, L"4", true, 3, -1, L""},
        {kNumber, L"65", false, 3, -1, presetRange},
        {kDwell, L"61", false, 3, -1, dwellRange},
        {kDwell, L"60", true, 3, 60, L""},
        {kDwell, L"255", false, 3, 60, dwellRange},
        {kDwell, L"256", false, 3, 60, dwellRange},
        {kDwell, L"99999", false, 3, 60, dwellRange},
        {kDwell, L"99999999999", false, 3, 60, dwellRange},
        {kName, L"Nowhere", false, 3, 60, L""},
        {kName, L"Preset 2", true, 1, 60, L""},
        {kDwell, L"", true, 1, -1, L""},  // clearing stores -1
        {kNumber, L"", true, -1, -1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " '" << QString::fromStdWString(c.text).toStdString() << "'");
        m_hooks.boxes.clear();
        EXPECT_EQ(c.taken, Enter(c.column, 0, c.text) == ZRN_STATUS_OK);
        // A refused value keeps its editor open on the cell.
        EXPECT_EQ(c.taken ? -1 : 0, m_list->GetEditedRow());
        m_list->EndEdit();
        EXPECT_EQ(c.preset, Step(0).m_preset);
        EXPECT_EQ(c.dwell, Step(0).m_dwell);
        std::vector<std::wstring> boxes;
        for (const auto& box : m_hooks.boxes) boxes.push_back(box.text);
        EXPECT_EQ(c.box.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.box}, boxes);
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

TEST_F(TourDialogLinePeer, TrailingEmptyStepsAreNotSent) {
    // Three steps, then the third emptied again: two go to the camera.
    const struct {
        int32_t column, row;
        const wchar_t* text;
    } cells[] = {{kNumber, 0, L"2"}, {kDwell, 0, L"1"}, {kNumber, 1, L"4"}, {kDwell, 1, L"2"},
                 {kNumber, 2, L"1"}, {kDwell, 2, L"3"}, {kDwell, 2, L""},   {kNumber, 2, L""}};
    for (const auto& c : cells) ASSERT_EQ(ZRN_STATUS_OK, EnterCell(m_panel, c.column, c.row, c.text)) << c.row;
    m_panel->GetList()->EndEdit();
    m_hooks.boxes.clear();
    ASSERT_TRUE(m_panel->ExecuteCommand(kStoreTour));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(m_hooks.boxes.empty());
    ASSERT_TRUE(Recorded());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 1}, {4, 2}}), Pattern());
}

TEST_F(TourDialogLinePeer, DeleteAllLeavesTheTourEmptyOnTheCamera) {
    ASSERT_EQ(ZRN_STATUS_OK, EnterCell(m_panel, kNumber, 0, L"3"));
    ASSERT_EQ(ZRN_STATUS_OK, EnterCell(m_panel, kDwell, 0, L"1"));
    m_panel->GetList()->EndEdit();
    ASSERT_TRUE(m_panel->ExecuteCommand(kStoreTour));
    ASSERT_TRUE(Settle());
    ASSERT_EQ((std::vector<std::pair<int, int>>{{3, 1}}), Pattern());

    m_far.ClearReadings();
    m_hooks.boxes.clear();
    ASSERT_TRUE(m_panel->ExecuteCommand(kDeleteAll));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(m_hooks.boxes.empty());
    EXPECT_FALSE(m_far.Frames().empty()) << "the empty tour went to the camera";
    ASSERT_TRUE(Recorded());
    EXPECT_TRUE(Pattern().empty());
    ZRN_Camera::ZRN_stTourStep* steps = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, m_controller.GetTourSteps(m_camera, 0, steps));
    EXPECT_EQ(-1, steps[0].m_preset);
    EXPECT_EQ(-1, steps[0].m_dwell);
}
