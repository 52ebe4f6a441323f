#pragma once
#include <QSize>
#include <cstdint>
#include <string>
#include "ModelViewDialog.h"

class QLabel;
class QPoint;
class QString;
class ZRN_Camera;
class ZRN_LedWindow;

// The panel "Status": the current camera at a glance. A title line with the camera's name,
// address and protocol and links to its web page and RTSP stream; model, serial number,
// software version, camera time (with a link that sets it from this computer), device mode
// (with a Reboot link), power, video output, exposure, pan, tilt, zoom and temperature; lights
// for sent, received and video data; and a line for the running file transfer. Texts a camera
// reports are escaped before they enter the title's markup, and only http and rtsp links built
// from the camera's IPv4 address and ports are opened.
class ZRN_StatusDialog : public ZRN_ModelViewDialog {
public:
    static constexpr int32_t ZRN_TEMPLATE = 253;
    static constexpr int32_t ZRN_IDS_CAPTION = 354;
    enum : int32_t {
        ZRN_ID_TITLE = 1176,
        ZRN_ID_MODEL = 1014,
        ZRN_ID_SERIAL = 1214,
        ZRN_ID_VERSION = 1175,
        ZRN_ID_TIME = 1202,
        ZRN_ID_SYNC_TIME = 1204,
        ZRN_ID_MODE = 1210,
        ZRN_ID_REBOOT = 1205,
        ZRN_ID_POWER = 1188,
        ZRN_ID_VIDEO_OUTPUT = 1192,
        ZRN_ID_EXPOSURE = 1190,
        ZRN_ID_PAN = 1178,
        ZRN_ID_TILT = 1180,
        ZRN_ID_ZOOM = 1182,
        ZRN_ID_PRESSURE = 1184,
        ZRN_ID_TEMPERATURE = 1186,
        ZRN_ID_LED_TX = 1312,
        ZRN_ID_LED_RX = 1313,
        ZRN_ID_LED_VIDEO = 1314,
        ZRN_ID_STATUS = 1200,
    };

    ZRN_StatusDialog();
    ~ZRN_StatusDialog() override;

    // Adds "Dialog_Status" to the component registry.
    static ZRN_Status Register();

    // n up to 1024 in bytes, then KB up to 1024 KB, MB below 1 GB and GB from there, two decimals.
    static std::wstring FormatByteSize(uint64_t bytes);

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void AttachModel(ZRN_QuorrelModel* model) override;
    void DetachModel(ZRN_QuorrelModel* model) override;
    int32_t OnCameraCommData(ZRN_ModelCameraCommDataEvent& event) override;
    int32_t OnCameraVideoState(ZRN_ModelCameraVideoStateEvent& event) override;
    int32_t OnCameraProperty(ZRN_ModelCameraPropertyEvent& event) override;
    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& event) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;
    QSize GetMinSize() override;
    QSize GetMaxSize() override;
    bool GetToolTipText(int32_t id, std::wstring& text) override;

    void Refresh(ZRN_Camera* camera);
    void LayoutTitle();
    const std::wstring& GetWebUrl() const { return m_webUrl; }
    const std::wstring& GetRtspUrl() const { return m_rtspUrl; }
    ZRN_LedWindow* GetLed(int32_t id) const;
    // The URL of the title's link at a point of the title; empty when none is there.
    QString LinkAt(const QPoint& position) const;
    // Opens a link of the title (its URL), as a click on it does.
    void OnTitleLink(const QString& url);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ZRN_Camera* CurrentCamera() const;
    void SetValue(int32_t id, const std::wstring& text);
    std::wstring TitleText(ZRN_Camera* camera);
    std::wstring TimeText(ZRN_Camera* camera);
    void UpdateExposure(ZRN_Camera* camera);
    void UpdateStatusLine(ZRN_Camera* camera);
    int32_t TitleHeightFor(int32_t width) const;
    void OnSyncTime();
    void OnReboot();

    QLabel* m_title = nullptr;
    ZRN_LedWindow* m_leds[3] = {};
    std::wstring m_webUrl;
    std::wstring m_rtspUrl;
    int32_t m_baseHeight = 0;
    bool m_laying = false;
};
