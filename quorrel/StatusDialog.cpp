/*
 * Shows one camera's identity, time, mode, position, exposure and traffic lights, and offers links
 * to set its clock, reboot it or open its web and video pages. Model events arrive in the On...
 * handlers, which either redraw the whole panel through Refresh or only the exposure row, the
 * status line or a light. TitleText builds the title and also stores the two link addresses that
 * the tooltip and click code later compare against. A title that wraps differently changes its
 * height, so LayoutTitle shifts the rows below and adjusts m_baseHeight, from which the size
 * limits are taken. OnInitDialog must have found the title before the handlers do anything.
 */
#include "StatusDialog.h"
#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QTextDocument>
#include <QUrl>
#include <cstdio>
#include <vector>
#include "ComponentHost.h"
#include "ComponentModelViewDialogT.h"
#include "LedWindow.h"
#include "ModelController.h"
#include "QuorrelModel.h"
#include "app/ModelCameraCommDataEvent.h"
#include "app/ModelCameraPropertyEvent.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelCameraVideoStateEvent.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UIHooks.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesTimeZones.h"

ZRN_SOURCE_FILE();

namespace {

// String-table ids. They are loaded through Str, except kRebootFailed, which goes to the error box
// as a number.
constexpr int32_t kNotAvailable = 355;
constexpr int32_t kNoDevice = 356;
constexpr int32_t kUnnamedDevice = 156;
constexpr int32_t kBroadcast = 410;
constexpr int32_t kUtc = 533;
constexpr int32_t kResetQuestion = 399;
constexpr int32_t kRebootFailed = 604;
constexpr int32_t kIdle = 395;
constexpr int32_t kTitleGap = 8;

// Feature numbers as IsFeatureSupported expects them. The values are passed on as they stand, so
// they must keep matching the camera's numbering and cannot be renumbered to close the gaps.
enum Feature : int32_t {
    FEATURE_ZOOM = 0,
    FEATURE_PAN = 6,
    FEATURE_TILT = 7,
    FEATURE_VIDEO = 9,
    FEATURE_DEVICE_MODE = 15,
    FEATURE_CAMERA_POWER = 16,
    FEATURE_VIDEO_OUTPUT = 19,
    FEATURE_EXPOSURE_MODE = 40,
};

std::wstring Str(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

std::wstring Fixed2(double value, const wchar_t* suffix) {
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.2f%ls", value, suffix);
    return buffer;
}

// A string-table text with one %d, %u or %s filled in.
std::wstring Formatted(int32_t id, const std::wstring& value) {
    // Markers are tried in the order of the list, not by their position, and one occurrence is
    // replaced: "%s at %d" would get its %d filled. The value is inserted as plain text, so a
    // percent sign in it has no effect. A text without a marker comes back unchanged.
    std::wstring text = Str(id);
    for (const wchar_t* marker : {L"%d", L"%u", L"%s"}) {
        const size_t at = text.find(marker);
        if (at != std::wstring::npos) return text.replace(at, 2, value);
    }
    return text;
}

// Statuses for which UpdateExposure leaves the row as it is instead of writing a new text.
bool IsPending(ZRN_Status status) { return status == 310 || status == 311 || status == 313; }

// Names and other plain texts must pass through here before they enter the rich-text title. A name
// such as "A<B" becomes "A&lt;B" and is displayed as typed instead of being read as a tag.
QString Escaped(const std::wstring& text) { return ZRN_Controls::ToQString(text).toHtmlEscaped(); }

}  // namespace

// The creators are set here so that the three lights exist as ZRN_LedWindow by the time
// OnInitDialog looks them up; GetLed returns null for a control of another type.
ZRN_StatusDialog::ZRN_StatusDialog() : ZRN_ModelViewDialog(ZRN_TEMPLATE) {
    for (int32_t id : {ZRN_ID_LED_TX, ZRN_ID_LED_RX, ZRN_ID_LED_VIDEO})
        SetControlCreator(id, [](const ZRN_DialogControl&, QWidget* parent) -> QWidget* { return new ZRN_LedWindow(parent); });
}

ZRN_StatusDialog::~ZRN_StatusDialog() = default;

ZRN_Status ZRN_StatusDialog::Register() {
    return ZRN_ComponentHost::RegisterComponent(
        {L"Dialog_Status", ZRN_IDS_CAPTION, &ZRN_ComponentModelViewDialogT<ZRN_StatusDialog>::CreateComponent});
}

std::wstring ZRN_StatusDialog::FormatByteSize(uint64_t bytes) {
    wchar_t buffer[128];
    // The upper bounds for bytes and KB are inclusive: 1024 reads "1024 Bytes", 1536 reads "1.50
    // KB" and 1048576 reads "1024.00 KB". From 1073741824 on the size is given in GB, starting at
    // "1.00 GB".
    if (bytes <= 1024) {
        std::swprintf(buffer, 128, L"%llu %ls", static_cast<unsigned long long>(bytes), L"Bytes");
    } else if (bytes <= 1048576) {
        std::swprintf(buffer, 128, L"%.2f %ls", static_cast<double>(bytes) / 1024.0, L"KB");
    } else if (bytes <= 1073741823) {
        std::swprintf(buffer, 128, L"%.2f %ls", static_cast<double>(bytes) / 1048576.0, L"MB");
    } else {
        std::swprintf(buffer, 128, L"%.2f %ls", static_cast<double>(bytes) / 1073741824.0, L"GB");
    }
    return buffer;
}

ZRN_LedWindow* ZRN_StatusDialog::GetLed(int32_t id) const { return dynamic_cast<ZRN_LedWindow*>(GetDlgItem(id)); }

// Null both when no model is attached and when the model has no current camera; callers treat the
// two cases alike.
ZRN_Camera* ZRN_StatusDialog::CurrentCamera() const {
    ZRN_QuorrelModel* model = GetModel();
    return model ? model->GetCurrentCamera() : nullptr;
}

bool ZRN_StatusDialog::OnInitDialog() {
    ZRN_ModelViewDialog::OnInitDialog();
    m_title = qobject_cast<QLabel*>(GetDlgItem(ZRN_ID_TITLE));
    m_leds[0] = GetLed(ZRN_ID_LED_TX);
    m_leds[1] = GetLed(ZRN_ID_LED_RX);
    m_leds[2] = GetLed(ZRN_ID_LED_VIDEO);
    // The set-up below uses the title and the three lights without further null checks, so it ends
    // here if one is absent.
    if (!m_title || !m_leds[0] || !m_leds[1] || !m_leds[2]) {
        ZRN_LOG(ZRN_LOG_ERROR, L"StatusPage - template %d lacks a control", ZRN_TEMPLATE);
        return true;
    }
    // Must be set before the first Refresh, because LayoutTitle, called from there, adds its
    // shifts to this value.
    m_baseHeight = ZRN_ModelViewDialog::GetMinSize().height();
    for (int32_t id : {1187, 1191, 1020, 1213, 1174, 1201, 1209, 1177, 1179, 1181, 1189, 1183, 1185, 1308, 1199})
        BindConstraintText(id, "CX[.1]", this);
    for (int32_t id : {1188, 1192, 1014, 1214, 1175, 1178, 1180, 1182, 1190, 1184, 1186, 1200})
        BindConstraintText(id, "X[.1]+CX[.9]", this);
    for (int32_t id : {1202, 1210, 1309, 1312, 1310, 1313, 1311, 1314}) BindConstraintText(id, "X[.1]", this);
    for (int32_t id : {1204, 1205}) BindConstraintText(id, "X[.1]+CX[.8]", this);

    // The title: rich text whose links are ours to open, wrapped, 16 points high.
    m_title->setTextFormat(Qt::RichText);
    m_title->setWordWrap(true);
    // With this off, a click emits linkActivated and reaches OnTitleLink, which checks the
    // address, instead of going straight to the desktop.
    m_title->setOpenExternalLinks(false);
    m_title->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QFont font = this->font();
    font.setPointSize(16);
    m_title->setFont(font);
    connect(m_title, &QLabel::linkActivated, this, [this](const QString& url) { OnTitleLink(url); });
    if (auto* sync = qobject_cast<QLabel*>(GetDlgItem(ZRN_ID_SYNC_TIME)))
        connect(sync, &QLabel::linkActivated, this, [this] { OnSyncTime(); });
    if (auto* reboot = qobject_cast<QLabel*>(GetDlgItem(ZRN_ID_REBOOT)))
        connect(reboot, &QLabel::linkActivated, this, [this] { OnReboot(); });

    // Puts the panel in its state without a camera: rows disabled, values empty. AttachModel
    // refreshes again with the real camera.
    Refresh(nullptr);

    // The pressure row is not shown: the rows below it move up into its place.
    QWidget* pressureLabel = GetDlgItem(1183);
    QWidget* temperatureLabel = GetDlgItem(1185);
    if (pressureLabel && temperatureLabel) {
        // The distance between the two labels is the height of one row. With the labels at y 180
        // and 204, dy is 24: the rows from temperature on go up by 24 and the panel's fixed height
        // shrinks by the same 24.
        const int32_t dy = temperatureLabel->y() - pressureLabel->y();
        pressureLabel->hide();
        if (QWidget* value = GetDlgItem(ZRN_ID_PRESSURE)) value->hide();
        MoveControls(0, -dy, 1185, 0);
        m_baseHeight -= dy;
    }
    // Square lights, each keeping its top-left corner.
    const int32_t side = std::min(m_leds[0]->width(), m_leds[0]->height());
    // The side is measured on the first light and used for all three, so a 30 by 12 light makes
    // each of them 12 by 12.
    for (ZRN_LedWindow* led : m_leds) led->resize(side, side);

    // Registering a control here only makes it ask for a tip; the text comes from GetToolTipText,
    // so a new tip needs a change in both places.
    for (int32_t id : {1190, 1308, 1309, 1312, 1310, 1313, 1311, 1314, 1175, 1176})
        if (QWidget* w = GetDlgItem(id)) AddToolTip(w);
    LayoutTitle();
    return true;
}

// Minimum and maximum height are the same value, so the user can change only the width, from the
// initial width upwards. The height follows the title through m_baseHeight.
QSize ZRN_StatusDialog::GetMinSize() { return QSize(GetInitialSize().width(), m_baseHeight); }

QSize ZRN_StatusDialog::GetMaxSize() { return QSize(ZRN_NO_LIMIT, m_baseHeight); }

// A word-wrapped label needs more height as it gets narrower, so the height is asked for the given
// width. The size hint serves when the label reports no such dependence.
int32_t ZRN_StatusDialog::TitleHeightFor(int32_t width) const {
    return m_title->hasHeightForWidth() ? m_title->heightForWidth(width) : m_title->sizeHint().height();
}

void ZRN_StatusDialog::LayoutTitle() {
    // Moving and resizing widgets can lead back here through the move and resize events. The flag
    // makes a nested call return at once, so that a shift is not applied twice while the rows are
    // half moved.
    if (!m_title || m_laying) return;
    m_laying = true;
    // Kept at 1 or more, so that the height is never computed for an empty width.
    const int32_t width = std::max(1, this->width());
    m_title->setGeometry(0, 0, width, TitleHeightFor(width));
    if (QWidget* model = GetDlgItem(ZRN_ID_MODEL)) {
        // Qt's bottom() is one less than y plus height, hence the + 1. With a title 52 high and
        // the model row at y 40, diff is 52 + 8 - 40 = 20: the rows move down 20 and the base
        // height grows by 20. A shorter title gives a negative diff and pulls them back up.
        // Measuring from the row's present position means repeated calls add nothing.
        const int32_t diff = m_title->geometry().bottom() + 1 + kTitleGap - model->y();
        if (diff != 0) {
            MoveAllControls(0, diff, 1020, 0);
            m_baseHeight += diff;
        }
    }
    m_laying = false;
}

void ZRN_StatusDialog::moveEvent(QMoveEvent* event) {
    ZRN_ModelViewDialog::moveEvent(event);
    LayoutTitle();
}

void ZRN_StatusDialog::resizeEvent(QResizeEvent* event) {
    ZRN_ModelViewDialog::resizeEvent(event);
    LayoutTitle();
}

// ---------------------------------------------------------------- model events

void ZRN_StatusDialog::AttachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::AttachModel(model);
    if (!model || !m_title) return;
    // These three sources are added here on top of what the base class does. DetachModel has to
    // remove the same three, or the old model would go on holding this panel's attachment.
    model->GetFileEventSource()->Add(&GetAttachment());
    model->GetTransportEventSource()->Add(&GetAttachment());
    model->GetVideoStateEventSource()->Add(&GetAttachment());
    // The current camera may be null; Refresh then clears the rows.
    Refresh(model->GetCurrentCamera());
    for (ZRN_LedWindow* led : m_leds) led->Set(ZRN_LedWindow::ZRN_LED_IDLE);
}

