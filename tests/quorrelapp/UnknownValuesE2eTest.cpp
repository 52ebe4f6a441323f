// Values a camera does not report, as the Exposure and Status panels show them after a connect on
// the Connection panel: a Pelco-D camera reports neither its maximum AGC, its brightness nor its
// temperature; the maker's camera answers them with the null value; the block camera at its tele
// limit with the digital zoom at its end reports a digital register that would make its zoom
// larger than the camera's range. A white-balance mode the Advanced panel's list lacks shows as one
// placeholder.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <QCoreApplication>
#include "AdvancedDialog.h"
#include "ComponentModelViewDialog.h"
#include "ExposureDialog.h"
#include "QuorrelE2eSupport.h"
#include "StatusDialog.h"
#include "core/WorkerThread.h"
#include "hitachi/HitachiFarCamera.h"
#include "pelcod/PelcoDFarCamera.h"
#include "support/PeerProcess.h"
#include "zov/ZovTestSupport.h"

namespace {

// The Advanced panel's white-balance list.
constexpr int32_t kWhiteBalance = 1117;
// The Exposure panel's value texts beside its sliders.
constexpr int32_t kMaxAgcText = 1233;
constexpr int32_t kBrightnessText = 1039;

class UnknownValuesE2e : public QuorrelE2eFixture {
protected:
    // The connected layout shows the Exposure panel; the Status panel goes into a panel of its own,
    // as the layout's Create Panel and the panel's component list put it there.
    void ShowPanels() {
        ZRN_BasePane* pane = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK,
                  Frame()->GetLayoutManager()->CreatePanel(pane, ZRN_MainFrame::ZRN_ID_DOCKBAR_FLOAT, true));
        ASSERT_NE(nullptr, pane);
        ASSERT_EQ(ZRN_STATUS_OK, pane->GetHost()->AddComponent(L"Dialog_Status", 0, 0, 100, 100, 2));
        auto* component = dynamic_cast<ZRN_ComponentModelViewDialog*>(pane->GetHost()->FindComponent(L"Dialog_Status"));
        ASSERT_NE(nullptr, component);
        pane->GetHost()->ShowComponents(true);
        pane->show();
        QTest::qWait(300);
        m_status = dynamic_cast<ZRN_StatusDialog*>(component->GetPanel());
        ASSERT_NE(nullptr, m_status);
        ASSERT_TRUE(Until([&] { return Exposure() != nullptr; }, 5000)) << "no Exposure panel shows";
    }
    ZRN_ExposureDialog* Exposure() const { return FindPanel<ZRN_ExposureDialog>(); }
    ZRN_StatusDialog* Status() const { return m_status; }
    std::string ExposureText(int32_t id) const { return Narrow(Exposure()->GetDlgItemText(id)); }
    std::string StatusPanelText(int32_t id) const { return Narrow(Status()->GetDlgItemText(id)); }
    static std::string Narrow(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

    ZRN_StatusDialog* m_status = nullptr;

    // The values the camera does not report: none as numbers. The controller asks every camera for
    // its temperature; one whose protocol has no such request gets the simulated reading of 0.
    void ExpectNotReported(bool temperatureSimulated = false) {
        EXPECT_EQ("", ExposureText(kMaxAgcText));
        EXPECT_EQ("", ExposureText(kBrightnessText));
        EXPECT_EQ(temperatureSimulated ? "0.00" : "Not available", StatusPanelText(ZRN_StatusDialog::ZRN_ID_TEMPERATURE));
        EXPECT_EQ(std::string::npos, StatusPanelText(ZRN_StatusDialog::ZRN_ID_EXPOSURE).find("4294967295"));
        EXPECT_EQ(std::string::npos, StatusPanelText(ZRN_StatusDialog::ZRN_ID_EXPOSURE).find("-1"));
    }
};

TEST_F(UnknownValuesE2e, APelcoDCameraShowsWhatItDoesNotReportAsUnknown) {
    pelcodtest::FarCamera far;
    ASSERT_TRUE(far.StartUdp());
    StartProgram();
    ConnectOnLoopback(3, far.Port(), L"Pelco D/UDP");
    ASSERT_FALSE(HasFailure());
    ShowPanels();
    ASSERT_FALSE(HasFailure());
    ExpectNotReported(true);
}

TEST_F(UnknownValuesE2e, TheMakersCameraAnsweringNullShowsThoseValuesAsUnknown) {
    zovtest::FarZovCamera far;
    // Maximum AGC (82), brightness (66) and the inside temperature (108) answered with null.
    ASSERT_TRUE(far.Start(zovtest::GateCameraOptions({"--item", "82=null", "--item", "66=null", "--item", "108=null"})));
    StartProgram();
    ConnectOnLoopback(1, far.Port(), L"ZOV/UDP");
    ASSERT_FALSE(HasFailure());
    ShowPanels();
    ASSERT_FALSE(HasFailure());
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    ASSERT_NE(nullptr, camera);
    // The camera was asked and answered: the reads are over.
    int32_t agc = 0;
    EXPECT_TRUE(Until([&] { return camera->GetMaxAgc(agc) == ZRN_STATUS_COM_READ_STATUS_READ_ERROR; }, 5000))
        << camera->GetMaxAgc(agc);
    ExpectNotReported();
    // A value that it does report shows as before.
    EXPECT_NE("", StatusPanelText(ZRN_StatusDialog::ZRN_ID_PAN));
    EXPECT_NE("Not available", StatusPanelText(ZRN_StatusDialog::ZRN_ID_PAN));
}

// A white-balance mode that the Advanced panel's list does not hold (the maker's camera answering
// 0, the list's own placeholder value) shows as one "Unknown" at the top, however often the camera
// reports it: after the open and after each Refresh.
TEST_F(UnknownValuesE2e, AWhiteBalanceTheListLacksShowsOnePlaceholder) {
    zovtest::FarZovCamera far;
    ASSERT_TRUE(far.Start(zovtest::GateCameraOptions()));
    StartProgram();
    ConnectOnLoopback(1, far.Port(), L"ZOV/UDP");
    ASSERT_FALSE(HasFailure());
    ShowPanel(145);
    auto* advanced = FindPanel<ZRN_AdvancedDialog>();
    ASSERT_NE(nullptr, advanced);
    auto* list = advanced->GetDlgItemAs<QComboBox>(kWhiteBalance);
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(list->isEnabled());
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    const size_t reads = far.Journal().size();
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Frame()->ExecuteCommand(32807));  // Device > Refresh
    ASSERT_TRUE(Until([&] {
        return far.Journal().size() > reads && camera->IsReadingFinished() && ZRN_WorkerThread::IsIdle();
    }, 15000));
    // What the reading reported reaches the panel through the events posted to it meanwhile.
    QCoreApplication::sendPostedEvents();
    std::wstring unknown;
    LoadStringResource(252, unknown);
    int placeholders = 0;
    for (int i = 0; i < list->count(); ++i) placeholders += list->itemText(i).toStdWString() == unknown ? 1 : 0;
    EXPECT_EQ(1, placeholders) << list->count() << " items";
    EXPECT_EQ(0, list->currentIndex());
    EXPECT_EQ(QString::fromStdWString(unknown), list->currentText());
}

