// ZRN_CameraCorvane: construction, model checks, link defaults, the camera element and video.
#include "cameras/CameraCorvane.h"
#include <arpa/inet.h>
#include <algorithm>
#include <new>
#include <string>
#include <vector>
#include "camera/IDeviceProperties.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/Message.h"
#include "comm/Url.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "http/User.h"
#include "ntcip/Mib.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesAccessControl.h"
#include "properties/DevicePropertiesUsers.h"
#include "properties/DevicePropertiesVideo.h"
#include "properties/DevicePropertiesVideoStreaming.h"
#include "video/VideoSourceRTSP.h"
#include "xml/TokenCorvane.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {

enum : int32_t { ID_CORVANE = 0, ID_CAMERA = 1 };

// Model 11 is left out of the range on purpose: it is the model ZRN_CameraHitachiDisc220 is built
// with. The unset model -1 and the models 0 to 5 fail as well.
bool IsLineModel(int32_t model) { return (model >= 6 && model <= 10) || (model >= 12 && model <= 15); }

}  // namespace

// The camera parameters go in first, then the features are computed for model 6, then the link
// defaults are set. Virtual calls made here reach this class's own overrides, not those of a class
// derived from it. The status of SetDefaultCommParams is dropped, so a protocol without defaults
// shows only in the log.
ZRN_CameraCorvane::ZRN_CameraCorvane(int32_t protocol) : ZRN_Camera(6, protocol) {
    SetCameraParameters(new (std::nothrow) ZRN_CameraParametersCorvane());
    if (ZRN_IDeviceProperties* properties = GetDeviceProperties()) {
        ZRN_Address zero;
        zero.SetIPv4(0);
        properties->EditAddress(zero);
        properties->EditGateway(zero);
        properties->EditNetmask(zero);
    }
    UpdateFeatureFlags();
    // Protocol -1 has no case in SetDefaultCommParams, which would empty the baud list and then
    // fail.
    if (protocol != -1) SetDefaultCommParams();
}

ZRN_CameraCorvane::~ZRN_CameraCorvane() = default;

ZRN_Status ZRN_CameraCorvane::NotifyRefreshAll() {
    // The flags are brought up to date before the base class refreshes, so its refresh runs with
    // the features of the present protocol, model and version.
    UpdateFeatureFlags();
    return ZRN_Camera::NotifyRefreshAll();
}