void ZRN_StatusDialog::DetachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::DetachModel(model);
    if (!model || !m_title) return;
    model->GetFileEventSource()->Remove(&GetAttachment());
    model->GetTransportEventSource()->Remove(&GetAttachment());
    model->GetVideoStateEventSource()->Remove(&GetAttachment());
    // Both links act on the current camera, so they are taken away together with the model.
    // Refresh brings them back once there is a camera.
    for (int32_t id : {ZRN_ID_SYNC_TIME, ZRN_ID_REBOOT})
        if (QWidget* w = GetDlgItem(id)) w->hide();
    for (ZRN_LedWindow* led : m_leds)
        if (led->GetState() != ZRN_LedWindow::ZRN_LED_IDLE) led->Set(ZRN_LedWindow::ZRN_LED_IDLE);
}

int32_t ZRN_StatusDialog::OnCameraCommData(ZRN_ModelCameraCommDataEvent& event) {
    if (!m_title) return 0;
    // Light 0 is for sending and light 1 for receiving. Kinds 0 and 1 give a flash of 100, while
    // the error kinds 4 and 5 use 1000, ten times as long, so that a single error stands out
    // between ordinary messages.
    switch (event.m_kind) {
        case 0: m_leds[0]->Flash(ZRN_LedWindow::ZRN_LED_ACTIVE, 100); break;
        case 1: m_leds[1]->Flash(ZRN_LedWindow::ZRN_LED_ACTIVE, 100); break;
        case 4: m_leds[0]->Flash(ZRN_LedWindow::ZRN_LED_ERROR, 1000); break;
        case 5: m_leds[1]->Flash(ZRN_LedWindow::ZRN_LED_ERROR, 1000); break;
        default: break;
    }
    return 0;
}

