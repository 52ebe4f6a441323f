// The document's launch of the controller over the session bus.
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <cwctype>
#include <string>
#include "comm/Address.h"
#include "comm/Url.h"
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
};

std::wstring String(int32_t id) {
    const ZRN_Resources* resources = ZRN_Resources::Get();
    return resources ? resources->GetString(id) : std::wstring();
}

// The program's help page, which tells how the controller is registered for the launch.
const wchar_t kLaunchHelpPage[] = L"vistane.htm";

void Box(const std::wstring& text, const std::wstring& helpPage = std::wstring()) {
    ZRN_AppMessageBox(text, ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONERROR, helpPage);
}
}  // namespace

ZRN_Status CVistaneDoc::GetUrlHostAddress(const std::wstring& url, ZRN_Address& address) {
    if (url.empty()) return ZRN_STATUS_OK;
    std::wstring scheme, authority;
    ZRN_Url parsed(url);
    ZRN_Status st = parsed.GetParts(&scheme, &authority, nullptr, nullptr, nullptr);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A video file, or a URL without a host, names no camera.
    if (authority.empty()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    std::wstring lowerScheme = scheme;
    for (wchar_t& c : lowerScheme) c = static_cast<wchar_t>(std::towlower(c));
    if (lowerScheme == L"rtsp") {
        // A stream's host as the streaming client reads it, whatever its user information holds.
        const RTSPURL rtsp(ZRN_WideToUtf8(url).c_str());
        if (!rtsp.usable()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        authority = ZRN_Utf8ToWide(rtsp.host());
    } else {
        const size_t at = authority.rfind(L'@');
        if (at != std::wstring::npos) authority.erase(0, at + 1);
        const size_t colon = authority.rfind(L':');
        if (colon != std::wstring::npos) authority.erase(colon);
    }
    if (authority.empty()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Address candidate;
    st = candidate.Parse(authority);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Host names and device paths are no camera address on the network.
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
    ZRN_Status st = GetUrlHostAddress(url, address);
    if (st == ZRN_STATUS_OK && address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_NONE)
        st = ZRN_STATUS_INVALID_PARAMETER;
    if (st != ZRN_STATUS_OK) {
        ShowStatusErrorText(L"An error occurred while determining the device address", st);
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