ZRN_Status ZRN_CameraCorvane::SetModelType(int32_t modelType) {
    if (!IsLineModel(modelType)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Model %d is not of the maker's camera line", modelType);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    ZRN_Status st = ZRN_Camera::SetModelType(modelType);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The features depend on the model, so they are recomputed once the base class has accepted
    // the new one.
    UpdateFeatureFlags();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraCorvane::ResetReadStates() {
    ZRN_Status st = ZRN_Camera::ResetReadStates();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // For a protocol without link defaults, -1 included, this returns INVALID_PARAMETER although
    // the base class reset has succeeded.
    return SetDefaultCommParams();
}

ZRN_Status ZRN_CameraCorvane::ResetState(ZRN_Status readState) {
    ZRN_Status st = ZRN_Camera::ResetState(readState);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Block camera type and software version feed the features, so they are computed again after
    // the base class reset, which may have changed either.
    return UpdateFeatureFlags();
}

// Result 0 of the reply is the model number, and the models accepted depend on the protocol: model
// 8 passes on protocol 4 but is CAMERA_MODEL_INCORRECT on protocol 0. A protocol without a case
// gives INVALID_PARAMETER instead, so a caller can tell a wrong device from a wrong call.
ZRN_Status ZRN_CameraCorvane::VerifyModelReply(ZRN_Message* reply) {
    if (!reply) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    uint32_t model = 0;
    ZRN_Status st = reply->GetResultUint(0, model);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    bool accepted = false;
    switch (GetProtocol()) {
        case 0:
        case 1:
            accepted = model == 6 || model == 9 || model == 10 || model == 12;
            break;
        case 3:
        case 6:
            // The model arrives unsigned; a huge value such as 0xFFFFFFFF turns into -1 in the
            // cast and fails the range test.
            accepted = IsLineModel(static_cast<int32_t>(model));
            break;
        case 4:
        case 5:
        case 12:
        case 14:
            accepted = model == 6 || model == 8 || model == 9 || model == 10 || model == 12;
            break;
        case 10:
            accepted = model == 7 || model == 13 || model == 14 || model == 15;
            break;
        case 13:
            accepted = model == 8;
            break;
        default:
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - No model check for protocol %d", GetProtocol());
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (!accepted) return ZRN_FAIL(ZRN_STATUS_CAMERA_MODEL_INCORRECT);
    return ZRN_STATUS_OK;
}

// Each case either sets its values directly and leaves rates empty, or fills rates and timeout for
// the shared serial block below. The baud list is cleared before the protocol is checked, so it
// stays empty when the protocol is refused.
ZRN_Status ZRN_CameraCorvane::SetDefaultCommParams() {
    ZRN_CameraCommParams* comm = GetCommParams();
    if (!comm) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // ResetReadStates runs this method again on the same parameters; without the clearing, each
    // run would append the rates once more.
    comm->ClearBaudRates();
    const int32_t protocol = GetProtocol();
    std::vector<int32_t> rates;
    uint32_t timeout = 0;
    switch (protocol) {
        case 0:
        case 4:
        case 12:
        case 13:
            comm->GetAddress().SetBaudRate(1);
            comm->SetResponseTimeout(2000);
            break;
        case 1:
        case 3:
            rates = {2400, 9600, 4800};
            timeout = 916;
            break;
        case 5:
        case 6:
            rates = {9600, 4800, 2400};
            timeout = 604;
            break;
        case 14:
            rates = {9600};
            timeout = 604;
            break;
        case 8:
            rates = {115200};
            timeout = 1500;
            // Only this case sets a send gap; the others leave the gap as it was.
            comm->SetSendGap(10);
            break;
        case 9:
        case 10:
            rates = {19200};
            timeout = 412;
            break;
        default:
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - No link defaults for protocol %d", protocol);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (!rates.empty()) {
        for (int32_t rate : rates) comm->AddBaudRate(rate);
        // The first setter to fail stops the chain, and its status is returned before the response
        // time-out is set.
        ZRN_Status st = comm->SetByteSize(8);
        if (st == ZRN_STATUS_OK) st = comm->SetParity(0);
        if (st == ZRN_STATUS_OK) st = comm->SetStopBits(0);
        if (st == ZRN_STATUS_OK) st = comm->SetBaudRate(-1);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        comm->SetResponseTimeout(timeout);
    }
    // Both NTCIP protocols need the object table, although protocol 4 skips the serial block above
    // and protocol 5 goes through it.
    if (protocol == 4 || protocol == 5) {
        ZRN_Status st = ZRN_Mib::LoadNtcip1205();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// The base class call has to come first, because the loop below only switches features on. A
// feature that no longer applies can disappear only through that call.
ZRN_Status ZRN_CameraCorvane::UpdateFeatureFlags() {
    ZRN_Camera::UpdateFeatureFlags();
    // 255 stands for a type not yet read. The status of the getter is ignored, so this start value
    // matters whenever the getter leaves the variable alone.
    int32_t blockType = 255;
    GetBlockCameraType(blockType);
    ZRN_CameraCommParams* comm = GetCommParams();
    const bool ipLink = !comm || comm->GetAddress().GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4;
    const uint64_t flags = ComputeFeatureFlags(GetProtocol(), GetModelType(), blockType, GetVersion(1),
                                               IsDeveloperFlagSet(DEVELOPER_FLAG_FEATURES), ipLink);
    for (int32_t feature = 0; feature < ZRN_FEATURE_COUNT; ++feature) {
        // The feature id is the bit position, so ids have to stay below 64: shifting a 64-bit
        // value by 64 or more is undefined.
        if ((flags >> feature) & 1u) SetFeature(feature, true);
    }
    return ZRN_STATUS_OK;
}

// ================================================================================ camera XML

ZRN_Status ZRN_CameraCorvane::ReadXml(ZRN_XmlReader& reader) {
    // Reads token by token until the end tag of "corvane", the only way out with success. Comments
    // and an empty camera element are skipped, a filled camera element goes to the base class, and
    // anything else is a format error.
    ZRN_TokenCorvane token;
    for (;;) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (id == ID_CORVANE && kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_STATUS_OK;
        if (id == ID_CAMERA && kind == ZRN_XmlElement::ZRN_KIND_EMPTY) continue;
        if (id == ID_CAMERA && kind == ZRN_XmlElement::ZRN_KIND_START) {
            // The base class has to consume the camera element up to and including its end tag. A
            // camera end tag seen by this loop would count as an unexpected element.
            st = ZRN_Camera::ReadXml(reader);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            continue;
        }
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Unexpected element '%S' in corvane configuration",
                token.GetElement().GetName().c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
}

// Writes the nesting that ReadXml expects. A failure in the camera element returns before
// WriteEnd, so the output is then incomplete and of no use to a reader.
ZRN_Status ZRN_CameraCorvane::WriteXml(ZRN_XmlWriter& writer) {
    ZRN_TokenCorvane token;
    token.SetWriter(&writer);
    ZRN_Status st = token.SetIdentifier(ID_CORVANE).WriteStart(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = ZRN_Camera::WriteXml(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// ===================================================================================== video

void ZRN_CameraCorvane::BuildRtspUrl(ZRN_Camera* camera, const sockaddr_in& address, const std::wstring& credentials,
                                     std::wstring& url) {
    // INET_ADDRSTRLEN has room for the longest dotted IPv4 text and its terminating zero. The URL
    // is appended to, not replaced, so the caller passes an empty string to get the URL alone.
    char host[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
    url += L"rtsp://";
    if (!credentials.empty()) {
        // Name and password each as user information, so that no character of theirs can end
        // the authority or move the host.
        const size_t colon = credentials.find(L':');
        // The split is at the first colon: "ann:a:b" gives the name "ann" and the password "a:b".
        // A name can therefore hold no colon, while a password can. Without a colon the whole text
        // is the name.
        std::wstring name = credentials.substr(0, colon);
        PercentEncode(name, ZRN_Url::ZRN_URL_ESCAPE_USERINFO);
        url += name;
        // "ann" becomes "ann@" and "ann:" becomes "ann:@", so a missing password and an empty one
        // stay distinct.
        if (colon != std::wstring::npos) {
            std::wstring password = credentials.substr(colon + 1);
            PercentEncode(password, ZRN_Url::ZRN_URL_ESCAPE_USERINFO);
            url += L":" + password;
        }
        url += L"@";
    }
    for (const char* c = host; *c; ++c) url += static_cast<wchar_t>(*c);
    int32_t port = DEFAULT_RTSP_PORT;
    ZRN_IDeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    if (properties) port = properties->GetRtspPort();
    // 554 is the standard RTSP port, which a client assumes when the URL names none. The default
    // of 8554 is therefore written out.
    if (port != 554) url += L":" + std::to_wstring(port);
    url += L"/cvVideo";
}

// With first 1, second 1 and 4000 kbit/s, fps is 30 and 500000 bytes per second give 16666 per
// frame, times 10 is 166660. At 1000 kbit/s the result of 41660 is raised to 65536. The division
// comes before the multiplication, so the fraction of a byte is lost.
int32_t ZRN_CameraCorvane::FrameBufferSize(int32_t first, int32_t second, int32_t bitRateKbps) {
    // The arithmetic is in 64 bits so that neither 30 x first nor the bit rate x 1000 can
    // overflow. A ratio of 1/60 gives 30 / 60 = 0, which the next line lifts to 1 to keep it from
    // being a divisor of zero.
    int64_t fps = second == 0 ? 1 : 30 * static_cast<int64_t>(first) / second;
    if (fps < 1) fps = 1;
    int64_t size = static_cast<int64_t>(bitRateKbps) * 1000 / 8 / fps * 10;
    if (size < MIN_FRAME_BUFFER) size = MIN_FRAME_BUFFER;
    if (size > MAX_FRAME_BUFFER) size = MAX_FRAME_BUFFER;
    return static_cast<int32_t>(size);
}

// Collects the address, buffer size and credentials, checks the port, then connects. The source is
// null on every failure; on success the caller receives the connected object and no pointer to it
// is kept here.
ZRN_Status ZRN_CameraCorvane::CreateVideoSource(ZRN_VideoComponent*& source) {
    source = nullptr;
    ZRN_CameraCommParams* comm = GetCommParams();
    if (!comm) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const sockaddr_in address = comm->GetAddress().GetSockAddr();
    const bool overTcp = comm->IsStreamOverTcp();

    // Stays 0 when the properties are of another type or there is no encoder 0; the connection is
    // still tried with that size.
    int32_t bufferSize = 0;
    std::string user, password;
    if (auto* properties = dynamic_cast<ZRN_DeviceProperties*>(GetDeviceProperties())) {
        ZRN_DevicePropertiesVideo* video = properties->GetVideo();
        if (ZRN_DevicePropertiesVideoStreaming* encoder = video ? video->GetEncoder(0) : nullptr) {
            const ZRN_FrameRate& rate = encoder->GetFrameRate();
            bufferSize = FrameBufferSize(rate.m_numerator, rate.m_denominator, encoder->GetBitRate());
        }
        ZRN_DevicePropertiesAccessControl* access = properties->GetAccessControl();
        ZRN_DevicePropertiesUsers* users = access ? access->GetUsers() : nullptr;
        ZRN_User* first = nullptr;
        // Only the first user is used, and only while access control is enabled. The order of the
        // tests matters, as each pointer is checked before it is used. If the password cannot be
        // read, the name goes out with an empty one.
        if (access && access->GetEnabled() && users && users->GetUserCount() > 0 &&
            users->GetUser(0, &first) == ZRN_STATUS_OK && first) {
            user = first->GetName();
            if (first->GetPasswordByType(0, password) != ZRN_STATUS_OK) password.clear();
        }
    }

    // A stream without a port a client can reach has no video to play: nothing is attempted.
    ZRN_IDeviceProperties* ports = GetDeviceProperties();
    // The same source and the same fallback as in BuildRtspUrl, so the port checked here is the
    // port that ends up in the URL.
    const int32_t rtspPort = ports ? ports->GetRtspPort() : DEFAULT_RTSP_PORT;
    if (rtspPort == 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The camera reports no RTSP port: it has no live video to play");
        return ZRN_FAIL(ZRN_STATUS_VIDEO_NOT_AVAILABLE);
    }
    if (rtspPort < 0 || rtspPort > 65535) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The camera reports RTSP port %d, outside 1 to 65535: it has no live video to play",
                static_cast<int>(rtspPort));
        return ZRN_FAIL(ZRN_STATUS_VIDEO_NOT_AVAILABLE);
    }

    ZRN_VideoSourceRTSP* rtsp = new (std::nothrow) ZRN_VideoSourceRTSP(reinterpret_cast<uintptr_t>(this));
    if (!rtsp) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // The URL that is logged and opened carries no user information: the credentials reach the
    // source only as its user and password.
    std::wstring url;
    BuildRtspUrl(this, address, std::wstring(), url);
    ZRN_LOG(ZRN_LOG_DEV, L"Connecting to video stream at URL '%S'", url.c_str());
    std::string narrowUrl;
    // The URL holds only ASCII here, as the credentials are left out, so narrowing character by
    // character loses nothing.
    for (wchar_t c : url) narrowUrl += static_cast<char>(c);
    // Rounds the extra milliseconds to the nearest second and adds 5: 0 gives 5, 1499 gives 6 and
    // 1500 gives 7.
    const int32_t timeoutSeconds = static_cast<int32_t>((comm->GetExtraTime() + 500) / 1000 + 5);
    ZRN_Status st = rtsp->Connect(narrowUrl.c_str(), user.empty() ? nullptr : user.c_str(),
                                  user.empty() ? nullptr : password.c_str(), static_cast<uint32_t>(bufferSize),
                                  timeoutSeconds, overTcp);
    // The local password is overwritten only after Connect has returned, since Connect was given a
    // pointer into it, and before the status check, so that it happens on failure too.
    std::fill(password.begin(), password.end(), '\0');
    if (st != ZRN_STATUS_OK) {
        delete rtsp;
        return ZRN_FAIL(st);
    }
    source = rtsp;
    return ZRN_STATUS_OK;
}
