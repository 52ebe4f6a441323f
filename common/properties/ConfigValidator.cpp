/*
 * Checks a camera's configuration and gathers what it finds as numbered errors and warnings.
 * Validate first gathers versions, mode and model from the camera, then runs either the video
 * check alone or the version check followed by the property checks. Those branch into address,
 * services, video and, when enabled, snapshot upload. Findings are appended to two shared lists,
 * so a check does not stop the ones after it, and one run can report several problems. The text
 * getters turn the lists into lines, taking an error's own sentence where one was stored and the
 * table text of its kind and value otherwise.
 */
#include "properties/ConfigValidator.h"
#include <algorithm>
#include <initializer_list>
#include "camera/Camera.h"
#include "comm/Address.h"
#include "comm/QueryStringFtpImageUpload.h"
#include "comm/UrlFtp.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "properties/DeviceProperties.h"

ZRN_SOURCE_FILE();

namespace {
// Configuration errors.
enum : int32_t {
    // These values are stored in Item::m_value and handed to EnumValueText with the kind, so a
    // changed number would select another text.
    E_ADDRESS = 0,
    E_NETMASK = 1,
    E_GATEWAY = 2,
    E_RESOLUTION_COUNT = 3,
    E_HD_RESOLUTION_COUNT = 4,
    E_RESOLUTION = 5,
    E_RESOLUTION_MODEL = 6,
    E_BIT_RATE = 7,
    E_DEVICE_TOO_OLD = 8,
    E_DEVICE_TOO_NEW = 9,
    E_UNICAST_DESTINATION = 10,
    E_MULTICAST_DESTINATION = 11,
    E_MTU = 12,
    E_UPLOAD_SERVER = 13,
    E_UPLOAD_FILE = 14,
    E_UPLOAD_FREQUENCY = 15,
    E_UPLOAD_TIME = 16,
    E_UPLOAD_MJPEG = 17,
    // Found here, with texts that name what they found.
    E_MULTIDROP_ID = 18,
    E_PORT = 19,
    E_PORT_CLASH = 20,
};
// Their sentences in the string table.
constexpr int32_t kIdsPortClash = 5271;
constexpr int32_t kIdsPortRange = 5272;
constexpr int32_t kIdsMultidropRange = 5273;
constexpr int32_t kMakerMainPort = 53935;
// The servers that answer more than one service.
enum : int32_t { kServerMaker = 1, kServerWeb = 2 };
// Configuration warnings.
enum : int32_t { W_FRAME_RATE = 0, W_DHCP = 1 };
// Address check codes.
enum : int32_t { A_SUBNET_ZERO = 2, A_NETMASK_ZERO = 6, A_NETMASK_ILLEGAL = 7 };

constexpr int32_t kHdModel = 9;
constexpr int32_t kResolution1080 = 4;
constexpr int32_t kResolution720 = 5;
// Resolution codes run from 0 to this value inclusive; CheckVideo reports anything outside.
constexpr int32_t kMaxResolution = 6;
// Both MTU bounds are themselves allowed: 262 and 1500 pass, 261 and 1501 are errors.
constexpr uint32_t kMinMtu = 262;
constexpr uint32_t kMaxMtu = 1500;
// Frame rates are summed as whole thousandths, so a rate of 1/1 counts 1000 and 1/2 counts 500.
constexpr int32_t kFullRate = 1000;

// A sentence of the string table with each "%s" in turn replaced by one of the parts, put in as
// they are.
std::wstring Sentence(int32_t stringId, std::initializer_list<std::wstring> parts) {
    std::wstring text;
    LoadStringResource(stringId, text);
    size_t from = 0;
    for (const std::wstring& part : parts) {
        // The search resumes behind the inserted part, so a "%s" inside a part is not taken for a
        // placeholder. With "%s on %s" and the parts "a%s" and "b", the first replacement sets
        // from to 3 and the result is "a%s on b".
        const size_t at = text.find(L"%s", from);
        // Surplus parts are dropped; with too few parts the remaining "%s" stay in the text.
        if (at == std::wstring::npos) break;
        text.replace(at, 2, part);
        from = at + part.size();
    }
    return text;
}

bool IsHd(int32_t resolution) { return resolution == kResolution1080 || resolution == kResolution720; }

bool IsIpv4(const ZRN_Address& address) { return address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4; }

const std::wstring& ItemText(std::wstring& out, const std::vector<ZRN_ConfigValidator::Item>& items,
                             const std::vector<std::wstring>* texts, const wchar_t* prefix) {
    out.clear();
    std::wstring text;
    for (size_t i = 0; i < items.size(); ++i) {
        const ZRN_ConfigValidator::Item& item = items[i];
        // Texts run parallel to the items by index. An empty entry, or no text list at all as for
        // warnings, falls back to the lookup by kind and value.
        if (texts && i < texts->size() && !(*texts)[i].empty()) text = (*texts)[i];
        else EnumValueText(text, item.m_kind, item.m_value);
        if (prefix) out += prefix;
        out += text;
        out += L'\n';
    }
    return out;
}
}  // namespace

