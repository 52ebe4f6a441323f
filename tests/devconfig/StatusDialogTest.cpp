// The Status panel: byte sizes, the title with its links (escaped names, URLs from the address
// and ports, only our links opened), the lights, and the title's wrapped height.
#include <QLabel>
#include <QPalette>
#include <QTextDocument>
#include "DevConfigTestSupport.h"
#include "LedWindow.h"
#include "StatusDialog.h"
#include "app/ModelCameraCommDataEvent.h"
#include "app/ModelCameraVideoStateEvent.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "core/Version.h"
#include "zov/ZovTestSupport.h"

namespace {

using St = ZRN_StatusDialog;

class StatusPanelGui : public PanelFixture<St> {
protected:
    void SetUp() override {
        PanelFixture<St>::SetUp();
        ZRN_Address address;
        ASSERT_EQ(ZRN_STATUS_OK, address.Parse(L"10.0.0.5"));
        ASSERT_EQ(ZRN_STATUS_OK, m_camera->GetCommParams()->SetAddress(address));
        m_camera->SetFeature(ZRN_Camera::ZRN_FEATURE_VIDEO, true);
        m_camera->SetFeature(ZRN_Camera::ZRN_FEATURE_CAMERA_POWER, true);
        SelectCamera();
    }
    const wchar_t* ComponentName() const override { return L"Dialog_Status"; }
    QLabel* Title() { return m_panel->GetDlgItemAs<QLabel>(St::ZRN_ID_TITLE); }
    QString PlainTitle() {
        QTextDocument document;
        document.setHtml(Title()->text());
        return document.toPlainText();
    }
    // The colour at the middle of a light, as drawn.
    QRgb LedColor(int32_t id) {
        ZRN_LedWindow* led = m_panel->GetLed(id);
        const QImage image = led->grab().toImage();
        return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
    }
};

// What the far camera reports: its device mode (item 2: 1 boot loader, 2 diagnostics, 3 normal)
// and its camera power (item 79), and what the panel shows for them.
struct DeviceCase {
    const char* mode;
    const char* power;
    bool bootLoaderVersion;
    const wchar_t* powerText;
};

// The current camera is one of the maker's protocol, opened over UDP against
// tests/peers/zov_camera.py on 127.0.0.1.
class StatusPanelPeer : public StatusPanelGui, public testing::WithParamInterface<DeviceCase> {
protected:
    void SetUp() override {
        StatusPanelGui::SetUp();
        if (HasFatalFailure()) return;
        ZRN_MessageZov::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        ASSERT_TRUE(m_far.Start({"--item", std::string("2=") + GetParam().mode, "--item",
                                 std::string("79=") + GetParam().power}));
        auto* camera = new zovtest::ZovCamera();
        camera->AddFeatures({ZRN_Camera::ZRN_FEATURE_CAMERA_POWER});
        camera->GetDeviceProperties()->SetLoaded(1);  // no configuration read: only the settings
        ZRN_Address address;
        ASSERT_EQ(ZRN_STATUS_OK, address.Parse(L"127.0.0.1:" + std::to_wstring(m_far.Port())));
        camera->GetCommParams()->SetResponseTimeout(1000);
        auto* transport = new ZRN_TransportEthernet;
        ASSERT_EQ(ZRN_STATUS_OK, camera->SetAddressAndTransport(transport, address));
        transport->Start();
        ASSERT_EQ(ZRN_STATUS_OK, m_model->AddCamera(camera));
        ASSERT_EQ(ZRN_STATUS_OK, m_model->SetCurrentCamera(camera));
        m_linked = camera;
    }
    void TearDown() override {
        StatusPanelGui::TearDown();  // the model closes and deletes the camera
        zrntest::DrainWorker();
    }

    zovtest::FarZovCamera m_far;
    ZRN_Camera* m_linked = nullptr;
};

}  // namespace