int32_t ZRN_StatusDialog::OnCameraVideoState(ZRN_ModelCameraVideoStateEvent& event) {
    if (!m_title) return 0;
    ZRN_LedWindow* led = m_leds[2];
    // Kind 0 carries a state: 1 flashes the light, 0 and 2 turn it idle, and other states leave it
    // alone. Kind 2 uses Set rather than Flash, so the error colour has no duration and stays
    // until another call changes the light.
    switch (event.m_kind) {
        case 0:
            if (event.m_state == 1) led->Flash(ZRN_LedWindow::ZRN_LED_ACTIVE, 500);
            if (event.m_state == 0 || event.m_state == 2) led->Set(ZRN_LedWindow::ZRN_LED_IDLE);
            break;
        case 1: led->Flash(ZRN_LedWindow::ZRN_LED_ACTIVE, 100); break;
        case 2: led->Set(ZRN_LedWindow::ZRN_LED_ERROR); break;
        default: break;
    }
    return 0;
}

int32_t ZRN_StatusDialog::OnCameraProperty(ZRN_ModelCameraPropertyEvent& event) {
    if (!m_title) return 0;
    if (event.m_propertyId == ZRN_Camera::ZRN_PROPERTY_DEVICE_NAME || event.m_propertyId == -1) {
        LayoutTitle();
        Refresh(CurrentCamera());
    } else if (event.m_propertyId == 25) {
        Refresh(CurrentCamera());
    }
    return 0;
}