void ZRN_ConfigValidator::Validate(ZRN_Camera& camera, int32_t mode) {
    Device device;
    device.m_bootLoader = camera.GetVersion(ZRN_VERSION_BOOT_LOADER);
    device.m_main = camera.GetVersion(ZRN_VERSION_MAIN);
    // An unreadable mode becomes -1, which CheckVersions treats like any mode other than 1: the
    // main version is still compared.
    if (camera.GetDeviceMode(device.m_deviceMode) != ZRN_STATUS_OK) device.m_deviceMode = -1;
    device.m_modelType = camera.GetModelType();
    // The cast gives null when the camera's properties are not of this record type or there are
    // none; the overload below then skips the property checks.
    Validate(device, dynamic_cast<ZRN_DeviceProperties*>(camera.GetDeviceProperties()), mode);
}

void ZRN_ConfigValidator::Validate(const Device& device, ZRN_DeviceProperties* record, int32_t mode) {
    // Mode 1 returns before the version check, so an old or new device does not add errors to a
    // video-only check.
    if (mode == 1) {
        if (record && record->GetVideo()) CheckVideo(*record->GetVideo(), device.m_modelType);
        return;
    }
    if (mode != 0) ZRN_LOG(ZRN_LOG_ERROR, L"CfgValid - Unknown validation mode; validating all properties");
    CheckVersions(device);
    if (record) CheckProperties(*record, device.m_modelType);
}

// The conditions form one else-if chain, so a device gets at most one version error, and the boot
// loader's validity and age are decided before anything is compared with the program's version.
void ZRN_ConfigValidator::CheckVersions(const Device& device) {
    ZRN_Timestamp oldest;
    oldest.Parse(L"2011/09/27 00:00:00", ZRN_Timestamp::ZRN_FORM_LOG);
    ZRN_Version program;
    program.SetProgramVersion();
    if (!device.m_bootLoader.IsValid() || device.m_bootLoader.IsDateBefore(oldest)) {
        AddError(ZRN_ITEM_ERROR, E_DEVICE_TOO_OLD);
    } else if (program > device.m_main && device.m_deviceMode != 1) {
        AddError(ZRN_ITEM_ERROR, E_DEVICE_TOO_OLD);
    } else if (program < device.m_bootLoader) {
        AddError(ZRN_ITEM_ERROR, E_DEVICE_TOO_NEW);
    }
}

void ZRN_ConfigValidator::CheckProperties(ZRN_DeviceProperties& record, int32_t modelType) {
    if (record.GetVideo()) CheckVideo(*record.GetVideo(), modelType);
    // Under DHCP the stored address, netmask and gateway are not checked; the user gets a warning
    // instead.
    if (record.GetIpConfigMode() == ZRN_DeviceProperties::ZRN_IP_CONFIG_DHCP) {
        AddWarning(W_DHCP);
    } else {
        CheckAddress(record);
    }
    if (record.GetEthernetMtu() < kMinMtu || record.GetEthernetMtu() > kMaxMtu) AddError(ZRN_ITEM_ERROR, E_MTU);
    CheckServices(record);
}