TEST_P(StatusPanelPeer, DeviceModeChoosesTheVersionAndPowerIsShownAsRead) {
    ASSERT_EQ(ZRN_STATUS_OK, m_linked->ProcessPending());
    QTRY_VERIFY_WITH_TIMEOUT(m_linked->GetCameraPowerStatus() == ZRN_STATUS_OK, 30000);
    int32_t mode = -1;
    ASSERT_EQ(ZRN_STATUS_OK, m_linked->GetDeviceMode(mode));
    ZRN_Version main, bootLoader;
    ASSERT_EQ(ZRN_STATUS_OK, main.Parse(L"2.7.0.r 2014/09/24 00:00:00", ZRN_Version::ZRN_FORM_FULL));
    ASSERT_EQ(ZRN_STATUS_OK, bootLoader.Parse(L"1.3.0.b 2011/10/01 00:00:00", ZRN_Version::ZRN_FORM_FULL));
    ASSERT_EQ(ZRN_STATUS_OK, m_linked->SetVersion(ZRN_Camera::ZRN_VERSION_INDEX_MAIN, main));
    ASSERT_EQ(ZRN_STATUS_OK, m_linked->SetVersion(ZRN_Camera::ZRN_VERSION_INDEX_BOOT_LOADER, bootLoader));
    m_panel->Refresh(m_linked);
    std::wstring expected;
    (GetParam().bootLoaderVersion ? bootLoader : main).ToString(expected);
    EXPECT_EQ(expected, m_panel->GetDlgItemText(St::ZRN_ID_VERSION)) << "device mode " << mode;
    EXPECT_EQ(GetParam().powerText, m_panel->GetDlgItemText(St::ZRN_ID_POWER));
}

INSTANTIATE_TEST_SUITE_P(ModesAndPower, StatusPanelPeer,
                         testing::Values(DeviceCase{"1", "0", true, L"Not available"},
                                         DeviceCase{"3", "1", false, L"On"}, DeviceCase{"2", "3", false, L""}));