int32_t ZRN_StatusDialog::OnCameraSetting(ZRN_ModelCameraSettingEvent& event) {
    if (!m_title) return 0;
    const int32_t id = event.m_settingId;
    // The first group of settings affects several rows and redraws the whole panel. The second
    // group concerns the exposure row alone, which leaves the title and its links untouched. Other
    // ids are ignored.
    if (id == 1 || (id >= 9 && id <= 12) || (id >= 25 && id <= 29)) {
        Refresh(CurrentCamera());
    } else if (id == 14 || id == 15 || id == 17 || id == 18 || id == 32 || (id >= 35 && id <= 37)) {
        UpdateExposure(CurrentCamera());
    }
    return 0;
}

int32_t ZRN_StatusDialog::OnSetting(ZRN_ModelSettingEvent& event) {
    if (!m_title) return 0;
    if (event.m_kind == ZRN_ModelSettingEvent::ZRN_KIND_CURRENT_CAMERA ||
        event.m_kind == ZRN_ModelSettingEvent::ZRN_KIND_DEVICE_PROPERTIES) {
        ZRN_Camera* camera = CurrentCamera();
        Refresh(camera);
        // Refresh returns early without a camera, before it reaches the code that sets the
        // visibility of these links, so they are hidden here.
        if (!camera)
            for (int32_t id : {ZRN_ID_SYNC_TIME, ZRN_ID_REBOOT})
                if (QWidget* w = GetDlgItem(id)) w->hide();
    } else if (event.m_kind == ZRN_ModelSettingEvent::ZRN_KIND_FILE_TRANSFER) {
        UpdateStatusLine(CurrentCamera());
    }
    return 0;
}

// ---------------------------------------------------------------- texts

void ZRN_StatusDialog::SetValue(int32_t id, const std::wstring& text) { SetDlgItemText(id, text); }

std::wstring ZRN_StatusDialog::TitleText(ZRN_Camera* camera) {
    // Cleared before anything else, so that the addresses of a previous camera no longer match in
    // OnTitleLink or in the tooltip when the new title has fewer links or none.
    m_webUrl.clear();
    m_rtspUrl.clear();
    if (!camera) return ZRN_Controls::FromQString(Escaped(Str(kNoDevice)));
    auto* props = dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties());
    std::wstring name = props ? props->GetDeviceName() : std::wstring();
    // Without device properties, or with an empty name, a general text stands in. For model type 8
    // the device text is added in quotes when there is one.
    if (name.empty()) {
        name = Str(kUnnamedDevice);
        const std::wstring model = camera->GetDeviceText();
        if (camera->GetModelType() == 8 && !model.empty()) name += L" '" + model + L"'";
    }
    ZRN_CameraCommParams* params = camera->GetCommParams();
    ZRN_Address address = params ? params->GetAddress() : ZRN_Address();
    std::wstring broadcast;
    if (address.GetProtocolBroadcast()) broadcast = L" " + Str(kBroadcast);
    std::wstring protocol, transport;
    MessageProtocolText(protocol, camera->GetProtocol());
    EthernetTransportText(transport, params ? params->GetTransportType() : -1);

    QString links;
    if (address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4 && camera->IsFeatureSupported(FEATURE_VIDEO) && props) {
        // URLs are built from the parsed address and integer ports only.
        const uint32_t ip = address.GetIPv4();
        // The highest byte of the number is the first part of the dotted form, so a top byte of
        // 0x0A gives a leading "10".
        const std::wstring host = std::to_wstring(ip >> 24) + L"." + std::to_wstring((ip >> 16) & 0xFF) + L"." +
                                  std::to_wstring((ip >> 8) & 0xFF) + L"." + std::to_wstring(ip & 0xFF);
        const ZRN_DevicePort web = props->GetPortWeb();
        const ZRN_DevicePort rtsp = props->GetPortRtsp();
        // A link appears only for an enabled port from 1 to 65535. The default port is left out of
        // the address: 80 adds nothing, 8080 adds ":8080". The same holds below for RTSP with its
        // default 554.
        if (web.port > 0 && web.port <= 65535 && web.enabled) {
            m_webUrl = L"http://" + host + (web.port == 80 ? L"" : L":" + std::to_wstring(web.port)) + L"/";
            links += QStringLiteral(" <a href=\"%1\">Web</a>").arg(Escaped(m_webUrl));
        }
        if (rtsp.port > 0 && rtsp.port <= 65535 && rtsp.enabled) {
            m_rtspUrl = L"rtsp://" + host + (rtsp.port == 554 ? L"" : L":" + std::to_wstring(rtsp.port)) + L"/cvVideo";
            // The slash separates two links, so it is used only when the web link is already
            // there.
            links += m_webUrl.empty() ? QStringLiteral(" ") : QStringLiteral(" / ");
            links += QStringLiteral("<a href=\"%1\">RTSP</a>").arg(Escaped(m_rtspUrl));
        }
    }
    // All six parts go into one arg call, which fills the markers in a single pass. In chained
    // calls, a "%2" inside a device name would be taken for a marker and replaced by the next
    // part. The links are already markup and must not be escaped again.
    const QString title = QStringLiteral("%1 (%2 %3/%4%5)%6")
                              .arg(Escaped(name), Escaped(address.GetText()), Escaped(protocol), Escaped(transport),
                                   Escaped(broadcast), links);
    return ZRN_Controls::FromQString(title);
}