std::vector<ZRN_ConfigValidator::Service> ZRN_ConfigValidator::Services(ZRN_DeviceProperties& record) {
    // Builds a row straight from a port record; the two rows of the maker's protocol are written
    // out because their enabled flag is not simply the record's.
    auto service = [](const wchar_t* name, const ZRN_DevicePort& port, int32_t transport, int32_t server) {
        return Service{name, port.enabled, port.port, transport, server};
    };
    // The maker's protocol answers on 53935 over UDP always; its port in the record is an
    // additional one unless it is that same one.
    const ZRN_DevicePort zov = record.GetPortZov();
    // Port 53935 over UDP in the record repeats the main row, so the additional row is off and
    // cannot be reported twice. Port 53935 over TCP turns it on, and so does 6000 over either
    // transport. Port 0 counts as no additional port and yields no range error.
    const bool additional = zov.port != 0 && zov.enabled && (zov.port != kMakerMainPort || record.GetTransportZov() != 0);
    // The row order decides which pair FindPortClash reports first and the order of the port range
    // errors.
    return {
        Service{L"ZOV Protocol", true, kMakerMainPort, ZRN_SERVICE_UDP, kServerMaker},
        Service{L"ZOV Protocol (additional port)", additional, zov.port, record.GetTransportZov(), kServerMaker},
        service(L"NTCIP Protocol", record.GetPortNtcip(), record.GetTransportNtcip(), 0),
        service(L"Pelco-D Protocol", record.GetPortPelcoD(), record.GetTransportPelcoD(), 0),
        service(L"Cohu Protocol", record.GetPortCohu(), record.GetTransportCohu(), 0),
        // The pass-through's transport is kept in the element "transportrtsp".
        service(L"Pass-through raw messages", record.GetPortPassThrough(), record.GetTransportRtsp(), 0),
        service(L"ONVIF Protocol", record.GetPortOnvif(), ZRN_SERVICE_TCP, kServerWeb),
        service(L"Web server", record.GetPortWeb(), ZRN_SERVICE_TCP, kServerWeb),
        service(L"RTSP server", record.GetPortRtsp(), ZRN_SERVICE_TCP, 0),
        service(L"WS-Discovery Protocol", record.GetPortWsDiscovery(), ZRN_SERVICE_UDP, 0),
    };
}

bool ZRN_ConfigValidator::FindPortClash(const std::vector<Service>& services, size_t& first, size_t& second) {
    // The outer index is the later service, so the result is the pair with the smallest second
    // index and, for it, the smallest first. If rows 2, 4 and 5 share port and transport and have
    // no common server, the answer is 2 and 4.
    for (size_t j = 0; j < services.size(); ++j) {
        const Service& b = services[j];
        // A service without a transport is passed over here; as the other side of a pair it fails
        // the transport comparison below, because b has a real one.
        if (!b.m_enabled || b.m_transport == ZRN_SERVICE_NO_TRANSPORT) continue;
        for (size_t i = 0; i < j; ++i) {
            const Service& a = services[i];
            if (!a.m_enabled || a.m_port != b.m_port || a.m_transport != b.m_transport) continue;
            // The test for 0 keeps two independent services from being taken for one server. ONVIF
            // and the web server both on TCP 80 pass, while the RTSP server on TCP 80 clashes with
            // ONVIF.
            if (a.m_server != 0 && a.m_server == b.m_server) continue;
            first = i;
            second = j;
            return true;
        }
    }
    return false;
}

std::wstring ZRN_ConfigValidator::PortClashText(const Service& first, const Service& second) {
    std::wstring transport;
    EthernetTransportText(transport, first.m_transport);
    // Transport and port are taken from the first service, since a clashing pair has both in
    // common. The parts must stay in the order of the placeholders in the string.
    return Sentence(kIdsPortClash, {first.m_name, second.m_name, transport, std::to_wstring(first.m_port)});
}

