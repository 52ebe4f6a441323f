/*
 * Carries one ONVIF SOAP request or answer over HTTP, for camera commands as well as raw service
 * bodies. Sending builds a missing body, fills in media profile and credentials, serialises the
 * envelope, finds the service address, answers a remembered Digest challenge and generates the
 * HTTP request. Receiving sorts out HTTP refusals, reads the envelope and turns a position status
 * into results. Preset tokens and the Digest challenge are kept on the camera's link, so one
 * answer shapes later requests. Objects are pooled, so state of one message has to be cleared in
 * Reset.
 */
#include "onvifcam/MessageOnvif.h"
#include "onvifcam/MessageSequenceOnvif.h"
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <mutex>
#include <new>
#include <string>
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageFactory.h"
#include "comm/ObjectPool.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/StringHelpers.h"
#include "platform/rtsp/Authenticator.h"
#include "http/SoapBodyNotificationConsumerBinding.h"
#include "http/SoapHeaderExtensionOasisSecurity.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"
#include "onvifsoap/SoapBodyOnvifMediaMsg.h"
#include "onvifsoap/SoapBodyOnvifPTZMsg.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {

// A function-local static is built on first use, and C++ makes that initialisation thread-safe.
// Create takes from this pool and ReturnToPool gives back to it.
ZRN_ObjectPool<ZRN_MessageOnvif>& Pool() {
    static ZRN_ObjectPool<ZRN_MessageOnvif> pool(L"MsgOnvif");
    return pool;
}

// The media type of every request: application/soap+xml; charset=utf-8.
constexpr int32_t kMediaTypeSoapXml = 9;
constexpr int32_t kMoveStatusMoving = 1;

// The media type of every request, made once, and the status of its making.
struct OnvifRequestMediaType {
    ZRN_InternetMediaType type;
    ZRN_Status status = ZRN_STATUS_OK;
};

// The lambda runs once, on the first call. A failure to add the charset is kept in status and met
// again by each later request, so callers check status before they use type.
const OnvifRequestMediaType& GetOnvifRequestMediaType() {
    static const OnvifRequestMediaType made = [] {
        OnvifRequestMediaType m;
        m.type.SetType(kMediaTypeSoapXml);
        m.status = m.type.AddParameter(L"charset", L"utf-8");
        return m;
    }();
    return made;
}

// This relies on the service ids forming one unbroken range; RegisterFactoryRows registers the
// same two ends.
bool IsRawServiceId(ZRN_eMessageId id) {
    return id >= ZRN_MESSID_ONVIF_DEVICE && id <= ZRN_MESSID_ONVIF_NOTIFICATION_CONSUMER;
}

bool IsPositionId(ZRN_eMessageId id) {
    return id == ZRN_MESSID_PAN_GET || id == ZRN_MESSID_TILT_GET || id == ZRN_MESSID_ZOOM_GET;
}

// The commands whose bodies this class builds and reads itself. They all travel in a PTZ body,
// which is why the parser creates one for them without looking further.
bool IsGenericId(ZRN_eMessageId id) {
    return IsPositionId(id) || id == ZRN_MESSID_PRESET_SAVE || id == ZRN_MESSID_PRESET_GOTO;
}

// "http://" + the link's IPv4 address and port + "/onvif/device_service"; empty without address.
std::wstring DefaultDeviceServiceUrl(const ZRN_Address& address) {
    // The first part of the address sits in the top byte: 0x0A000203 gives 10, 0, 2 and 3. The
    // value 0 counts as no address.
    const uint32_t ip = address.GetIPv4();
    if (ip == 0) return std::wstring();
    std::wstring url = L"http://" + std::to_wstring(ip >> 24) + L"." + std::to_wstring((ip >> 16) & 0xFF) + L"." +
                       std::to_wstring((ip >> 8) & 0xFF) + L"." + std::to_wstring(ip & 0xFF);
    if (address.GetPort() > 0) url += L":" + std::to_wstring(address.GetPort());
    return url + L"/onvif/device_service";
}