std::wstring ZRN_StatusDialog::TimeText(ZRN_Camera* camera) {
    ZRN_Timestamp time = camera->GetDeviceTime();
    if (!time.IsValid()) return Str(kNotAvailable);
    auto* props = dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties());
    ZRN_DevicePropertiesTimeZones* group = props ? props->GetTimeZones() : nullptr;
    std::wstring text;
    if (group && group->GetTimeZone().IsValid()) {
        const ZRN_TimeZone& zone = group->GetTimeZone();
        std::wstring name;
        // The zone name is looked up with the UTC time, and the conversion then works on a copy.
        // Name and conversion get the same daylight saving flag, so that the label fits the time
        // shown. Without a valid zone the time stays in UTC and is labelled so.
        zone.GetCurrentName(time, true, group->GetAutoDst(), name);
        ZRN_Timestamp local = time;
        zone.UtcToLocal(local, group->GetAutoDst());
        local.Format(text, 19);
        return text + L" " + name;
    }
    time.Format(text, 19);
    return text + L" " + Str(kUtc);
}

void ZRN_StatusDialog::UpdateExposure(ZRN_Camera* camera) {
    const bool enable = camera != nullptr;
    EnableDlgItem(1189, enable);
    EnableDlgItem(ZRN_ID_EXPOSURE, enable);
    if (!camera) {
        SetValue(ZRN_ID_EXPOSURE, L"");
        return;
    }
    if (!camera->IsFeatureSupported(FEATURE_EXPOSURE_MODE)) {
        SetValue(ZRN_ID_EXPOSURE, Str(kNotAvailable));
        return;
    }
    int32_t mode = 0;
    // While the mode is pending, the row keeps its previous text instead of flickering through a
    // wrong mode.
    if (IsPending(camera->GetExposureMode(mode))) return;
    std::wstring modeText;
    ExposureModeText(modeText, mode);
    std::wstring text = Formatted(509, modeText);
    std::vector<ZRN_Camera::ZRN_stExposureMode> modes;
    std::vector<int32_t> numbers;
    camera->GetExposureModeList(modes, numbers);
    int32_t mask = 0;
    // The mask says which values belong to the current mode. It stays 0 if the mode is not in the
    // list, and then none of the masked values follows the mode text. The order of the output is
    // that of the tests below, not of the bits: a mask of 0x3 gives shutter, then iris.
    for (const auto& entry : modes)
        if (entry.m_mode == mode) mask = entry.m_controlMask;
    // A value the camera did not report reads "Not available".
    const std::wstring na = Str(kNotAvailable);
    auto shown = [&na](int32_t value, ZRN_Status state, const std::wstring& text) {
        return ZRN_Camera::IsValueKnown(value, state) ? text : na;
    };
    int32_t value = 0;
    ZRN_Status state = ZRN_STATUS_OK;
    if (mask & 0x2) {
        camera->GetShutterSpeed(value);
        state = camera->GetShutterSpeedStatus();
        std::wstring shutter = Str(510);
        const size_t at = shutter.find(L"1/%d");
        // For an unknown speed the whole "1/%d" is replaced, since filling only the %d would read
        // as one over "Not available". A known 0 has a text of its own, and 250 reads "1/250".
        if (!ZRN_Camera::IsValueKnown(value, state) && at != std::wstring::npos)
            shutter.replace(at, 4, na);
        else
            shutter = value == 0 ? Str(511) : Formatted(510, std::to_wstring(value));
        text += L"; " + shutter;
    }
    if (mask & 0x1) {
        // The value is read in its own statement because the next line uses it twice, for the
        // known check and for the number. The parts below follow the same pattern.
        state = camera->GetIrisPosition(value);
        text += L"; " + Formatted(512, shown(value, state, std::to_wstring(value)));
    }
    if (mask & 0x4) {
        state = camera->GetGainPosition(value);
        text += L"; " + Formatted(513, shown(value, state, std::to_wstring(value)));
    }
    if (mask & 0x8) {
        state = camera->GetMaxAgc(value);
        // Printed as unsigned, so a value with its top bit set appears as a large number and not
        // with a minus sign. The known check still gets the signed value.
        text += L"; " + Formatted(514, shown(value, state, std::to_wstring(static_cast<uint32_t>(value))));
    }
    if (mask & 0x10) {
        value = camera->GetBrightness();
        text += L"; " + Formatted(515, shown(value, camera->GetBrightnessStatus(), std::to_wstring(value)));
    }
    // Starts at -1, so that nothing is added if the call leaves it unset. Modes 0 to 2 select the
    // texts 516 to 518.
    int32_t dayNight = -1;
    camera->GetDayNightMode(dayNight);
    if (dayNight >= 0 && dayNight <= 2) text += L"; " + Str(516 + dayNight);
    SetValue(ZRN_ID_EXPOSURE, text);
}