TEST(StatusFormat, ByteSizes) {
    struct Case {
        uint64_t bytes;
        const wchar_t* text;
    } cases[] = {
        {0, L"0 Bytes"},           {1024, L"1024 Bytes"},       {1025, L"1.00 KB"},        {1048576, L"1024.00 KB"},
        {1048577, L"1.00 MB"},     {1073741823, L"1024.00 MB"}, {1073741824, L"1.00 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, ZRN_StatusDialog::FormatByteSize(c.bytes)) << c.bytes;
}

TEST_F(StatusPanelGui, LinksCarryTheWebAndStreamPorts) {
    struct Case {
        int32_t web;
        int32_t rtsp;
        const wchar_t* webUrl;
        const wchar_t* rtspUrl;
    } cases[] = {
        {8080, 554, L"http://10.0.0.5:8080/", L"rtsp://10.0.0.5/cvVideo"},
        {80, 8554, L"http://10.0.0.5/", L"rtsp://10.0.0.5:8554/cvVideo"},
        {0, 554, L"", L"rtsp://10.0.0.5/cvVideo"},
    };
    for (const Case& c : cases) {
        m_properties->SetPortWeb({c.web, true});
        m_properties->SetPortRtsp({c.rtsp, true});
        m_panel->Refresh(m_camera);
        EXPECT_EQ(c.webUrl, m_panel->GetWebUrl()) << c.web;
        EXPECT_EQ(c.rtspUrl, m_panel->GetRtspUrl()) << c.rtsp;
    }
    m_camera->SetFeature(ZRN_Camera::ZRN_FEATURE_VIDEO, false);
    m_panel->Refresh(m_camera);
    EXPECT_EQ(L"", m_panel->GetWebUrl());
    EXPECT_FALSE(Title()->text().contains(QStringLiteral("<a")));
}

TEST_F(StatusPanelGui, AMarkupNameIsShownAsTextAndOnlyOurLinksOpen) {
    m_properties->SetDeviceName(L"<a href=\"x\">n</a>");
    m_panel->Refresh(m_camera);
    EXPECT_TRUE(PlainTitle().startsWith(QStringLiteral("<a href=\"x\">n</a> (10.0.0.5")));
    EXPECT_EQ(2, Title()->text().count(QStringLiteral("<a "))) << "the web and stream links only";
    emit Title()->linkActivated(QStringLiteral("http://10.0.0.5:8080/"));
    emit Title()->linkActivated(QStringLiteral("rtsp://10.0.0.5/cvVideo"));
    emit Title()->linkActivated(QStringLiteral("x"));
    emit Title()->linkActivated(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ((std::vector<std::wstring>{L"http://10.0.0.5:8080/", L"rtsp://10.0.0.5/cvVideo"}), m_hooks.urls);
    EXPECT_EQ(2u, m_log.Count(L"Invalid link in title control"));
}

TEST_F(StatusPanelGui, TrafficAndVideoFlashTheLights) {
    const QRgb grey = 0x808080, green = 0x00FF00, red = 0xFF0000;
    EXPECT_EQ(grey, LedColor(St::ZRN_ID_LED_TX));
    ZRN_ModelCameraCommDataEvent sent;
    sent.m_camera = m_camera;
    sent.m_kind = 0;
    m_panel->OnCameraCommData(sent);
    EXPECT_EQ(green, LedColor(St::ZRN_ID_LED_TX));
    ZRN_ModelCameraCommDataEvent failed;
    failed.m_kind = 5;
    m_panel->OnCameraCommData(failed);
    EXPECT_EQ(red, LedColor(St::ZRN_ID_LED_RX));
    ZRN_ModelCameraVideoStateEvent error;
    error.m_kind = 2;
    m_panel->OnCameraVideoState(error);
    EXPECT_EQ(red, LedColor(St::ZRN_ID_LED_VIDEO));
    QTRY_COMPARE_WITH_TIMEOUT(LedColor(St::ZRN_ID_LED_TX), grey, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(LedColor(St::ZRN_ID_LED_RX), grey, 3000);
    EXPECT_EQ(red, LedColor(St::ZRN_ID_LED_VIDEO)) << "a video error stays until the next video event";

    // Around its disc a light shows the system's window colour: the Base role of the palette (the
    // background of lists and edits), not the Window role of the panel behind it.
    ZRN_LedWindow* led = m_panel->GetLed(St::ZRN_ID_LED_TX);
    QPalette palette = led->palette();
    palette.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
    palette.setColor(QPalette::Window, QColor(0x65, 0x43, 0x21));
    led->setPalette(palette);
    const QImage image = led->grab().toImage();
    EXPECT_EQ(0x123456u, image.pixel(0, 0) & 0xFFFFFF);
    EXPECT_EQ(grey, image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF);
}

TEST_F(StatusPanelGui, ValuesAndTheWrappedTitleHeight) {
    m_camera->SetFeature(ZRN_Camera::ZRN_FEATURE_CAMERA_POWER, false);
    m_panel->Refresh(m_camera);
    EXPECT_EQ(L"Not available", m_panel->GetDlgItemText(St::ZRN_ID_POWER)) << "without the power feature";
    EXPECT_EQ(L"Idle", m_panel->GetDlgItemText(St::ZRN_ID_STATUS));
    const int32_t height = m_panel->GetMinSize().height();
    m_properties->SetDeviceName(std::wstring(40, L'W').append(L" ").append(std::wstring(40, L'W')).c_str());
    m_panel->Refresh(m_camera);
    EXPECT_GT(m_panel->GetMinSize().height(), height);
    EXPECT_EQ(m_panel->GetMinSize().height(), m_panel->GetMaxSize().height());
    m_model->SetCurrentCamera(nullptr);
    EXPECT_EQ(QStringLiteral("No Device Connected"), PlainTitle());
}

// A position the camera has not reported is not shown as the 0 the camera object starts from.
TEST_F(StatusPanelGui, APositionTheCameraDidNotReportIsNotAvailable) {
    for (const int32_t feature : {ZRN_Camera::ZRN_FEATURE_PAN, ZRN_Camera::ZRN_FEATURE_TILT, ZRN_Camera::ZRN_FEATURE_ZOOM})
        m_camera->SetFeature(feature, true);
    m_panel->Refresh(m_camera);
    for (const int32_t id : {St::ZRN_ID_PAN, St::ZRN_ID_TILT, St::ZRN_ID_ZOOM})
        EXPECT_EQ(L"Not available", m_panel->GetDlgItemText(id)) << id;
}