// Overwrites the characters before clearing, because clear() by itself just sets the length and
// leaves the text in memory. The volatile pointer keeps the compiler from dropping writes that
// nothing reads afterwards.
void Wipe(std::string& text) {
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

void Wipe(std::wstring& text) {
    volatile wchar_t* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

// Elements whose text is a secret: the WS-Security password digest and nonce, and what the
// service schemas mark secret (keys, passphrases, binary data).
// True when the text starts with the word, letters compared without case.
bool StartsWithWord(const std::wstring& text, const wchar_t* word) {
    // The loop ends with the word, so whatever follows in the text is ignored: "digest realm=..."
    // starts with "Digest", while "Dig" fails at its missing fourth letter.
    for (size_t i = 0; word[i] != 0; ++i) {
        if (i >= text.size() || std::towlower(text[i]) != std::towlower(word[i])) return false;
    }
    return true;
}

// Passwords, nonces and keys; and the stream and snapshot addresses of media answers (Uri),
// which may carry user information.
bool IsSecretElement(const std::string& localName) {
    // Compares the bare local name, with case; the caller has to strip a namespace prefix first.
    return localName == "Password" || localName == "Nonce" || localName == "PrivateKey" ||
           localName == "Passphrase" || localName == "Key" || localName == "Data" || localName == "Uri";
}

// One axis of a GetStatus answer mapped onto the camera's range: its value, whether the camera
// says the axis moves, and why the answer holds no position of it (null when it holds one).
struct OnvifStatusPosition {
    uint32_t value = 0;
    bool moving = false;
    const wchar_t* missing = nullptr;
};

// Axis 0 pan, 1 tilt or 2 zoom of a GetStatus answer that holds a Position.
OnvifStatusPosition ReadOnvifStatusPosition(const ZRN_OnvifPTZStatus& status, int32_t axis, ZRN_Camera& camera) {
    OnvifStatusPosition out;
    // The caller must have checked m_Position; ApplyPTZStatus does so before it reads any axis.
    const ZRN_OnvifPTZVector& position = *status.m_Position;
    // Values outside the unit range are clamped: a negative result would wrap as an unsigned one.
    int32_t value = 0;
    if (axis == ZRN_CameraParameters::ZRN_AXIS_ZOOM) {
        if (!position.m_Zoom) {
            out.missing = L"the status answer holds no zoom position";
            return out;
        }
        // This has to come before the clamp: NaN compares false with both bounds and would pass
        // through std::clamp unchanged into the integer mapping.
        if (!std::isfinite(position.m_Zoom->m_x)) {
            out.missing = L"the zoom position is no number";
            return out;
        }
        // Zoom runs from 0 to 1, whereas pan and tilt run from -1 to 1. A reading of 1.2 is
        // treated as 1.
        const float x = std::clamp(position.m_Zoom->m_x, 0.0f, 1.0f);
        value = MapFloatRange(x, 0.0f, 1.0f, camera.GetMinZoomMagnification(), camera.GetMaxZoomMagnification());
        // A camera that sends no move status counts as standing still.
        out.moving = status.m_MoveStatus && status.m_MoveStatus->m_Zoom == kMoveStatusMoving;
    } else {
        if (!position.m_PanTilt) {
            out.missing = L"the status answer holds no pan and tilt position";
            return out;
        }
        // Both numbers are required: a PanTilt that lacks one is no position of either axis.
        if (!std::isfinite(position.m_PanTilt->m_x) || !std::isfinite(position.m_PanTilt->m_y)) {
            out.missing = L"the pan or tilt position is no number";
            return out;
        }
        const bool pan = axis == ZRN_CameraParameters::ZRN_AXIS_PAN;
        // Pan is the x and tilt the y of the same pair; a y of -1.3 is treated as -1.
        const float x = std::clamp(pan ? position.m_PanTilt->m_x : position.m_PanTilt->m_y, -1.0f, 1.0f);
        value = pan ? MapFloatRange(x, -1.0f, 1.0f, camera.GetPanMin(), camera.GetPanMax())
                    : MapFloatRange(x, -1.0f, 1.0f, camera.GetTiltMin(), camera.GetTiltMax());
        out.moving = status.m_MoveStatus && status.m_MoveStatus->m_PanTilt == kMoveStatusMoving;
    }
    // Results are unsigned, so a mapped value of -5 becomes 0 here; cast directly it would turn
    // into 4294967291.
    out.value = static_cast<uint32_t>(std::max(value, 0));
    return out;
}

// The position as the message's next result, with its result status (310 moving, 312 missing).
ZRN_Status AddOnvifStatusPosition(ZRN_Message& message, const OnvifStatusPosition& position) {
    // The value is added even when the position is missing, then as 0, so that the results after
    // it keep their index.
    ZRN_Status st = message.AddResultUint(position.value);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A moving axis has no position yet; one the answer lacks is no reading of it.
    const ZRN_Status state = position.missing ? ZRN_STATUS_COM_READ_STATUS_READ_ERROR
                             : position.moving ? ZRN_STATUS_COM_READ_STATUS_NOT_READ
                                               : ZRN_STATUS_OK;
    if (state == ZRN_STATUS_OK) return ZRN_STATUS_OK;
    // The status belongs to the result just added, which is the last one: with three results it
    // goes to index 2. The test for a count above 0 keeps count - 1 from wrapping.
    uint32_t count = 0;
    st = message.GetResultCount(count);
    if (st == ZRN_STATUS_OK && count > 0) st = message.SetResultStatus(count - 1, state);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

}  // namespace

// A constructor cannot return a status. If the security header could not be added here,
// ApplyCredentials finds none later and the send fails there.
ZRN_MessageOnvif::ZRN_MessageOnvif() {
    SetTextProtocol(true);
    SetDumpForm(ZRN_DUMP_MASKED);
    AddSecurityExtension();
}

ZRN_MessageOnvif::~ZRN_MessageOnvif() { m_document.Clear(); }

// The header is registered under the WS-Security namespace, the key by which ApplyCredentials and
// Reset find it again.
ZRN_Status ZRN_MessageOnvif::AddSecurityExtension() {
    auto* extension = new (std::nothrow) ZRN_SoapHeaderExtensionOasisSecurity;
    if (!extension) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    const ZRN_Status st = m_document.GetEnvelope().AddHeaderExtension(ZRN_NAMESPACE_WSSE, extension);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Takes a pooled object or allocates one; out stays null on failure. Raw service messages get
// their empty body at once so that the creator can fill it. For the other ids the body waits until
// sending, because it depends on arguments that are not set yet.
ZRN_Status ZRN_MessageOnvif::Create(ZRN_eMessageId id, ZRN_Message*& out) {
    out = nullptr;
    ZRN_MessageOnvif* message = Pool().Get();
    if (!message) message = new (std::nothrow) ZRN_MessageOnvif;
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    if (IsRawServiceId(id)) {
        // The service ids and the body types run in parallel: id 0x20003 asks for body type 3.
        // Reordering one enumeration without the other would create the wrong body.
        const ZRN_Status st = message->CreateSoapBody(static_cast<int32_t>(id - 0x20000));
        if (st != ZRN_STATUS_OK) {
            // The object goes back where it came from rather than leaking.
            if (message->ReturnToPool() != ZRN_STATUS_OK) delete message;
            return ZRN_FAIL(st);
        }
    }
    out = message;
    return ZRN_STATUS_OK;
}

// Registration happens once per process. Concurrent callers wait for it, and later ones get the
// stored result, a failure included.
ZRN_Status ZRN_MessageOnvif::RegisterFactoryRows() {
    static std::once_flag once;
    static ZRN_Status result = ZRN_STATUS_OK;
    std::call_once(once, [] {
        using F = ZRN_MessageFactory;
        using Row = ZRN_MessageFactoryRow;
        const int32_t p = ZRN_PROTOCOL_ONVIF;
        auto codec = &ZRN_MessageOnvif::Create;
        // Single-exchange commands go to this class and the model, position list and preset name
        // ranges to the sequence class. The preset row spans everything from save to goto, so an
        // id placed between the two would reach Create but be refused by GenerateSoapBody.
        const Row rows[] = {
            F::Create(Row::ZRN_DIRECT, ZRN_MESSID_ONVIF_DEVICE, ZRN_MESSID_ONVIF_NOTIFICATION_CONSUMER, codec),
            F::Create(p, ZRN_MESSID_PAN_GET, ZRN_MESSID_PAN_GET, codec),
            F::Create(p, ZRN_MESSID_TILT_GET, ZRN_MESSID_TILT_GET, codec),
            F::Create(p, ZRN_MESSID_ZOOM_GET, ZRN_MESSID_ZOOM_GET, codec),
            F::Create(p, ZRN_MESSID_PRESET_SAVE, ZRN_MESSID_PRESET_GOTO, codec),
            F::Create(p, ZRN_MESSID_MODEL_GET, ZRN_MESSID_PROPERTIES_GET, &ZRN_MessageSequenceOnvif::Create),
            F::Create(p, ZRN_MESSID_POSITION_LIST_SET, ZRN_MESSID_POSITION_LIST_SET, &ZRN_MessageSequenceOnvif::Create),
            F::Create(p, ZRN_MESSID_PRESET_NAME_SET, ZRN_MESSID_PRESET_NAME_SET, &ZRN_MessageSequenceOnvif::Create),
            F::Unsupported(p, Row::ZRN_ANY_FIRST, Row::ZRN_ANY_LAST),
        };
        result = F::Register(rows, sizeof(rows) / sizeof(rows[0]));
    });
    return result;
}

// Clears what one message left behind so that the object can serve another. A new member that
// holds per-message state needs a line here, or its value reaches the next user.
ZRN_Status ZRN_MessageOnvif::Reset() {
    const ZRN_Status st = ZRN_MessageHttp::Reset();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    SetTextProtocol(true);
    SetDumpForm(ZRN_DUMP_MASKED);
    m_bodyType = ZRN_BODY_NONE;
    m_digestRetry = false;
    m_answeredChallenge.clear();
    m_maskInTag = false;
    m_maskInSecret = false;
    m_maskTag.clear();
    // The WS-Security extension that every message has stays registered, emptied; anything else
    // goes with the body.
    if (auto* security = dynamic_cast<ZRN_SoapHeaderExtensionOasisSecurity*>(
            m_document.GetEnvelope().ClearKeepingExtension(ZRN_NAMESPACE_WSSE))) {
        // The existing header object is reused, which spares an allocation that could fail.
        security->Clear();
        return ZRN_STATUS_OK;
    }
    // Reached when the envelope held no such header, for instance because the constructor could
    // not allocate it; this is the next chance to add one.
    return AddSecurityExtension();
}

// The children, such as a request's answer, are let go first so that they do not sit in the pool
// with their parent. On a failure status the object is still the caller's, and Create then deletes
// it.
ZRN_Status ZRN_MessageOnvif::ReturnToPool() {
    ReleaseChildren();
    ZRN_MessageOnvif* self = this;
    return Pool().Return(self);
}

ZRN_Status ZRN_MessageOnvif::CreateSoapBody(int32_t type) {
    ZRN_SoapBody* body = nullptr;
    switch (type) {
        case ZRN_BODY_DEVICE:
            body = new (std::nothrow) ZRN_SoapBodyOnvifDeviceMsg;
            break;
        case ZRN_BODY_MEDIA:
            body = new (std::nothrow) ZRN_SoapBodyOnvifMediaMsg;
            break;
        case ZRN_BODY_PTZ:
            body = new (std::nothrow) ZRN_SoapBodyOnvifPTZMsg;
            break;
        case ZRN_BODY_NOTIFICATION_CONSUMER:
            body = new (std::nothrow) ZRN_SoapBodyNotificationConsumerBinding;
            break;
        default:
            ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - no service body of type %d", type);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (!body) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    const ZRN_Status st = m_document.GetEnvelope().SetBody(body);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Set after the envelope has accepted the body. The typed getters cast on the strength of this
    // number alone, so it must not run ahead of the real body.
    m_bodyType = type;
    return ZRN_STATUS_OK;
}

ZRN_SoapBodyOnvifDeviceMsg* ZRN_MessageOnvif::GetSoapBodyOnvifDeviceMsg() const {
    if (m_bodyType != ZRN_BODY_DEVICE) return nullptr;
    return static_cast<ZRN_SoapBodyOnvifDeviceMsg*>(m_document.GetEnvelope().GetBody());
}

ZRN_SoapBodyOnvifMediaMsg* ZRN_MessageOnvif::GetSoapBodyOnvifMediaMsg() const {
    if (m_bodyType != ZRN_BODY_MEDIA) return nullptr;
    return static_cast<ZRN_SoapBodyOnvifMediaMsg*>(m_document.GetEnvelope().GetBody());
}

// Null for any other body type, so callers also use it to test for a PTZ message.
ZRN_SoapBodyOnvifPTZMsg* ZRN_MessageOnvif::GetSoapBodyOnvifPTZMsg() const {
    if (m_bodyType != ZRN_BODY_PTZ) return nullptr;
    return static_cast<ZRN_SoapBodyOnvifPTZMsg*>(m_document.GetEnvelope().GetBody());
}

// Can be called on the request or on the answer: a message with a child passes the call to its
// first child, and one without returns its own body. The request's status comes first, so a failed
// exchange reports its own error. The pointer leads into the answering message's envelope and is
// not the caller's to delete.
ZRN_Status ZRN_MessageOnvif::GetDeviceResponseBody(ZRN_SoapBodyOnvifDeviceMsg*& out) {
    out = nullptr;
    ZRN_Message* child = GetFirstChild();
    const ZRN_Status st = GetStatus();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (child) {
        auto* answer = dynamic_cast<ZRN_MessageOnvif*>(child);
        if (!answer) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        return answer->GetDeviceResponseBody(out);
    }
    out = GetSoapBodyOnvifDeviceMsg();
    if (!out) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    return ZRN_STATUS_OK;
}

// ================================================================================ request side

bool ZRN_MessageOnvif::RecallToken(ZRN_CameraCommParams* comm, uint32_t index, std::wstring& token) {
    // A token learnt from the camera comes first, whether it was listed or answered to an earlier
    // save.
    if (comm && comm->GetOnvifPresetToken(static_cast<int32_t>(index), token)) return true;
    if (comm && comm->AreOnvifPresetsKnown()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - the camera has no preset %u", index + 1);
        return false;
    }
    // With no link, or a link that has not read the presets, a token is made up from the
    // zero-based index: index 4 gives Preset_4, although the log above would call it preset 5.
    token = L"Preset_" + std::to_wstring(index);
    return true;
}

ZRN_Status ZRN_MessageOnvif::GenerateSoapBody() {
    const ZRN_eMessageId id = GetMessageId();
    // Pan, tilt and zoom all send the same GetStatus; which axis was asked matters again in
    // ApplyPTZStatus.
    if (IsPositionId(id)) {
        ZRN_Status st = CreateSoapBody(ZRN_BODY_PTZ);
        if (st == ZRN_STATUS_OK) st = GetSoapBodyOnvifPTZMsg()->CreateGetStatus();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        return ZRN_STATUS_OK;
    }
    if (id == ZRN_MESSID_PRESET_SAVE || id == ZRN_MESSID_PRESET_GOTO) {
        // Argument 0 is the zero-based preset index. It is read before a body is made, so a
        // message without it fails with its body type unchanged.
        uint32_t index = 0;
        ZRN_Status st = GetArgUint(0, index);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        st = CreateSoapBody(ZRN_BODY_PTZ);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        ZRN_SoapBodyOnvifPTZMsg* body = GetSoapBodyOnvifPTZMsg();
        ZRN_CameraCommParams* comm = GetCommParams();
        std::wstring token;
        if (id == ZRN_MESSID_PRESET_SAVE) {
            st = body->CreateSetPreset();
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            auto* request = body->Get<ZRN_OnvifPTZMsgSetPreset>();
            // A preset of the camera is saved again under its own token; a new one is made by the
            // camera, which answers the token it gave it.
            const bool known = comm && comm->GetOnvifPresetToken(static_cast<int32_t>(index), token);
            // For a preset without a known token the string is empty, and the flag tells that
            // apart from a token that really is empty.
            request->m_PresetToken = token;
            request->m_PresetTokenPresent = known;
            // The name goes out only when the camera has read it; otherwise the camera keeps its own.
            std::wstring name;
            auto* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
            request->m_PresetNamePresent =
                camera && camera->GetPresetName(static_cast<int32_t>(index), name) == ZRN_STATUS_OK;
            request->m_PresetName = name;
        } else {
            // Unlike a save, a goto cannot do without a token: an index that a known preset list
            // lacks fails here, before anything is sent.
            if (!RecallToken(comm, index, token)) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            st = body->CreateGotoPreset();
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            auto* request = body->Get<ZRN_OnvifPTZMsgGotoPreset>();
            request->m_PresetToken = token;
            request->m_PresetNamePresent = false;
        }
        return ZRN_STATUS_OK;
    }
    ClearRawBuffer();
    ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif::GenerateSoapBody does not recognize ZRN_MESSID_0x%04X  %d", id, id);
    return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
}

// Builds the complete request, and the order matters: the body must exist before the profile and
// credentials go into it, both must be in place before the envelope is serialised, and the address
// must be settled before the Digest answer is computed.
ZRN_Status ZRN_MessageOnvif::GenerateRawSendBuffer() {
    // An incomplete message goes straight to GenerateRequest; no body, credentials or address are
    // worked out for it.
    if (!IsComplete()) {
        ClearRawBuffer();
        const ZRN_Status st = GenerateRequest();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        return ZRN_STATUS_OK;
    }
    ClearRawBuffer();
    ZRN_Status st = ZRN_STATUS_OK;
    // An existing body is kept, so a raw request goes out as its creator filled it and a second
    // try sends the body of the first.
    if (m_bodyType == ZRN_BODY_NONE) {
        st = GenerateSoapBody();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    // PTZ requests name the camera's media profile unless their creator named one.
    if (ZRN_SoapBodyOnvifPTZMsg* ptz = GetSoapBodyOnvifPTZMsg()) {
        // The field is looked up by its member name as text, so renaming m_ProfileToken in a
        // request class needs the same change here. A request without the field gives null and is
        // left alone.
        std::wstring* profile = ptz->FindCurrentText(L"m_ProfileToken");
        ZRN_CameraCommParams* comm = GetCommParams();
        if (profile && profile->empty() && comm) *profile = comm->GetOnvifProfileToken();
    }
    // This must precede the write below, because the security header is serialised as part of the
    // envelope.
    st = ApplyCredentials();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A plain pointer, so each failure before SetBody gets the buffer has to delete it by hand.
    auto* buffer = new (std::nothrow) ZRN_BufferRam;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    {
        // The inner scope ends the writer before the buffer can be deleted, so that no writer
        // outlives the memory it points to.
        ZRN_XmlWriter writer;
        // The request goes to its buffer in one piece, at the end.
        writer.SetOptions(ZRN_XmlWriter::ZRN_OPTION_WHOLE_DOCUMENT);
        st = writer.Begin(buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER);
        if (st == ZRN_STATUS_OK) st = m_document.Write(writer);
        if (st == ZRN_STATUS_OK) st = writer.End();
    }
    if (st != ZRN_STATUS_OK) {
        delete buffer;
        return ZRN_FAIL(st);
    }
    // A content type already set on the message wins; an id of -1 is taken as none set and gives
    // the shared SOAP type.
    const ZRN_InternetMediaType* type = &GetContentType();
    if (type->GetId() == -1) {
        const OnvifRequestMediaType& soap = GetOnvifRequestMediaType();
        if (soap.status != ZRN_STATUS_OK) {
            delete buffer;
            return ZRN_FAIL(soap.status);
        }
        type = &soap.type;
    }
    st = SetBody(buffer, *type);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    // An address set by the creator is kept, and so is the one found on an earlier try. The link
    // is asked just when there is none.
    if (m_url.GetText().empty()) {
        ZRN_CameraContext* camera = GetCamera();
        ZRN_CameraCommParams* comm = camera ? camera->GetCommParams() : nullptr;
        if (!comm) {
            ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - no camera link for the service address");
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        }
        // The link has no address for a notification consumer body, so a message of that type must
        // bring its own.
        switch (m_bodyType) {
            case ZRN_BODY_DEVICE:
                m_url = comm->GetDeviceServiceUrl();
                break;
            case ZRN_BODY_MEDIA:
                m_url = comm->GetMediaServiceUrl();
                break;
            case ZRN_BODY_PTZ:
                m_url = comm->GetPtzServiceUrl();
                break;
            default:
                ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - no service address for body type %d", m_bodyType);
                return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        }
        if (m_bodyType == ZRN_BODY_DEVICE && HostOf(m_url).empty()) {
            // Before the defaults are read (a learn connect) the device service address names no
            // host: the service is asked at its usual path on the link's host.
            const std::wstring text = DefaultDeviceServiceUrl(comm->GetAddress());
            if (!text.empty()) {
                m_url.SetText(text);
                st = m_url.Parse();
                if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            }
        }
        if (m_url.GetText().empty()) {
            ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - the camera has no address for body type %d", m_bodyType);
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        }
    }
    // The Digest answer covers the method and the request target, so it is computed now that m_url
    // is final, and before GenerateRequest so that its header goes out with the request.
    st = SetMethod(ZRN_HTTP_METHOD_POST);
    if (st == ZRN_STATUS_OK) st = WriteDigestAuthorization();
    if (st == ZRN_STATUS_OK) st = GenerateRequest();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Runs on each complete send, so a changed user or password takes effect with the next request.
// Without a link both are empty and are set as such.
ZRN_Status ZRN_MessageOnvif::ApplyCredentials() {
    std::wstring user;
    std::wstring password;
    if (ZRN_CameraCommParams* comm = GetCommParams()) comm->GetOnvifCredentials(user, password);
    auto* security =
        dynamic_cast<ZRN_SoapHeaderExtensionOasisSecurity*>(m_document.GetEnvelope().FindHeaderExtension(ZRN_NAMESPACE_WSSE));
    if (security) security->SetCredentials(user, password);
    // Wiped ahead of the null check so that the error return passes through it too.
    Wipe(password);
    if (!security) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - the envelope has no security header");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    return ZRN_STATUS_OK;
}

// Adds an Authorization header when the link has both a user and a challenge to answer. Lacking
// either is no error: the request then goes out without the header, and the camera may answer with
// a challenge.
ZRN_Status ZRN_MessageOnvif::WriteDigestAuthorization() {
    ZRN_CameraCommParams* comm = GetCommParams();
    if (!comm) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    std::wstring user;
    std::wstring password;
    comm->GetOnvifCredentials(user, password);
    // Forgotten first, so that RetryAfterFailure does not compare with a challenge that an earlier
    // try answered.
    m_answeredChallenge.clear();
    if (user.empty()) {
        Wipe(password);
        return ZRN_STATUS_OK;
    }
    // The camera's last challenge is answered at once, with the next nonce count, instead of
    // waiting for it to refuse the request again; none before it first asks.
    uint32_t answered = 0;
    // The count comes along with the challenge and goes to setNonceCount below. HTTP Digest
    // expects the count to rise each time a nonce is used again, so a server may refuse a repeated
    // one.
    const std::wstring challenge = comm->TakeOnvifChallenge(answered);
    if (challenge.empty()) {
        Wipe(password);
        return ZRN_STATUS_OK;
    }
    std::string user8;
    std::string password8;
    std::string challenge8;
    std::string target8;
    // The first conversion that fails skips the others, but control still runs through both
    // password wipes before the status is returned.
    ZRN_Status st = WideToUtf8(user.c_str(), user8, ZRN_CONVERT_REPLACE);
    if (st == ZRN_STATUS_OK) st = WideToUtf8(password.c_str(), password8, ZRN_CONVERT_REPLACE);
    if (st == ZRN_STATUS_OK) st = WideToUtf8(challenge.c_str(), challenge8, ZRN_CONVERT_REPLACE);
    if (st == ZRN_STATUS_OK) st = WideToUtf8(RequestTarget(m_url).c_str(), target8, ZRN_CONVERT_REPLACE);
    Wipe(password);
    std::string value;
    if (st == ZRN_STATUS_OK) {
        Authenticator authenticator(user8.c_str(), password8.c_str());
        // A challenge that cannot be parsed, or that is not Digest, leaves value empty, and this
        // becomes an authentication failure below.
        if (authenticator.takeChallenge(challenge8.c_str()) && authenticator.isDigest()) {
            authenticator.setNonceCount(answered);
            // The method and target must match the request line exactly, since the camera computes
            // its own digest from what it receives.
            value = authenticator.createAuthorizationHeader("POST", target8.c_str());
        }
    }
    Wipe(password8);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (value.empty()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - no HTTP Digest answer can be made to the camera's challenge");
        return ZRN_FAIL(ZRN_STATUS_AUTHENTICATION_FAILED);
    }
    std::wstring wide(value.begin(), value.end());
    Wipe(value);
    st = SetHeader(ZRN_HTTP_HEADER_AUTHORIZATION, wide, true);
    Wipe(wide);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Recorded once the header is really set; RetryAfterFailure uses it to tell a refused password
    // from a new challenge.
    m_answeredChallenge = challenge;
    return ZRN_STATUS_OK;
}

// Grants one more try after an authentication failure. On a first contact no challenge was
// answered; the 401 leaves one on the link, it differs from the empty m_answeredChallenge, and the
// request is sent again with a Digest answer. If that is refused as well, m_digestRetry is already
// set and the failure stands.
bool ZRN_MessageOnvif::RetryAfterFailure(ZRN_Status status) {
    ZRN_CameraCommParams* comm = GetCommParams();
    if (m_digestRetry || status != ZRN_STATUS_AUTHENTICATION_FAILED || !comm || !IsComplete()) return false;
    std::wstring user;
    std::wstring password;
    comm->GetOnvifCredentials(user, password);
    // Just the user name is needed here, but the call hands out the password too, so that copy is
    // wiped at once.
    Wipe(password);
    // A refusal of the very challenge this request answered is a refusal of the credentials; a new
    // one (a first challenge, a nonce grown stale) is answered once.
    const std::wstring challenge = comm->GetOnvifChallenge();
    if (user.empty() || challenge.empty() || challenge == m_answeredChallenge) return false;
    m_digestRetry = true;
    // Makes room for exactly one more: after one try the limit becomes 2.
    SetMaxTries(GetTries() + 1);
    AppendLogText(L"Resending with HTTP Digest.  ");
    return true;
}

ZRN_Status ZRN_MessageOnvif::AnswersThisRequest(const ZRN_MessageOnvif& answer) const {
    // Each request X of a service is answered by XResponse; a Fault fails the parse before.
    auto* asked = dynamic_cast<const ZRN_SoapBodyOnvifKinds*>(m_document.GetEnvelope().GetBody());
    auto* got = dynamic_cast<const ZRN_SoapBodyOnvifKinds*>(answer.m_document.GetEnvelope().GetBody());
    const wchar_t* request = asked ? asked->GetKindName(asked->GetKind()) : nullptr;
    if (!request || !got) return ZRN_STATUS_OK;  // a body of no kind table: nothing to compare
    const wchar_t* response = got->GetKindName(got->GetKind());
    // A GetStatus request accepts GetStatusResponse and refuses GotoPresetResponse. An answer
    // whose kind has no name is a mismatch as well.
    if (response && std::wstring(response) == std::wstring(request) + L"Response") return ZRN_STATUS_OK;
    ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - the camera answered %S to %S; that is not its answer",
            response ? response : L"nothing", request);
    return ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE;
}

// Checks that the answer belongs to the request and, for a saved preset, remembers the token the
// camera gave it.
ZRN_Status ZRN_MessageOnvif::ValidateResponse() {
    auto* answer = dynamic_cast<ZRN_MessageOnvif*>(GetFirstChild());
    // An answer that has already failed is not compared and keeps its own, more telling status.
    if (answer && answer->GetOwnStatus() == ZRN_STATUS_OK) {
        // An answer of another request is none of this one: the request fails by it.
        const ZRN_Status paired = AnswersThisRequest(*answer);
        if (paired != ZRN_STATUS_OK) {
            answer->SetStatus(paired);
            return ZRN_FAIL(paired);
        }
    }
    // The other commands have nothing more to learn from their answer at this point.
    if (GetMessageId() != ZRN_MESSID_PRESET_SAVE) return ZRN_STATUS_OK;
    ZRN_SoapBodyOnvifPTZMsg* body = answer ? answer->GetSoapBodyOnvifPTZMsg() : nullptr;
    auto* response = body ? body->Get<ZRN_OnvifPTZMsgSetPresetResponse>() : nullptr;
    ZRN_CameraCommParams* comm = GetCommParams();
    uint32_t index = 0;
    if (!response || body->GetKind() != ZRN_SoapBodyOnvifPTZMsg::Token::kSetPresetResponse || !comm ||
        GetArgUint(0, index) != ZRN_STATUS_OK)
        return ZRN_STATUS_OK;  // a failed answer fails the request by its own status
    std::wstring token = response->m_PresetToken;
    // The text comes from the camera, so its length is limited before it is kept on the link.
    CapPeerText(token, MAX_TOKEN_LENGTH, L"preset token");
    // A later goto or save of the same index sends this token. An empty one is dropped so that it
    // does not replace a token already known.
    if (!token.empty()) comm->SetOnvifPresetToken(static_cast<int32_t>(index), token);
    return ZRN_STATUS_OK;
}

// A small state machine follows the XML tags byte by byte. For a wsse:Password element holding abc
// it collects the tag name, drops the prefix, recognises Password and turns abc into three stars
// until the next tag opens. The state lives in members because a message can arrive split
// anywhere, even inside a tag name, so the pieces must be passed in order and once each.
void ZRN_MessageOnvif::MaskDumpBytes(const uint8_t* data, uint32_t length, std::vector<uint8_t>& masked) const {
    ZRN_MessageHttp::MaskDumpBytes(data, length, masked);
    if (!data) return;
    // The text of a secret element becomes stars; the state carries over the pieces of a message.
    for (uint32_t i = 0; i < length && i < masked.size(); ++i) {
        // Tags are followed in the original bytes, not in masked, where the base class may already
        // have replaced some.
        const uint8_t b = data[i];
        if (m_maskInTag) {
            if (b == '>') {
                m_maskInTag = false;
                std::string name = m_maskTag;
                const size_t colon = name.find(':');
                if (colon != std::string::npos) name.erase(0, colon + 1);
                // Text follows an opening tag alone: a closing tag, or one whose last character
                // before the bracket was a slash, starts no secret.
                m_maskInSecret = !m_maskClosing && !m_maskSlash && IsSecretElement(name);
            } else if (b == '/' && m_maskTag.empty() && !m_maskNameDone) {
                // A slash ahead of any name character marks a closing tag. Later slashes, as in
                // attribute values, just update m_maskSlash.
                m_maskClosing = true;
            } else {
                m_maskSlash = b == '/';
                // White space ends the name, which keeps attributes out of it; the limit of 64
                // characters bounds the memory a malformed tag can take.
                if (b == ' ' || b == '\t' || b == '\r' || b == '\n') m_maskNameDone = true;
                else if (!m_maskNameDone && m_maskTag.size() < 64) m_maskTag.push_back(static_cast<char>(b));
            }
            continue;
        }
        if (b == '<') {
            // Each opening bracket sets all the tag state anew, which is why Reset can leave out
            // the closing, slash and name-done flags.
            m_maskInTag = true;
            m_maskInSecret = false;
            m_maskNameDone = false;
            m_maskClosing = false;
            m_maskSlash = false;
            m_maskTag.clear();
            continue;
        }
        // One star for each byte, so the dump keeps its length.
        if (m_maskInSecret) masked[i] = '*';
    }
}

// ================================================================================ answer side

ZRN_Status ZRN_MessageOnvif::HttpStatusOutcome() const {
    // Sorts the HTTP code into four outcomes: 204 is OK, 401 and 403 have their own statuses, and
    // the rest, such as 302 or 500, are a camera error. Redirects are not followed here.
    const int32_t code = GetStatusCode();
    if (code >= 200 && code <= 299) return ZRN_STATUS_OK;
    if (code == 401) return ZRN_STATUS_AUTHENTICATION_FAILED;
    if (code == 403) return ZRN_STATUS_ACCESS_DENIED;
    return ZRN_STATUS_COM_CAMERA_RETURNED_ERROR;
}

// Reads an answer in stages: HTTP first, then refusals, then the SOAP body, and last the position
// results. Each stage relies on the one before and returns its own error.
ZRN_Status ZRN_MessageOnvif::ParseRawReadBufferForAResponse() {
    ZRN_Status st = ZRN_MessageHttp::ParseRawReadBufferForAResponse();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // An incomplete answer is reported as OK, so this status alone does not mean that the body has
    // been read.
    if (!IsComplete()) return ZRN_STATUS_OK;

    const ZRN_eMessageId id = GetMessageId();
    if (!IsGenericId(id) && !IsRawServiceId(id)) {
        ClearRawBuffer();
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif::ParseRawReadBufferForAResponse does not recognize ZRN_MESSID_0x%04X  %d",
                id, id);
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    // The outcome is held back rather than returned at once, because SOAP sends its Faults with
    // HTTP error codes and the body then says more than the code.
    const ZRN_Status http = HttpStatusOutcome();
    // Authentication and access refusals say all there is; their bodies are often HTML.
    if (http == ZRN_STATUS_AUTHENTICATION_FAILED) {
        // The Digest challenge is kept on the link: the request's second try and every later
        // request answer it.
        std::wstring challenge;
        // A camera may offer several schemes, each in its own header. The first Digest one is
        // taken and others, such as Basic, are passed over.
        for (const ZRN_MessageHeaderHttp& header : GetHeaders()) {
            if (header.GetId() != ZRN_HTTP_HEADER_WWW_AUTHENTICATE) continue;
            const std::wstring& value = header.GetValue();
            if (value.size() >= 6 && StartsWithWord(value, L"Digest")) {
                challenge = value;
                break;
            }
        }
        // An empty challenge is stored too. It replaces an outdated one, and RetryAfterFailure
        // then sees nothing to answer and gives up.
        if (ZRN_CameraCommParams* comm = GetCommParams()) comm->SetOnvifChallenge(challenge);
    }
    if (http == ZRN_STATUS_AUTHENTICATION_FAILED || http == ZRN_STATUS_ACCESS_DENIED) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - the camera answered HTTP %d", GetStatusCode());
        return ZRN_FAIL(http);
    }
    ZRN_Buffer* body = GetBody();
    // The size stays 0 if it cannot be read, so that case is handled as an empty body.
    uint32_t size = 0;
    if (body) body->GetReadableSize(size);
    if (!body || size == 0) {
        if (http != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - the camera answered HTTP %d", GetStatusCode());
            return ZRN_FAIL(http);
        }
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - the camera's answer has no SOAP body");
        return ZRN_FAIL(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE);
    }
    // The envelope needs a body object to read into. Commands get a new PTZ body, while raw
    // service messages must already have the one that Create made.
    if (IsGenericId(id)) {
        st = CreateSoapBody(ZRN_BODY_PTZ);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    } else if (m_bodyType == ZRN_BODY_NONE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - no body to read the answer into");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    ZRN_XmlReader reader;
    st = reader.Begin(body, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (st == ZRN_STATUS_OK) st = m_document.Read(reader);
    if (st == ZRN_STATUS_OK) st = reader.End();
    if (st != ZRN_STATUS_OK) {
        // A non-2xx answer that is no SOAP Fault is the camera's error, whatever its body holds.
        if (http != ZRN_STATUS_OK && !m_document.GetEnvelope().IsFaultReceived()) {
            ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - the camera answered HTTP %d", GetStatusCode());
            return ZRN_FAIL(http);
        }
        // What is left here is a Fault, under whatever HTTP code, or a 2xx answer that could not
        // be read; both report the status of the reading.
        return ZRN_FAIL(st);
    }
    // Even a well-formed body does not rescue an answer whose HTTP code says failure.
    if (http != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - the camera answered HTTP %d", GetStatusCode());
        return ZRN_FAIL(http);
    }
    st = ApplyPTZStatus();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Turns one GetStatus answer into four results: the asked axis, then pan, tilt and zoom. A tilt
// request thus yields tilt, pan, tilt, zoom. Other messages pass through untouched.
ZRN_Status ZRN_MessageOnvif::ApplyPTZStatus() {
    const ZRN_eMessageId id = GetMessageId();
    if (!IsPositionId(id)) return ZRN_STATUS_OK;
    ZRN_SoapBodyOnvifPTZMsg* body = GetSoapBodyOnvifPTZMsg();
    if (!body) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - a position answer without PTZ body");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    auto* response = body->Get<ZRN_OnvifPTZMsgGetStatusResponse>();
    // The pointers are tested from the outside in, and m_Position is included because
    // ReadOnvifStatusPosition dereferences it without a test.
    if (!response || body->GetKind() != ZRN_SoapBodyOnvifPTZMsg::Token::kGetStatusResponse || !response->m_PTZStatus ||
        !response->m_PTZStatus->m_Position) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - the status answer holds no position");
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    auto* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    if (!camera) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - a position answer without camera");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    const ZRN_OnvifPTZStatus& status = *response->m_PTZStatus;
    // The value also serves as an index into positions, so the axis constants must stay 0, 1 and 2
    // in the order of the loop below.
    const int32_t asked = id == ZRN_MESSID_PAN_GET    ? ZRN_CameraParameters::ZRN_AXIS_PAN
                          : id == ZRN_MESSID_TILT_GET ? ZRN_CameraParameters::ZRN_AXIS_TILT
                                                      : ZRN_CameraParameters::ZRN_AXIS_ZOOM;
    // The asked axis is result 0; the answer is one reading of pan, tilt and zoom, which follow
    // as the camera's carried positions. The asked axis's position is required.
    OnvifStatusPosition positions[3];
    // All three axes are read before any result is added, so a missing asked axis fails the
    // message without leaving results behind.
    for (int32_t axis = 0; axis < 3; ++axis) positions[axis] = ReadOnvifStatusPosition(status, axis, *camera);
    if (positions[asked].missing) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageOnvif - %s", positions[asked].missing);
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    ZRN_Status st = AddOnvifStatusPosition(*this, positions[asked]);
    // An axis that was not asked may be missing: it gets a read-error status on its own result and
    // the message still succeeds.
    for (int32_t axis = 0; axis < 3 && st == ZRN_STATUS_OK; ++axis) st = AddOnvifStatusPosition(*this, positions[axis]);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Treats the raw buffer as bare XML, with no HTTP header in front, and copies it into a RAM buffer
// because the reader works on a buffer object.
ZRN_Status ZRN_MessageOnvif::ParseRawReadBufferForARequest() {
    SetReadIndex(0);
    ZRN_BufferRam buffer;
    uint32_t length = GetByteCount();
    ZRN_Status st = ZRN_STATUS_OK;
    // With no bytes the copy is skipped and the empty buffer goes to the reader, whose status then
    // decides.
    if (length > 0) st = buffer.Write(GetRawBuffer(), length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_XmlReader reader;
    st = reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (st == ZRN_STATUS_OK) st = m_document.Read(reader);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