void ZRN_StatusDialog::UpdateStatusLine(ZRN_Camera* camera) {
    ZRN_ModelController* controller = GetController();
    bool active = false;
    std::wstring text;
    if (camera) {
        active = controller && controller->HasFileTransfer(camera, true);
        if (active) {
            ZRN_ModelCameraRecord::TransferState state;
            controller->GetFileTransferState(camera, state);
            std::wstring kind;
            switch (state.m_kind) {
                case 1: case 2: case 3: case 7: kind = Str(391); break;
                case 4: break;
                case 5: kind = Str(state.m_direction ? 392 : 431); break;
                case 6: kind = Str(394); break;
                default: kind = L"Unknown file type " + std::to_wstring(state.m_kind); break;
            }
            std::wstring stateText;
            FileStateText(stateText, state.m_state);
            // Gives, for example, a kind and state followed by "45%".
            text = kind + L": " + stateText + L" " + std::to_wstring(state.m_percent) + L"%";
            // A transfer that failed stays at the percent where it stopped, with its status.
            if (state.m_status != ZRN_STATUS_OK) {
                std::wstring name;
                StatusNameText(name, state.m_status);
                text += L" (" + name + L")";
            }
        } else {
            text = Str(kIdle);
        }
    }
    SetValue(ZRN_ID_STATUS, text);
    // Setting the clock and rebooting are blocked while a file transfer runs for this camera, and
    // also without a camera. The file transfer event calls this method again, which is how the
    // links become usable afterwards.
    EnableDlgItem(ZRN_ID_SYNC_TIME, camera && !active);
    EnableDlgItem(ZRN_ID_REBOOT, camera && !active);
}