void ZRN_ConfigValidator::CheckServices(ZRN_DeviceProperties& record) {
    const uint32_t id = record.GetMultidropId();
    if (id < ZRN_MULTIDROP_MIN || id > ZRN_MULTIDROP_MAX)
        AddError(E_MULTIDROP_ID, Sentence(kIdsMultidropRange, {std::to_wstring(id), std::to_wstring(ZRN_MULTIDROP_MIN),
                                                               std::to_wstring(ZRN_MULTIDROP_MAX)}));
    const std::vector<Service> services = Services(record);
    bool portsInRange = true;
    for (const Service& service : services) {
        // A service that is off may hold any port, including 0.
        if (!service.m_enabled || (service.m_port >= 1 && service.m_port <= ZRN_PORT_MAX)) continue;
        AddError(E_PORT, Sentence(kIdsPortRange, {service.m_name, std::to_wstring(service.m_port)}));
        portsInRange = false;
    }
    size_t first = 0, second = 0;
    // The clash search waits until the ports are in range. Otherwise two enabled services left at
    // port 0 would get a clash error on top of their two range errors.
    if (portsInRange && FindPortClash(services, first, second))
        AddError(E_PORT_CLASH, PortClashText(services[first], services[second]));
}

void ZRN_ConfigValidator::CheckAddress(ZRN_DeviceProperties& record) {
    const ZRN_Address& address = static_cast<const ZRN_DeviceProperties&>(record).GetAddress();
    const ZRN_Address& netmask = record.GetNetmask();
    const ZRN_Address& gateway = record.GetGateway();
    // Stays true only while address and netmask are both valid, which the subnet classification
    // below needs.
    bool usable = true;
    if (!address.IsValid()) {
        AddError(ZRN_ITEM_ERROR, E_ADDRESS);
        usable = false;
    }
    // Netmask and gateway are checked for an IPv4 address alone. An invalid address that is still
    // IPv4 goes on, so faults in the other two fields show up in the same run.
    if (!IsIpv4(address)) return;
    if (!IsIpv4(netmask) || !netmask.IsValid()) {
        AddError(ZRN_ITEM_ERROR, E_NETMASK);
        usable = false;
    }
    if (!IsIpv4(gateway) || !gateway.IsValid()) {
        AddError(ZRN_ITEM_ERROR, E_GATEWAY);
    } else if (usable) {
        // Reached with three valid IPv4 values; 0 means they fit together, and codes other than 6
        // and 7 are stored unchanged.
        int32_t code = ClassifyIPv4Settings(address, gateway, netmask);
        // The network check answers 6 for any mask that is not one run of ones and 7 for a
        // subnet's own address; the texts here tell a zero mask from an illegal one.
        if (code == 6) {
            code = netmask.GetIPv4() == 0 ? A_NETMASK_ZERO : A_NETMASK_ILLEGAL;
        } else if (code == 7) {
            code = A_SUBNET_ZERO;
        }
        if (code != 0) AddError(ZRN_ITEM_ADDRESS, code);
    }
}

void ZRN_ConfigValidator::CheckVideo(ZRN_DevicePropertiesVideo& video, int32_t modelType) {
    std::vector<int32_t> resolutions;
    int32_t hdCount = 0;
    int64_t rateSum = 0;
    for (size_t i = 0; i < video.GetOutputCount(); ++i) {
        ZRN_DevicePropertiesVideoOutput* output = video.GetOutput(i);
        // Disabled outputs count neither for their own errors nor for the resolution and
        // frame-rate totals.
        if (!output || !video.IsOutputEnabled(static_cast<int32_t>(i))) continue;
        const int32_t resolution = output->GetResolution();
        if (resolution < 0 || resolution > kMaxResolution) AddError(ZRN_ITEM_ERROR, E_RESOLUTION);
        if (IsHd(resolution) && modelType != kHdModel) AddError(ZRN_ITEM_ERROR, E_RESOLUTION_MODEL);
        if (output->GetOutputType() == ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_ENCODER) {
            // The output type checked above is what makes this downcast valid.
            auto* encoder = static_cast<ZRN_DevicePropertiesVideoStreaming*>(output);
            if (encoder->GetBitRate() < encoder->GetBitRateMin() || encoder->GetBitRate() > encoder->GetBitRateMax())
                AddError(ZRN_ITEM_ERROR, E_BIT_RATE);
            const ZRN_Address& destination = encoder->GetDestination();
            // An invalid destination skips both tests, so unicast and multicast modes are compared
            // with a real address only.
            if (destination.IsValid()) {
                if (encoder->GetTransmitMode() == ZRN_DevicePropertiesVideoStreaming::ZRN_TRANSMIT_UNICAST &&
                    destination.IsMulticast())
                    AddError(ZRN_ITEM_ERROR, E_UNICAST_DESTINATION);
                if (encoder->GetTransmitMode() == ZRN_DevicePropertiesVideoStreaming::ZRN_TRANSMIT_MULTICAST &&
                    !destination.IsMulticast())
                    AddError(ZRN_ITEM_ERROR, E_MULTICAST_DESTINATION);
            }
        }
        // Outputs of equal resolution count once, with the rate of the first enabled one. The
        // checks above this line still run for each enabled output.
        if (std::find(resolutions.begin(), resolutions.end(), resolution) != resolutions.end()) continue;
        resolutions.push_back(resolution);
        if (IsHd(resolution)) ++hdCount;
        const ZRN_FrameRate& rate = output->GetFrameRate();
        // The zero test prevents a division by zero, and 64 bits keep the product from
        // overflowing. The quotient is cut to a whole number: 1/3 adds 333.
        if (rate.GetDenominator() != 0) rateSum += int64_t(kFullRate) * rate.GetNumerator() / rate.GetDenominator();
    }
    if (resolutions.size() > 2) AddError(ZRN_ITEM_ERROR, E_RESOLUTION_COUNT);
    if (hdCount > 1) AddError(ZRN_ITEM_ERROR, E_HD_RESOLUTION_COUNT);
    // Exactly 1000 is accepted: two resolutions at 1/2 add 500 each and pass, while 1/1 with 1/2
    // gives 1500 and warns.
    if (rateSum > kFullRate) AddWarning(W_FRAME_RATE);
    if (video.GetSnapshotUploadEnabled()) CheckSnapshotUpload(video);
}

