// The document's launch of the controller over the session bus.
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <arpa/inet.h>
#include <string>
#include <utility>
#include "comm/Address.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "display/ConfigDisplay.h"
#include "display/ControllerBus.h"
#include "display/SettingsVistane.h"
#include "display/VistaneDoc.h"
#include "platform/rtsp/RTSPURL.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UIHooks.h"

ZRN_SOURCE_FILE();

namespace {
enum : int32_t {
    IDS_NOT_REGISTERED = 101,
    IDS_LAUNCH_ERROR = 102,
    IDS_BUSY = 103,
    IDS_REQUEST_ERROR = 104,
    // Why a cell gives no camera address.
    IDS_FILE_HAS_NO_CAMERA = 105,
    IDS_NOT_A_CAMERA_STREAM = 106,
    IDS_IPV6_CAMERA = 107,
    IDS_HOST_NAME_CAMERA = 108,
    IDS_URL_NOT_READ = 109,
};

const wchar_t kAddressErrorText[] = L"An error occurred while determining the device address";

std::wstring String(int32_t id) {
    const ZRN_Resources* resources = ZRN_Resources::Get();
    return resources ? resources->GetString(id) : std::wstring();
}

// The string with its "%s" replaced by the text.
std::wstring StringWithText(int32_t id, const std::wstring& text) {
    std::wstring out = String(id);
    const size_t at = out.find(L"%s");
    if (at != std::wstring::npos) out.replace(at, 2, text);
    return out;
}

// A URL's scheme in lower case (ASCII letters, digits, "+", "-", "." before the first ':', after a
// first letter); empty for a text that has none, as a path.
std::wstring CellUrlScheme(const std::wstring& url) {
    const size_t colon = url.find(L':');
    if (colon == std::wstring::npos || colon == 0) return std::wstring();
    std::wstring scheme = url.substr(0, colon);
    for (size_t i = 0; i < scheme.size(); ++i) {
        wchar_t& c = scheme[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        const bool letter = c >= L'a' && c <= L'z';
        const bool other = (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
        if (!letter && (i == 0 || !other)) return std::wstring();
    }
    return scheme;
}

// The program's help page, which tells how the controller is registered for the launch.
const wchar_t kLaunchHelpPage[] = L"vistane.htm";

void Box(const std::wstring& text, const std::wstring& helpPage = std::wstring()) {
    ZRN_AppMessageBox(text, ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONERROR, helpPage);
}
}  // namespace

ZRN_Status CVistaneDoc::GetUrlHostAddress(const std::wstring& url, ZRN_Address& address, std::wstring* reason) {
    if (url.empty()) return ZRN_STATUS_OK;
    const auto refuse = [reason](std::wstring why) {
        if (reason) *reason = std::move(why);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    };
    const std::wstring scheme = CellUrlScheme(url);
    // A path (a drive letter too) or a "file" URL is a video file. A URL of another kind is opened
    // as a file too: only an RTSP stream comes from a camera.
    if (scheme.size() < 2 || scheme == L"file") return refuse(String(IDS_FILE_HAS_NO_CAMERA));
    if (scheme != L"rtsp") return refuse(String(IDS_NOT_A_CAMERA_STREAM));
    // The stream's host as the streaming client reads it, whatever the user information or the
    // path holds.
    const RTSPURL rtsp(ZRN_WideToUtf8(url).c_str());
    if (rtsp.hostIsIPv6()) return refuse(String(IDS_IPV6_CAMERA));
    if (!rtsp.usable()) return refuse(StringWithText(IDS_URL_NOT_READ, ZRN_Utf8ToWide(rtsp.reason())));
    // The controller is given a camera's IPv4 address: a host name is none.
    in_addr ipv4{};
    if (inet_pton(AF_INET, rtsp.host().c_str(), &ipv4) != 1)
        return refuse(StringWithText(IDS_HOST_NAME_CAMERA, ZRN_Utf8ToWide(rtsp.host())));
    ZRN_Address candidate;
    const ZRN_Status st = candidate.Parse(ZRN_Utf8ToWide(rtsp.host()));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (candidate.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    address = candidate;
    return ZRN_STATUS_OK;
}

ZRN_Status CVistaneDoc::LaunchController(int32_t column, int32_t row) {
    ZRN_SettingsVistane& settings = ZRN_SettingsVistane::GetInstance();
    std::wstring url;
    bool streamTcp = false;
    if (ConfigDisplay::GetElementUrl(column, row, m_view, url, streamTcp) != ZRN_STATUS_OK || url.empty())
        return ZRN_STATUS_OK;
    ZRN_Address address;
    std::wstring reason;
    ZRN_Status st = GetUrlHostAddress(url, address, &reason);
    if (st == ZRN_STATUS_OK && address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_NONE)
        st = ZRN_STATUS_INVALID_PARAMETER;
    if (st != ZRN_STATUS_OK) {
        // The box says why the cell gives no camera address, where that is known.
        if (reason.empty())
            ShowStatusErrorText(kAddressErrorText, st);
        else
            ZRN_AppMessageBox(std::wstring(kAddressErrorText) + L":\n\n" + reason, ZRN_UIHooks::ZRN_MB_OK);
        return ZRN_FAIL(st);
    }
    address.SetPort(settings.m_quorrelPort.Value());
    const QString addressText = QString::fromStdWString(address.GetText());

    QDBusConnection bus = ZRN_ControllerBus::Connection();
    if (!bus.isConnected()) {
        Box(String(IDS_LAUNCH_ERROR) + L"No session bus");
        return ZRN_STATUS_OK;
    }
    QDBusMessage select = QDBusMessage::createMethodCall(ZRN_ControllerBus::SERVICE, ZRN_ControllerBus::PATH,
                                                         ZRN_ControllerBus::INTERFACE, ZRN_ControllerBus::SELECT_DEVICE);
    select << int32_t(settings.m_quorrelProtocol.Value()) << int32_t(settings.m_quorrelTransport.Value())
           << QStringLiteral("Ethernet") << addressText;
    // The first call starts the controller when it is not running (bus activation).
    select.setAutoStartService(true);
    const QDBusMessage reply = bus.call(select, QDBus::Block, ZRN_ControllerBus::CALL_TIMEOUT_MS);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString name = reply.errorName();
        if (name == ZRN_ControllerBus::ERROR_BUSY) {
            Box(String(IDS_BUSY));
        } else if (name == ZRN_ControllerBus::ERROR_INVALID_ARGS || name == ZRN_ControllerBus::ERROR_FAILED) {
            std::wstring text = String(IDS_REQUEST_ERROR);
            const size_t at = text.find(L"%s");
            if (at != std::wstring::npos) text.replace(at, 2, reply.errorMessage().toStdWString());
            Box(text);
        } else {
            // The box says that F1 tells more.
            if (name == ZRN_ControllerBus::ERROR_SERVICE_UNKNOWN)
                Box(String(IDS_NOT_REGISTERED), kLaunchHelpPage);
            else
                Box(String(IDS_LAUNCH_ERROR) + name.toStdWString() + L" - " +
                    (reply.errorMessage().isEmpty() ? std::wstring(L"Unknown error") : reply.errorMessage().toStdWString()));
            ZRN_LOG(ZRN_LOG_ERROR, L"The controller could not be reached: %s", name.toStdWString().c_str());
            return ZRN_STATUS_OK;
        }
    }
    // Also after a refusal: the controller shows what it waits for. The thread id means nothing
    // between processes.
    QDBusMessage activate = QDBusMessage::createMethodCall(ZRN_ControllerBus::SERVICE, ZRN_ControllerBus::PATH,
                                                           ZRN_ControllerBus::INTERFACE, ZRN_ControllerBus::ACTIVATE_WINDOW);
    activate << int32_t(0);
    const QDBusMessage activated = bus.call(activate, QDBus::Block, ZRN_ControllerBus::CALL_TIMEOUT_MS);
    if (activated.type() == QDBusMessage::ErrorMessage)
        ZRN_LOG(ZRN_LOG_ERROR, L"ActivateWindow failed: %s", activated.errorName().toStdWString().c_str());
    return ZRN_STATUS_OK;
}