void ZRN_StatusDialog::Refresh(ZRN_Camera* camera) {
    if (!m_title) return;
    const bool enable = camera != nullptr;
    for (int32_t id : {1020, 1014, 1213, 1214, 1174, 1175, 1201, 1202, 1209, 1210, 1187, 1188, 1191, 1192, 1189, 1190,
                       1177, 1178, 1179, 1180, 1181, 1182, 1183, 1184, 1185, 1186, 1308, 1309, 1310, 1311, 1312, 1313,
                       1314, 1199, 1200, 1176})
        EnableDlgItem(id, enable);
    // The text goes in before the layout, because the height of the title depends on how the new
    // text wraps.
    m_title->setText(ZRN_Controls::ToQString(TitleText(camera)));
    LayoutTitle();
    m_title->update();
    UpdateExposure(camera);
    UpdateStatusLine(camera);
    // Everything above copes with a null camera; the code below uses it without checks. Title,
    // exposure and status line have already dealt with this case themselves.
    if (!camera) {
        for (int32_t id : {ZRN_ID_MODEL, ZRN_ID_SERIAL, ZRN_ID_VERSION, ZRN_ID_TIME, ZRN_ID_MODE, ZRN_ID_POWER,
                           ZRN_ID_VIDEO_OUTPUT, ZRN_ID_PAN, ZRN_ID_TILT, ZRN_ID_ZOOM, ZRN_ID_PRESSURE, ZRN_ID_TEMPERATURE})
            SetValue(id, L"");
        return;
    }
    const std::wstring na = Str(kNotAvailable);
    std::wstring text;
    CameraModelText(text, camera->GetModelType());
    SetValue(ZRN_ID_MODEL, text);
    std::wstring serial;
    camera->GetSerialNumber(serial);
    SetValue(ZRN_ID_SERIAL, serial.empty() ? na : serial);
    int32_t mode = 0;
    camera->GetDeviceMode(mode);
    // In device mode 1 the boot loader's version is shown in place of the main one.
    const ZRN_Version version =
        camera->GetVersion(mode == 1 ? ZRN_Camera::ZRN_VERSION_INDEX_BOOT_LOADER : ZRN_Camera::ZRN_VERSION_INDEX_MAIN);
    std::wstring versionText;
    if (version.IsNumberValid()) version.ToString(versionText);
    SetValue(ZRN_ID_VERSION, versionText.empty() ? na : versionText);
    SetValue(ZRN_ID_TIME, TimeText(camera));
    // The order matters: the time field is first fitted to its new text, the sync link is then
    // placed beside it, and the reboot link is lined up with the sync link.
    FitControlToText(GetDlgItem(ZRN_ID_TIME));
    PlaceRightOf(ZRN_ID_SYNC_TIME, ZRN_ID_TIME, 4);
    AlignLeft({ZRN_ID_REBOOT}, ZRN_ID_SYNC_TIME);
    if (QWidget* w = GetDlgItem(ZRN_ID_SYNC_TIME)) w->setVisible(camera->IsFeatureSupported(FEATURE_DEVICE_MODE));
    if (QWidget* w = GetDlgItem(ZRN_ID_REBOOT)) w->show();
    DeviceModeText(text, mode);
    SetValue(ZRN_ID_MODE, text);
    int32_t value = 0;
    camera->GetCameraPower(value);
    std::wstring power;
    // Value 0 or an unsupported feature reads "Not available". Values other than 0, 1 and 2 leave
    // the field empty.
    if (!camera->IsFeatureSupported(FEATURE_CAMERA_POWER) || value == 0) power = na;
    else if (value == 1) power = Str(357);
    else if (value == 2) power = Str(358);
    SetValue(ZRN_ID_POWER, power);
    value = 0;
    camera->GetVideoOutput(value);
    std::wstring output = na;
    // Values 1 to 3 map to the texts 286 to 288; anything else stays "Not available".
    if (camera->IsFeatureSupported(FEATURE_VIDEO_OUTPUT) && value >= 1 && value <= 3) output = Str(285 + value);
    SetValue(ZRN_ID_VIDEO_OUTPUT, output);
    // A position the camera has not reported (not read yet, or its last read failed) is not
    // available: it is not shown as the 0 it holds.
    const auto position = [&](int32_t feature, int32_t axis, int32_t value, const wchar_t* unit) {
        // Positions are held in hundredths, so a pan of 1234 reads 12.34 with the degree sign and
        // a zoom of 250 reads "2.50x".
        return camera->IsFeatureSupported(feature) && camera->IsPositionKnown(axis) ? Fixed2(value / 100.0, unit) : na;
    };
    SetValue(ZRN_ID_PAN, position(FEATURE_PAN, ZRN_CameraParameters::ZRN_AXIS_PAN, camera->GetPan(), L"\x00B0"));
    SetValue(ZRN_ID_TILT, position(FEATURE_TILT, ZRN_CameraParameters::ZRN_AXIS_TILT, camera->GetTilt(), L"\x00B0"));
    SetValue(ZRN_ID_ZOOM, position(FEATURE_ZOOM, ZRN_CameraParameters::ZRN_AXIS_ZOOM, camera->GetZoom(), L"x"));
    // Pressure and temperature that no answer set (the unset value) are not available.
    value = ZRN_Camera::VALUE_UNSET;
    camera->GetPressure(value);
    SetValue(ZRN_ID_PRESSURE, value == ZRN_Camera::VALUE_UNSET ? na : Fixed2(value / 100.0, L""));
    // Set again before the second read. Otherwise a temperature call that leaves the variable
    // alone would show the pressure as the temperature.
    value = ZRN_Camera::VALUE_UNSET;
    camera->GetTemperature(value);
    SetValue(ZRN_ID_TEMPERATURE, value == ZRN_Camera::VALUE_UNSET ? na : Fixed2(value / 100.0, L""));
}

// ---------------------------------------------------------------- tooltips and links

