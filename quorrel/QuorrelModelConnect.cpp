// Connecting and learning: the learn under the model's learn parent, a found device made the
// connected camera, the recent-device list and the link names.
#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <cwctype>
#include <new>
#include "QuorrelModel.h"
#include "app/ModelLearnStatusEvent.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "camera/DeviceSideFeed.h"
#include "cameras/LearnDeviceList.h"
#include "cameras/MessageSequenceLearn.h"
#include "comm/CameraCommParams.h"
#include "comm/Message.h"
#include "comm/Transport.h"
#include "comm/UrlDevice.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "platform/os/SerialPort.h"
#include "properties/DeviceProperties.h"
#include "xml/SettingsQuorrel.h"

ZRN_SOURCE_FILE();

namespace {

ZRN_Camera* TakeLearnDevice(ZRN_Message* sequence) {
    auto* learn = dynamic_cast<ZRN_MessageSequenceLearn*>(sequence);
    return learn ? learn->TakeFoundCamera() : nullptr;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

}  // namespace

ZRN_Status ZRN_QuorrelModel::StartLearnSequence(const ZRN_LearnDeviceList& request) {
    auto* learn = new (std::nothrow) ZRN_MessageSequenceLearn();
    if (!learn) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    learn->SetDevices(request);
    ZRN_Status st = m_learnParent.Start(learn, TakeLearnDevice);
    if (st != ZRN_STATUS_OK) {
        learn->Release();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::Connect(const ZRN_LearnDeviceList& request, ZRN_ModelEventSink* skip) {
    if (m_learnParent.IsRunning()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (request.GetCount() != 1) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    request.GetDevice(0, m_connectionDevice);
    ZRN_Status st = StartLearnSequence(request);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_connecting = true;
    m_connectPending = true;
    FireSetting(ZRN_ModelSettingEvent::ZRN_KIND_CONNECTION_STARTED, skip);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::StartLearn(const ZRN_LearnDeviceList& request) {
    if (m_learnParent.IsRunning()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_Status st = StartLearnSequence(request);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_connecting = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::StopLearn() {
    if (!m_learnParent.IsRunning()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_connectPending = false;
    m_learnParent.Cancel();
    m_learnParent.Detach(-1);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::FinishLearn(int32_t waitMs) {
    ZRN_Status st = m_learnParent.Cancel();
    if (st != ZRN_STATUS_OK) return st;
    st = m_learnParent.Detach(waitMs);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_connecting = false;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::AcknowledgeConnect() {
    if (m_learnParent.IsRunning()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_connectPending = false;
    return ZRN_STATUS_OK;
}

void ZRN_QuorrelModel::ConnectDevice(ZRN_Camera* camera) {
    if (!camera) {
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        return;
    }
    ZRN_CameraCommParams* params = camera->GetCommParams();
    ZRN_Transport* transport = params ? params->GetTransport() : nullptr;
    if (!transport) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Learn - No transport for camera");
    } else {
        // The transport walks its callbacks on its thread: the adapter is added while it waits.
        transport->SetPause(true);
        const bool running = transport->IsStarted();
        if (running && transport->WaitForPaused(10000) != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Learn - Failed to pause transport; no Tx/Rx status will be available");
        } else {
            m_transportCallback.Register(transport, camera);
            transport->AddCallback(&m_transportCallback);
        }
        transport->SetPause(false);
    }
    const std::wstring url = BuildRecentDeviceUrl(camera);
    ZRN_LOG(ZRN_LOG_INFO, L"Model - Adding recent device: '%S'", url.c_str());
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    AddRecentDevice(settings.m_recentDevice.Value(), url);
    settings.Save();
    if (camera->IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_DEVICE_CONFIGURATION)) m_storage.LoadOverlayBackup(camera);
    AddCamera(camera);
    SetCurrentCamera(camera);
    // Marking the settings not read also puts the protocol's default link settings in place (the
    // first rate of its list); the device answered the learn at the address it was found at, the
    // rate the user chose or the one the automatic rate came to, and the camera stays there.
    const ZRN_Address found = params ? params->GetAddress() : ZRN_Address();
    camera->ResetReadStates();
    if (params) {
        if (const ZRN_Status st = params->SetAddress(found); st != ZRN_STATUS_OK) ZRN_FAIL(st);
    }
    m_connecting = false;
    // The camera opens and reads its whole state now, not when a panel first asks for a value:
    // a command given meanwhile (the first press of the pan/tilt pad) waits behind the reads
    // instead of starting them. The learn verified the model already.
    if (const ZRN_Status st = camera->Reopen(false); st != ZRN_STATUS_OK) ZRN_FAIL(st);
    // The device side the user enabled for this camera answers from now on, as one of the
    // camera's responders: it stops when the camera closes. Each feed logs whether it listens
    // (and where) or why not; the others start whatever one of them does.
    StartFeeds(camera);
}

void ZRN_QuorrelModel::StartFeeds(ZRN_Camera* camera) {
    const std::deque<std::wstring>& entries = ZRN_SettingsQuorrel::GetInstance().m_deviceSide.Value();
    if (entries.empty()) return;
    ZRN_DeviceSideFeed::StartFeeds(camera, entries);
}

void ZRN_QuorrelModel::FollowLearnStatus(ZRN_ModelLearnStatusEvent& event) {
    if (event.m_kind == ZRN_ModelLearnStatusEvent::ZRN_KIND_DEVICE_FOUND) {
        if (!m_connectPending || !event.m_device || !event.m_ownsDevice) return;
        event.m_ownsDevice = false;
        ConnectDevice(event.m_device);
        return;
    }
    if (event.m_kind != ZRN_ModelLearnStatusEvent::ZRN_KIND_FINISHED || m_learnParent.IsRunning()) return;
    if (m_connectPending && event.m_sequence && event.m_sequence->GetStatus() != ZRN_STATUS_OK) {
        const wchar_t* name = GetStatusName(event.m_sequence->GetStatus());
        ZRN_LOG(ZRN_LOG_ERROR, L"Model - Connection to %S ended: %s", m_connectionDevice.GetAddress().GetText().c_str(),
                name ? name : L"?");
    }
    m_connecting = false;
    m_connectPending = false;
}

std::wstring ZRN_QuorrelModel::BuildRecentDeviceUrl(ZRN_Camera* camera) {
    ZRN_CameraCommParams* params = camera ? camera->GetCommParams() : nullptr;
    if (!params) return std::wstring();
    const ZRN_Address& address = params->GetAddress();
    std::wstring deviceId;
    const ZRN_MacAddress mac = camera->GetMacAddress();
    if (mac.IsSet()) deviceId = mac.ToString();
    std::wstring description;
    if (camera->IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_DEVICE_CONFIGURATION)) {
        if (ZRN_IDeviceProperties* properties = camera->GetDeviceProperties()) description = properties->GetDeviceName();
    }
    const std::wstring linkName =
        address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4 ? L"eth" : m_connectionDevice.GetName();
    ZRN_UrlDevice url;
    url.SetParts(m_connectionDevice.GetProtocol(), m_connectionDevice.GetTransportType(), linkName, &address,
                 static_cast<uint32_t>(m_connectionDevice.GetTimeout()), description, deviceId, 0);
    return url.GetText();
}

bool ZRN_QuorrelModel::IsSameRecentDevice(const std::wstring& a, const std::wstring& b) {
    ZRN_UrlDevice ua, ub;
    ua.SetText(a);
    ub.SetText(b);
    int32_t pa = -1, pb = -1;
    std::wstring la, lb, da, db;
    ZRN_Address aa, ab;
    ua.GetParts(&pa, nullptr, &la, &aa, nullptr, nullptr, &da);
    ub.GetParts(&pb, nullptr, &lb, &ab, nullptr, nullptr, &db);
    if (aa.IsEqual(ab) && la == lb) return true;
    return !da.empty() && da == db && (aa.GetPort() == ab.GetPort() || pa == pb);
}

void ZRN_QuorrelModel::AddRecentDevice(std::deque<std::wstring>& list, const std::wstring& url) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (IsSameRecentDevice(*it, url)) {
            list.erase(it);
            break;
        }
    }
    list.push_front(url);
    while (list.size() > MAX_RECENT_DEVICES) list.pop_back();
}

// ================================================================================== links

void ZRN_QuorrelModel::SetSerialSearchFolders(const std::wstring& ttyClassFolder, const std::wstring& deviceFolder) {
    m_ttyClassFolder = ttyClassFolder;
    m_deviceFolder = deviceFolder;
}

ZRN_Status ZRN_QuorrelModel::RefreshLinks() {
    m_links.clear();
    std::vector<std::string> names;
    const std::string classFolder = ZRN_WideToUtf8(m_ttyClassFolder);
    if (DIR* dir = opendir(classFolder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat info;
            // Only ttys with a device behind them: the kernel's virtual consoles have none.
            if (stat((classFolder + "/" + name + "/device").c_str(), &info) == 0) names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::wstring path = m_deviceFolder + L"/" + ZRN_Utf8ToWide(name);
        ZRN_SerialPort port;
        // A port that does not open (absent, or held by another program) is not listed.
        if (port.Open(path) == ZRN_STATUS_OK) {
            port.Close();
            m_links.push_back(path);
        }
    }
    m_links.push_front(L"Ethernet");
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::AddLink(const std::wstring& name) {
    const bool ethernet = Lower(name) == L"ethernet";
    for (const std::wstring& link : m_links) {
        if (link == name || (ethernet && Lower(link) == L"ethernet")) return ZRN_STATUS_OK;
    }
    if (ethernet) m_links.push_front(name);
    else m_links.push_back(name);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::GetLinks(std::deque<std::wstring>& links) {
    links = m_links;
    return ZRN_STATUS_OK;
}