void ZRN_ConfigValidator::CheckSnapshotUpload(ZRN_DevicePropertiesVideo& video) {
    std::wstring host;
    std::wstring file;
    std::wstring query;
    // With no URL the three parts stay empty, so both the server and the file error are reported.
    if (!video.GetSnapshotUploadUrl().empty()) {
        ZRN_UrlFtp url;
        url.SetText(video.GetSnapshotUploadUrl());
        url.GetParts(&host, nullptr, nullptr, nullptr, nullptr, &file, &query);
    }
    if (host.empty()) AddError(ZRN_ITEM_ERROR, E_UPLOAD_SERVER);
    if (file.empty()) AddError(ZRN_ITEM_ERROR, E_UPLOAD_FILE);
    ZRN_QueryStringFtpImageUpload upload;
    upload.Parse(query);
    ZRN_Duration period;
    upload.GetFrequency(period);
    if (period.m_hours == 0 && period.m_minutes == 0 && period.m_seconds == 0)
        AddError(ZRN_ITEM_ERROR, E_UPLOAD_FREQUENCY);
    bool timeOfDay = false;
    upload.GetTimeOfDay(timeOfDay);
    // Start and end are compared only when uploads are limited to a time of day; equal times would
    // leave no span between them.
    if (timeOfDay) {
        ZRN_Timestamp start;
        ZRN_Timestamp end;
        upload.GetStartTime(start);
        upload.GetEndTime(end);
        if (start == end) AddError(ZRN_ITEM_ERROR, E_UPLOAD_TIME);
    }
    ZRN_DevicePropertiesVideoStreaming* mjpeg = video.FindEncoderByCodec(ZRN_DevicePropertiesVideoStreaming::ZRN_CODEC_MJPEG);
    bool enabled = false;
    // IsOutputEnabled takes an index, so the encoder's position is found by comparing pointers.
    // Without an MJPEG encoder the loop does not run and the error below is added.
    for (size_t i = 0; mjpeg && i < video.GetOutputCount(); ++i) {
        if (video.GetOutput(i) == mjpeg) enabled = video.IsOutputEnabled(static_cast<int32_t>(i));
    }
    if (!enabled) AddError(ZRN_ITEM_ERROR, E_UPLOAD_MJPEG);
}

const std::wstring& ZRN_ConfigValidator::GetErrorText(std::wstring& out, const wchar_t* prefix) const {
    return ItemText(out, m_errors, &m_errorTexts, prefix);
}

const std::wstring& ZRN_ConfigValidator::GetWarningText(std::wstring& out, const wchar_t* prefix) const {
    return ItemText(out, m_warnings, nullptr, prefix);
}
