// The Status panel: byte sizes, the title with its links (escaped names, URLs from the address
// and ports, only our links opened), the lights, and the title's wrapped height.
#include <QLabel>
#include <QTextDocument>
#include "DevConfigTestSupport.h"
#include "LedWindow.h"
#include "StatusDialog.h"
#include "app/ModelCameraCommDataEvent.h"
#include "app/ModelCameraVideoStateEvent.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"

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

}  // namespace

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