bool ZRN_StatusDialog::GetToolTipText(int32_t id, std::wstring& text) {
    ZRN_Camera* camera = CurrentCamera();
    ZRN_QuorrelModel* model = GetModel();
    // Returning false means that there is no tip. The text must arrive empty, so a tip that is
    // already filled in is not overwritten.
    if (!camera || !model || !text.empty()) return false;
    ZRN_ModelCameraRecord::TrafficCounters* traffic = model->GetStatusTrafficCounters(camera);
    // The counters are needed only for the traffic tip, but without them the other tips are not
    // given either.
    if (!traffic) return false;
    if (id == ZRN_ID_VERSION) {
        const int32_t type = camera->GetModelType();
        if (type != 6 && type != 9 && type != 10) return false;
        const wchar_t* labels[] = {L"Main", L"Btld", L"Kern", L"Conf", L"Alog"};
        // Paired with the labels by index, and the loop runs to 5, so an added version needs an
        // entry in both arrays and a higher bound.
        const int32_t versionSlots[] = {ZRN_Camera::ZRN_VERSION_INDEX_MAIN, ZRN_Camera::ZRN_VERSION_INDEX_BOOT_LOADER,
                                 ZRN_Camera::ZRN_VERSION_INDEX_KERNEL, ZRN_Camera::ZRN_VERSION_INDEX_CONFIG,
                                 ZRN_Camera::ZRN_VERSION_INDEX_CORVANE};
        for (int i = 0; i < 5; ++i) {
            std::wstring value;
            const ZRN_Version version = camera->GetVersion(versionSlots[i]);
            if (version.IsNumberValid()) version.ToString(value);
            if (value.empty()) value = Str(kNotAvailable);
            if (i > 0) text += L"\r\n";
            text += std::wstring(labels[i]) + L":  " + value;
        }
        return true;
    }
    if (id == ZRN_ID_TITLE) {
        // The title is one control with up to two links, so the tip depends on which link lies
        // under the mouse. Plain title text gives no tip.
        const QString link = LinkAt(m_title->mapFromGlobal(QCursor::pos()));
        if (link.isEmpty()) return false;
        const std::wstring url = ZRN_Controls::FromQString(link);
        if (!m_webUrl.empty() && url == m_webUrl) {
            text = Formatted(529, m_webUrl);
        } else if (!m_rtspUrl.empty() && url == m_rtspUrl) {
            text = Formatted(530, m_rtspUrl);
        } else {
            ZRN_LOG(ZRN_LOG_ERROR, L"Invalid link in title control");
            return false;
        }
        return true;
    }
    if (id == ZRN_ID_EXPOSURE) {
        text = GetDlgItemText(ZRN_ID_EXPOSURE);
        return !text.empty();
    }
    // The range is tested as a whole, so these controls share one tip with the sent, received and
    // video totals.
    if (id >= 1308 && id <= 1314) {
        text = L"Tx: " + FormatByteSize(traffic->m_bytesSent) + L", " + std::to_wstring(traffic->m_messagesSent) +
               L" Msgs\r\nRx: " + FormatByteSize(traffic->m_bytesReceived) + L", " +
               std::to_wstring(traffic->m_messagesReceived) + L" Msgs\nVid: " + FormatByteSize(traffic->m_videoBytes);
        return true;
    }
    return false;
}

QString ZRN_StatusDialog::LinkAt(const QPoint& position) const {
    if (!m_title) return QString();
    // The label's text is laid out a second time in a document to find the link at a point. Font,
    // width and a margin of 0 must match the label, or lines would break elsewhere and the wrong
    // link, or none, would be found.
    QTextDocument document;
    document.setDefaultFont(m_title->font());
    document.setDocumentMargin(0);
    document.setTextWidth(m_title->contentsRect().width());
    document.setHtml(m_title->text());
    // The position is relative to the label, while the document starts at its contents. With
    // contents starting at (2, 2), a mouse at (50, 20) is looked up at (48, 18).
    return document.documentLayout()->anchorAt(QPointF(position - m_title->contentsRect().topLeft()));
}

void ZRN_StatusDialog::OnTitleLink(const QString& url) {
    // Only the two links the panel built are opened, and only as http or rtsp.
    const std::wstring text = ZRN_Controls::FromQString(url);
    const QUrl parsed(url);
    // The comparison is exact, against the addresses of the title now shown. The empty checks
    // matter because a missing link is stored as an empty string, which an empty address would
    // otherwise match.
    const bool known = (!m_webUrl.empty() && text == m_webUrl) || (!m_rtspUrl.empty() && text == m_rtspUrl);
    if (!known || (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("rtsp"))) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Invalid link in title control");
        return;
    }
    if (!ZRN_UIHooks::Get()->OpenUrl(text))
        ZRN_LOG(ZRN_LOG_ERROR, L"StatusPage - Failed to launch url '%S': %S", text.c_str(), L"the desktop could not open it");
}

void ZRN_StatusDialog::OnSyncTime() {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return;
    ZRN_Timestamp now;
    // The device gets UTC, in line with TimeText, which treats the device time as UTC and converts
    // it for display. The time row is not rewritten here; it changes with the next Refresh.
    now.SetUtcNow();
    camera->SetDeviceTime(now);
}

void ZRN_StatusDialog::OnReboot() {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return;
    // The second button is the default, so pressing Enter without reading answers No and the
    // device is left running.
    const int answer = ZRN_UIHooks::Get()->MessageBox(this, Str(kResetQuestion), Str(354),
                                                      ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_DEFBUTTON2);
    if (answer != ZRN_UIHooks::ZRN_IDYES) return;
    // Through the controller, which stops and suspends the video before the device resets. A
    // reset that cannot be sent is told here; one that the camera does not carry out is told as
    // the camera's other failed commands are (by the frame).
    if (ZRN_ModelController* controller = GetController())
        ShowStatusErrorBox(kRebootFailed, controller->ResetDevice(camera));
}