TEST_F(UnknownValuesE2e, TheBlockCameraAtItsTeleLimitShowsAZoomWithinItsRange) {
    SocatPtyPair pair;
    hitachitest::FarBlockCamera far;
    ASSERT_TRUE(pair.Start());
    // The x23 camera at its tele limit, the digital register reading as at the digital zoom's end.
    far.SetWordRegister(hitachitest::FarBlockCamera::ZOOM_POSITION, 2600);
    far.SetDigitalRegisterOverride(20);
    ASSERT_TRUE(far.Start(pair.B()));
    StartProgram();
    ConnectOnPanel(0, pair.WideA(), L"1");
    ExpectOpen(pair.WideA() + L" ZOV Internal Camera/Serial");
    ASSERT_FALSE(HasFailure());
    ShowPanels();
    ASSERT_FALSE(HasFailure());
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    ASSERT_NE(nullptr, camera);
    ASSERT_TRUE(Until([&] { return camera->GetZoom() > 100; }, 5000)) << camera->GetZoom();
    // The x23 camera's range is its optics, 1x to 23x (no digital maximum read): not 309.81x.
    EXPECT_EQ(2300, camera->GetMaxZoomMagnification());
    EXPECT_EQ("23.00x", StatusPanelText(ZRN_StatusDialog::ZRN_ID_ZOOM));
}

}  // namespace
