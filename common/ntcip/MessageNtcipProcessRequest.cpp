// ZRN_MessageNtcip as a device: the controller answers SNMPv1 Get and Set requests of an NTCIP
// central system from the state of a camera object.
#include <cstdlib>
#include <new>
#include <string>
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "comm/Address.h"
#include "comm/DeviceSideLink.h"
#include "core/Color.h"
#include "core/Crc16XModem.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "ntcip/MessageNtcip.h"
#include "ntcip/MessageNtcipHdlc.h"
#include "ntcip/NtcipCommunity.h"
#include "ntcip/WidenByteString.h"

// Answers SNMP requests out of a camera object's state. Each ProcessRequest ends up in
// HandleRequest, which parses the raw buffer into a flat result list (object id and index, plus a
// value for a Set), checks the community and hands the list to AnswerGet or ApplySet. These two
// walk the list and call AnswerOne or ApplyOne per binding, which append to a separate response
// message that is then added as a child of the request. SNMP failures are kept in m_errorStatus
// and m_errorIndex, from which SendErrorResponse builds the answer; other failures leave the
// manager without one. NotifyParent comes last, when the child is in place.
ZRN_SOURCE_FILE();

namespace {

// Object ids of the NTCIP 1205 table.
enum : uint32_t {
    // The values must stay consecutive within each group. AnswerOne and ApplyOne test whole ranges
    // such as O_TIMEOUT_PAN to O_TIMEOUT_IRIS, whose inner numbers have no name here, and use id -
    // O_POSITION_PAN as the axis number.
    O_GLOBAL_TIME = 1,
    O_SET_ID = 2,
    O_MAX_MODULES = 3,
    O_MODULE_NUMBER = 4,
    O_MODULE_DEVICE_NODE = 5,
    O_MODULE_MAKE = 6,
    O_MODULE_MODEL = 7,
    O_MODULE_VERSION = 8,
    O_MODULE_TYPE = 9,
    O_MAXIMUM_PRESET = 10,
    O_PAN_LEFT = 11,
    O_PAN_RIGHT = 12,
    O_PAN_HOME = 13,
    O_TRUE_NORTH = 14,
    O_TILT_UP = 15,
    O_TILT_DOWN = 16,
    O_ZOOM_LIMIT = 17,
    O_FOCUS_LIMIT = 18,
    O_IRIS_LIMIT = 19,
    O_PAN_STEP = 20,
    O_TILT_STEP = 21,
    O_TIMEOUT_PAN = 22,
    O_TIMEOUT_IRIS = 26,
    O_PRESET_GOTO = 27,
    O_PRESET_STORE = 28,
    O_PRESET_QUERY = 29,
    O_POSITION_PAN = 30,
    O_POSITION_IRIS = 34,
    O_QUERY_PAN = 35,
    O_QUERY_TILT = 36,
    O_QUERY_ZOOM = 37,
    O_QUERY_FOCUS = 38,
    O_QUERY_IRIS = 39,
    O_CAMERA_FEATURE_CONTROL = 40,
    O_CAMERA_FEATURE_STATUS = 41,
    O_CAMERA_EQUIPPED = 42,
    O_LENS_FEATURE_CONTROL = 43,
    O_LENS_FEATURE_STATUS = 44,
    O_LENS_EQUIPPED = 45,
    O_ALARM_STATUS = 46,
    O_ALARM_LATCH_STATUS = 47,
    O_ALARM_LATCH_CLEAR = 48,
    O_TEMPERATURE_THRESHOLD = 49,
    O_TEMPERATURE_VALUE = 50,
    O_PRESSURE_THRESHOLD = 51,
    O_PRESSURE_VALUE = 52,
    O_WASHER_THRESHOLD = 53,
    O_WASHER_VALUE = 54,
    O_ALARM_LABEL_INDEX = 55,
    O_INPUT_STATUS = 57,
    O_INPUT_LATCH_STATUS = 58,
    O_INPUT_LATCH_CLEAR = 59,
    O_INPUT_LABEL_INDEX = 60,
    O_OUTPUT_STATUS = 61,
    O_OUTPUT_CONTROL = 62,
    O_OUTPUT_LABEL_INDEX = 63,
    O_ZONE_MAXIMUM = 64,
    O_ZONE_INDEX = 65,
    O_ZONE_LABEL = 66,
    O_ZONE_TILT_DOWN = 70,
    O_LABEL_MAXIMUM = 71,
    O_LABEL_INDEX = 72,
    O_LABEL_TEXT = 73,
    O_LABEL_FONT_TYPE = 74,
    O_LABEL_HEIGHT = 75,
    O_LABEL_COLOR = 76,
    O_LABEL_START_ROW = 77,
    O_LABEL_START_COLUMN = 78,
    O_LABEL_STATUS = 79,
    O_LABEL_LOCATION = 80,
    O_LABEL_ENABLE_TEXT = 81,
    O_MENU_ACTIVE = 82,
    O_MENU_CONTROL = 83,
};

// AnswerOne and ApplyOne return these bare. The loop that called them turns the status into the
// number for the wire by subtracting ZRN_STATUS_SNMP_ERROR_STATUS_BASE and notes which binding it
// was.
constexpr ZRN_Status kBadValue = ZRN_STATUS_SNMP_ERROR_STATUS_BAD_VALUE;
constexpr ZRN_Status kNoSuchName = ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME;
constexpr ZRN_Status kReadOnly = ZRN_STATUS_SNMP_ERROR_STATUS_READ_ONLY;

// Separates failures that are reported to the manager in an error response from those that end the
// request without one. It relies on the SNMP statuses lying next to each other, from too big to
// generic error.
bool IsSnmpError(ZRN_Status st) {
    return st >= ZRN_STATUS_SNMP_ERROR_STATUS_TOO_BIG && st <= ZRN_STATUS_SNMP_ERROR_STATUS_GENERIC_ERROR;
}

// Null when the message has no camera or holds an object of another type, so callers must test the
// result before using it.
ZRN_Camera* CameraOf(ZRN_Message& message) { return dynamic_cast<ZRN_Camera*>(message.GetCamera()); }

// Label rectangles are read and written against this one square size. Get and Set must both pass
// it, or a row or height read from a label would be in other units than the ones a Set takes.
const ZRN_Size kReference(ZRN_MessageNtcip::LABEL_REFERENCE_SIZE, ZRN_MessageNtcip::LABEL_REFERENCE_SIZE);

// Rows count from 1 on the wire and from 0 in the camera. Index 0 has to fail here because the
// callers use index - 1 as the label number.
bool IsLabelIndex(uint32_t index) { return index >= 1 && index <= 255; }

// Whether a row of the label table may be read for its text or set: an index outside 1 to 255 is
// a bad value, and a camera without a text overlay has neither (noSuchName, which SNMPv1 also
// gives for an object that cannot be set).
ZRN_Status LabelRowStatus(ZRN_Camera& camera, uint32_t index) {
    // The index is judged before the camera's abilities, so row 0 on a camera without a text
    // overlay gives badValue and not noSuchName.
    if (!IsLabelIndex(index)) return kBadValue;
    ZRN_IDeviceProperties* properties = camera.GetDeviceProperties();
    if (!properties || !properties->GetTextOverlays()) return kNoSuchName;
    return ZRN_STATUS_OK;
}

// The model text of a model type.
const char* ModelText(int32_t modelType) {
    switch (modelType) {
        case 6: return "Corvane CV390P-H.264";
        case 9: return "Corvane CV390P-H.264 HD";
        case 10: return "Corvane Video Encoder-H.264";
        case 12: return "Corvane CV390P-H.264 Thermal";
        default: return "Corvane MODEL UNKNOWN";
    }
}

// The octet string of an axis record: mode code (modes 0 to 5 only), speed, position.
std::string AxisBytes(const ZRN_CameraAxisState* axis) {
    // The three fields are atomics that the camera may change meanwhile. Each is loaded once into
    // a local, so the value that passed a range test is also the one used. A null axis yields four
    // zero bytes.
    std::string bytes;
    const int32_t mode = axis ? axis->m_mode.load() : 0;
    const int32_t speed = axis ? axis->m_speed.load() : 0;
    const int32_t target = axis ? axis->m_position.load() : 0;
    // The inverse of ApplyOne, which turns wire code c into mode c + 1: modes 1 to 4 go back as
    // codes 0 to 3. Mode 0 shares code 0 with mode 1, and mode 5 shares code 1 with mode 2.
    static const uint8_t kModeCodes[] = {0x00, 0x00, 0x01, 0x02, 0x03, 0x01};
    if (mode >= 0 && mode <= 5) bytes.push_back(static_cast<char>(kModeCodes[mode]));
    // The ends are handled before MapRange, so it sees speeds from 1 to 65534 only. Zero and
    // negative speeds go as 0, and 65535 or more as 127, which keeps the byte's top bit clear.
    int32_t speedByte = speed <= 0 ? 0 : (speed >= 65535 ? 127 : MapRange(speed, 0, 65535, 0, 127));
    if (speedByte > 127) speedByte = 127;
    bytes.push_back(static_cast<char>(speedByte));
    // Widening to long long first keeps the smallest int32 from overflowing when its sign is
    // dropped. The low 16 bits follow with the high byte first: -300 becomes 300, which is 0x012C,
    // and goes as 01 2C.
    const uint32_t magnitude = static_cast<uint32_t>(std::llabs(static_cast<long long>(target)));
    bytes.push_back(static_cast<char>((magnitude >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(magnitude & 0xFF));
    return bytes;
}

// Reads of a Set value. Integer: INTEGER or Counter. Plain integer: the number of an INTEGER or
// Counter, 0 for NULL, anything else out of every range (-1).
bool ReadIntegerValue(const ZRN_Variant& value, int32_t& number) {
    return value.GetInt32(number) == ZRN_STATUS_OK;
}

// The result is 64 bits wide so that the full unsigned range and the -1 for unsuitable types fit
// side by side. A NULL counts as 0, which passes a test for 0 to 255 but fails the colour's 1 to
// 17.
int64_t PlainInteger(const ZRN_Variant& value) {
    switch (value.GetType()) {
        case ZRN_VARIANT_TYPE_INT32: {
            int32_t v = 0;
            value.GetInt32(v);
            return v;
        }
        case ZRN_VARIANT_TYPE_UINT32: {
            int32_t v = 0;
            value.GetInt32(v);
            // The cast reads the 32 bits as unsigned. A v of -1 becomes 4294967295, too large for
            // the callers' ranges, instead of being mistaken for a negative INTEGER.
            return static_cast<uint32_t>(v);
        }
        case ZRN_VARIANT_TYPE_NULL:
            return 0;
        default:
            return -1;
    }
}

// The length must match exactly. The callers index the bytes through Byte without a further test,
// so the length asked for has to cover the highest index they use.
bool ReadOctets(const ZRN_Variant& value, size_t length, std::string& bytes) {
    return value.GetOctetString(bytes) == ZRN_STATUS_OK && bytes.size() == length;
}

// Going through uint8_t avoids sign extension where char is signed: 0xC8 comes out as 200 and not
// as -56, which matters for the limits that are multiplied by 100.
uint8_t Byte(const std::string& bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

// Texts enter the set identifier as UTF-16LE code units, numbers as four little-endian bytes.
void AddText(ZRN_Crc16XModem& crc, const std::wstring& text, bool& added) {
    // Builds the bytes apart from the checksum, then feeds them in one go. "A" gives 41 00.
    // U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00 and gives 3D D8 00 DE.
    std::string units;
    for (wchar_t c : text) {
        uint32_t code = static_cast<uint32_t>(c);
        // Each wchar_t is taken as a whole code point. Surrogate values and numbers beyond
        // 0x10FFFF are not characters, so the replacement character goes in their place and the
        // encoding below stays within its range.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        // Writing the low byte first by shifts makes the checksum the same on hosts of either byte
        // order.
        auto put = [&units](uint32_t unit) {
            units.push_back(static_cast<char>(unit & 0xFF));
            units.push_back(static_cast<char>((unit >> 8) & 0xFF));
        };
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code);
        }
    }
    // An empty text feeds nothing and leaves added as it was, unlike AddNumber, where a zero still
    // counts as four bytes.
    if (units.empty()) return;
    crc.Update(units.data(), units.size());
    added = true;
}

void AddNumber(ZRN_Crc16XModem& crc, uint32_t number, bool& added) {
    // Shifts instead of a memory copy fix the byte order whatever the host: 0x1234 is fed as 34 12
    // 00 00.
    const uint8_t bytes[4] = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                              static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
    crc.Update(bytes, sizeof bytes);
    added = true;
}

}  // namespace

// ================================================================================== entry

ZRN_Status ZRN_MessageNtcip::ProcessRequest() {
    const ZRN_Status st = HandleRequest();
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    // Reached after a failure as well, so the parent hears of each request that was handled,
    // whether or not a response child was added.
    NotifyParent();
    return st;
}

ZRN_Status ZRN_MessageNtcipHdlc::ProcessRequest() {
    // HandleRequest parses a bare SNMP message from the start of the raw buffer, so the frame has
    // to come off first. This step also supplies the frame's device id, which is tested below.
    ZRN_Status st = Unframe();
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
    } else {
        ZRN_Camera* camera = CameraOf(*this);
        // The mask keeps the 13 bits that a frame address can carry, so the two ids are compared
        // alike: a multidrop id of 8193 (0x2001) answers to 1. Without a camera or its properties
        // the id is 1.
        const int32_t own = camera && camera->GetDeviceProperties()
                                ? static_cast<int32_t>(camera->GetDeviceProperties()->GetMultidropId() & 0x1FFF)
                                : 1;
        const int32_t id = GetFrameDeviceId();
        // A request for another id is no failure: st stays OK, nothing is parsed or added, and
        // only the parent is notified. Other devices may share the serial line, and an answer from
        // this one would collide with theirs.
        if (id != BROADCAST_ID && id != own) {
            ZRN_LOG(ZRN_LOG_MSGPARSED, L"NTCIP - Ignoring non-broadcast message meant for device with ID %d",
                    static_cast<int>(id));
        } else {
            // A broadcast is answered from the own address.
            ZRN_Address from = GetResponseAddress();
            from.SetDeviceId(own);
            // Must be done before HandleRequest, since CreateResponse copies this address into the
            // response and the response's frame takes its device id from there.
            SetResponseAddress(from);
            st = HandleRequest();
            if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
        }
    }
    // The common exit for a bad frame, an ignored one and a handled request.
    NotifyParent();
    return st;
}

bool ZRN_MessageNtcip::IsCommunityAllowed() const {
    std::string readCommunity, writeCommunity;
    // The cast is there because GetCommunities takes a non-const message while this check is
    // const.
    ZRN_DeviceSideLink::GetCommunities(const_cast<ZRN_MessageNtcip&>(*this), readCommunity, writeCommunity);
    const bool isSet = m_pduType == ZRN_PDU_SET_REQUEST;
    // Only a Set is measured against the write community; Get and GetNext use the read community.
    // m_pduType comes from the parse, so this method may be called only after ParseMessage.
    std::string expected = isSet ? writeCommunity : readCommunity;
    if (expected.empty()) expected = ZRN_NtcipCommunity::DEFAULT;
    return ZRN_NtcipCommunity::Matches(expected, m_community);
}

// Runs a request from raw buffer to queued answer. The returned status is that of the request: an
// SNMP error is returned even though an error response was queued for it, so a failing status does
// not mean that nothing will be sent.
ZRN_Status ZRN_MessageNtcip::HandleRequest() {
    // The flag holds for the span of ParseMessage only. The identifiers and the overflow mark are
    // cleared beforehand, because what an earlier parse left in this object would be matched to
    // the wrong bindings.
    m_deviceSideParse = true;
    m_receivedOids.clear();
    m_tooManyBindings = false;
    ZRN_Status st = ParseMessage();
    m_deviceSideParse = false;
    FlushLogText(ZRN_LOG_MSGPARSED);
    // A message that cannot be read as a request ends here without an answer. One that was read
    // but drew an SNMP error goes on, since it is owed an error response if its community is
    // accepted.
    if (st != ZRN_STATUS_OK && !IsSnmpError(st)) return ZRN_FAIL(st);
    // The place of this check matters: after the parse, which supplies the community and the PDU
    // type, and before the first response of any sort is created.
    if (!IsCommunityAllowed()) {
        // No answer: a manager without the community learns nothing, not even that we are here.
        ZRN_LOG(ZRN_LOG_ERROR, L"NTCIP - Request with a community not accepted for it; no answer");
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    // Tested before the parse status, so too many bindings override an SNMP error that the parse
    // found. SendErrorResponse then sends no bindings at all.
    if (m_tooManyBindings || m_receivedOids.size() > MAX_RESPONSE_BINDINGS) {
        st = ZRN_STATUS_SNMP_ERROR_STATUS_TOO_BIG;
        m_errorStatus = st - ZRN_STATUS_SNMP_ERROR_STATUS_BASE;
        m_errorIndex = 0;
    } else if (st == ZRN_STATUS_OK) {
        // Each request exists in a plain and an HDLC variant that are handled alike. The framing
        // matters again only in CreateResponse, which picks the matching response type.
        switch (GetMessageId()) {
            case ZRN_MESSID_NTCIP_GET_REQUEST:
            case ZRN_MESSID_NTCIP_HDLC_GET_REQUEST:
                st = AnswerGet();
                break;
            case ZRN_MESSID_NTCIP_SET_REQUEST:
            case ZRN_MESSID_NTCIP_HDLC_SET_REQUEST:
                st = ApplySet();
                break;
            case ZRN_MESSID_NTCIP_GET_NEXT_REQUEST:
            case ZRN_MESSID_NTCIP_HDLC_GET_NEXT_REQUEST:
                // No table walk here: the first binding has no next object.
                m_errorStatus = ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME - ZRN_STATUS_SNMP_ERROR_STATUS_BASE;
                // The index counts from 0 inside this class; CreateResponse adds 1, so the wire
                // names binding 1.
                m_errorIndex = 0;
                st = ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME;
                break;
            default:
                m_logText << L"<MessageID=" << GetMessageId() << L">";
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        }
        if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    }
    if (IsSnmpError(st)) {
        // Errors from the parse, from AnswerGet and from ApplySet meet here. Both of those release
        // their own half-built response before they return an error, so this one is the only child
        // added for the request.
        const ZRN_Status sent = SendErrorResponse(st);
        if (sent != ZRN_STATUS_OK) return ZRN_FAIL(sent);
        return st;
    }
    return st;
}

// ================================================================================== responses

ZRN_Status ZRN_MessageNtcip::CreateResponse(ZRN_MessageNtcip*& response, bool copyError) {
    // Makes an empty response addressed to the sender of this request. On success the caller holds
    // it and must either pass it to AddChild or Release it. On failure response is null and there
    // is nothing to release.
    response = nullptr;
    const ZRN_eMessageId id = GetMessageId();
    ZRN_Message* created = nullptr;
    ZRN_eMessageId responseId = 0;
    ZRN_Status st = ZRN_STATUS_OK;
    // The ranges decide by id whether the answer is framed, so the response travels in the form
    // the request came in. They rely on the ids of each family lying together, up to its Set
    // request.
    if (id >= ZRN_MESSID_NTCIP_HDLC && id <= ZRN_MESSID_NTCIP_HDLC_SET_REQUEST) {
        responseId = ZRN_MESSID_NTCIP_HDLC_GET_RESPONSE;
        st = ZRN_MessageNtcipHdlc::Create(responseId, created);
    } else if (id >= ZRN_MESSID_NTCIP && id <= ZRN_MESSID_NTCIP_SET_REQUEST) {
        responseId = ZRN_MESSID_NTCIP_GET_RESPONSE;
        st = ZRN_MessageNtcip::Create(responseId, created);
    } else {
        return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    response = static_cast<ZRN_MessageNtcip*>(created);
    st = response->SetRequest(GetCamera(), responseId, 0);
    if (st != ZRN_STATUS_OK) {
        // Release and the reset to null go together, so the caller is not left with a pointer to
        // an object it no longer holds.
        response->Release();
        response = nullptr;
        return ZRN_FAIL(st);
    }
    response->SetResponseAddress(GetResponseAddress());
    response->m_community = m_community;
    // A manager pairs an answer with its request by the request id, so the number and its
    // signedness are carried over, and the response is marked as already having one.
    response->SetSequenceNumber(GetSequenceNumber());
    response->SetSequenceAssigned(true);
    response->m_requestIdUnsigned = m_requestIdUnsigned;
    response->m_version = m_version;
    if (copyError) {
        // The error fields are copied at this moment, so the caller must have set them before the
        // call. An m_errorIndex of 2, the third binding, goes out as 3.
        response->m_errorStatus = m_errorStatus;
        // On the wire the first binding is 1 (RFC 1157); 0 when there is no error.
        response->m_errorIndex = m_errorStatus != 0 ? m_errorIndex + 1 : 0;
    }
    return ZRN_STATUS_OK;
}

// Builds the answer for a refused request: the error fields plus the request's bindings up to and
// including the one at fault. A status already in m_errorStatus wins over the argument, which only
// fills in when none was set.
ZRN_Status ZRN_MessageNtcip::SendErrorResponse(ZRN_Status status) {
    if (m_errorStatus == 0) m_errorStatus = status - ZRN_STATUS_SNMP_ERROR_STATUS_BASE;
    const bool tooBig = m_errorStatus == ZRN_STATUS_SNMP_ERROR_STATUS_TOO_BIG - ZRN_STATUS_SNMP_ERROR_STATUS_BASE;
    ZRN_MessageNtcip* response = nullptr;
    ZRN_Status st = CreateResponse(response, true);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // CreateResponse has turned index 0 into 1 for the wire. A too big error concerns the message
    // as a whole and names no binding, so it is put back to 0.
    if (tooBig) response->m_errorIndex = 0;
    uint32_t results = 0;
    GetResultCount(results);
    const bool isSet = m_pduType == ZRN_PDU_SET_REQUEST;
    // The parse leaves id, index and value per binding of a Set, but only id and index for a Get,
    // so the same position starts at a different place in the list.
    const uint32_t stride = isSet ? 3 : 2;
    // The bound makes sure that the id and the index of a binding are both there. With four
    // results of a Get, positions 0 and 1 pass (1 and 3 are below 4) and position 2 stops the
    // loop.
    for (uint32_t position = 0; !tooBig && position * stride + 1 < results; ++position) {
        uint32_t objectId = 0, index = 0;
        ZRN_Variant value;
        st = GetResultUint(position * stride, objectId);
        if (st == ZRN_STATUS_OK) st = GetResultUint(position * stride + 1, index);
        if (st == ZRN_STATUS_OK && isSet) st = GetResult(position * stride + 2, value);
        if (st != ZRN_STATUS_OK) break;
        // The parse kept no value for a read, so the binding is echoed with NULL, the value a Get
        // carries.
        if (!isSet) value.SetNull();
        if (objectId == 0) {
            // Not in the table: echo the identifier as it came.
            if (position >= m_receivedOids.size()) {
                st = ZRN_STATUS_INVALID_PARAMETER;
                break;
            }
            // For object id 0 the index takes on another meaning: the slot in m_echoOids that
            // holds the identifier to write. It is read before the push, so the first unknown
            // identifier gets slot 0.
            index = static_cast<uint32_t>(response->m_echoOids.size());
            response->m_echoOids.push_back(m_receivedOids[position]);
        }
        st = response->AddBinding(objectId, index, value);
        if (st != ZRN_STATUS_OK) break;
        // Bindings after the one at fault are left out. With m_errorIndex 1, positions 0 and 1 are
        // echoed and the wire index is 2.
        if (static_cast<int32_t>(position) >= m_errorIndex) break;
    }
    if (st != ZRN_STATUS_OK) {
        response->Release();
        return ZRN_FAIL(st);
    }
    // Once AddChild succeeds, the response belongs to the request and must not be released here.
    // Until then each way out has to release it.
    st = AddChild(response);
    if (st != ZRN_STATUS_OK) {
        response->Release();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// ================================================================================== set identifier

uint32_t ZRN_MessageNtcip::ComputeSetId(ZRN_Camera* camera) {
    // Condenses the device's settings into one number, so that a manager can notice a change by
    // comparing two reads. The order and the width of the fields are part of the result: moving or
    // adding one changes the number for a device whose settings did not change. Without properties
    // the answer is 0.
    ZRN_IDeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    if (!properties) return 0;
    ZRN_Crc16XModem crc;
    bool added = false;
    AddText(crc, properties->GetDeviceName(), added);
    AddText(crc, properties->GetUbootCommand(), added);
    AddText(crc, properties->GetUbootArgsConsole(), added);
    AddText(crc, properties->GetUbootArgsNoConsole(), added);
    AddText(crc, properties->GetAddress().GetText(), added);
    AddText(crc, properties->GetNetmask().GetText(), added);
    AddText(crc, properties->GetGateway().GetText(), added);
    AddNumber(crc, properties->GetMultidropId(), added);
    AddNumber(crc, static_cast<uint32_t>(properties->GetPortZov().port), added);
    AddNumber(crc, static_cast<uint32_t>(properties->GetPortNtcip().port), added);
    AddNumber(crc, static_cast<uint32_t>(properties->GetPortPelcoD().port), added);
    AddNumber(crc, static_cast<uint32_t>(properties->GetPortCohu().port), added);
    ZRN_IDeviceProperties::ZRN_stEncoderSummary encoder;
    // The encoder fields enter only when there is an encoder to describe; otherwise the number
    // rests on the fields above.
    if (properties->GetFirstEncoderSummary(encoder)) {
        AddNumber(crc, static_cast<uint32_t>(encoder.resolution), added);
        AddNumber(crc, static_cast<uint32_t>(encoder.frameRateNumerator), added);
        AddNumber(crc, static_cast<uint32_t>(encoder.frameRateDenominator), added);
        AddNumber(crc, static_cast<uint32_t>(encoder.bitRate), added);
        AddNumber(crc, static_cast<uint32_t>(encoder.bitRateMode), added);
        AddNumber(crc, static_cast<uint32_t>(encoder.idrInterval), added);
    }
    return added ? crc.GetValue() : 0;
}

// ================================================================================== Get

ZRN_Status ZRN_MessageNtcip::AnswerGet() {
    // Answers a Get as a whole: either each binding finds its value and one response is added, or
    // the partly filled response is dropped and the status goes back to HandleRequest.
    ZRN_Camera* camera = CameraOf(*this);
    if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    uint32_t results = 0;
    GetResultCount(results);
    ZRN_MessageNtcip* response = nullptr;
    ZRN_Status st = CreateResponse(response, true);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Results come in pairs, hence the step of 2. The test on i + 1 keeps a lone last entry from
    // being read as an id without its index.
    for (uint32_t i = 0; i + 1 < results; i += 2) {
        uint32_t objectId = 0, index = 0;
        st = GetResultUint(i, objectId);
        if (st == ZRN_STATUS_OK) st = GetResultUint(i + 1, index);
        if (st == ZRN_STATUS_OK) st = AnswerOne(*response, *camera, objectId, index);
        if (st != ZRN_STATUS_OK) {
            // Only an SNMP error is noted for the manager. The position in the pair list is halved
            // to get the binding: i = 4 is the third one, index 2.
            if (IsSnmpError(st)) {
                m_errorStatus = st - ZRN_STATUS_SNMP_ERROR_STATUS_BASE;
                m_errorIndex = static_cast<int32_t>(i / 2);
            }
            response->Release();
            return ZRN_FAIL(st);
        }
    }
    st = AddChild(response);
    if (st != ZRN_STATUS_OK) {
        response->Release();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Appends the value of one object to r, or returns a status and appends nothing. Objects in the
// module and label tables have their row checked. Most others take the index as it came and echo
// it with the value, which is read from the camera at the time of the call.
ZRN_Status ZRN_MessageNtcip::AnswerOne(ZRN_MessageNtcip& r, ZRN_Camera& camera, uint32_t id, uint32_t index) {
    const bool moduleRow = index >= 1 && index <= 2;
    const bool labelRow = IsLabelIndex(index);
    // Meaningful only for rows 1 to 255. The label cases test the row before they pass this number
    // to the camera.
    const int32_t label = static_cast<int32_t>(index) - 1;
    int32_t a = 0, b = 0;
    switch (id) {
        case O_GLOBAL_TIME: {
            uint8_t bytes[4] = {0, 0, 0, 0};
            ZRN_Timestamp::GetUtcSeconds(bytes);
            // GetUtcSeconds delivers the low byte first, and the shifts put the number together
            // independently of the host: 10 0E 00 00 gives 0x0E10, or 3600.
            const uint32_t seconds = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                     (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
            return r.AddBindingUint(id, index, seconds);
        }
        case O_SET_ID: return r.AddBindingUint(id, index, ComputeSetId(&camera));
        // Has to agree with moduleRow above, which admits rows 1 and 2.
        case O_MAX_MODULES: return r.AddBindingUint(id, index, 2);
        case O_MODULE_NUMBER:
            if (!moduleRow) return kBadValue;
            return r.AddBindingUint(id, index, index);
        case O_MODULE_DEVICE_NODE:
            if (!moduleRow) return kBadValue;
            return r.AddBindingText(id, index, "1.3.6.1.4.1.1206.4.2.7");
        case O_MODULE_MAKE:
            if (!moduleRow) return kBadValue;
            return r.AddBindingText(id, index, MAKER_NAME);
        case O_MODULE_MODEL:
            if (!moduleRow) return kBadValue;
            return r.AddBindingText(id, index, ModelText(camera.GetModelType()));
        case O_MODULE_VERSION: {
            if (!moduleRow) return kBadValue;
            std::wstring text;
            ZRN_Version().Format(text, ZRN_Version::ZRN_FORM_DATED);
            std::string bytes;
            WideToAscii(text.c_str(), bytes, 2);
            return r.AddBindingBytes(id, index, bytes);
        }
        case O_MODULE_TYPE:
            if (!moduleRow) return kBadValue;
            return r.AddBindingUint(id, index, index == 1 ? 2 : 3);
        case O_MAXIMUM_PRESET: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetPresetCount()));
        case O_PAN_LEFT: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetPanMin()));
        case O_PAN_RIGHT: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetPanMax()));
        case O_PAN_HOME: return r.AddBindingUint(id, index, 65535);
        case O_TRUE_NORTH: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetNorthOffsetPosition()));
        case O_TILT_UP: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetTiltMin()));
        case O_TILT_DOWN: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetTiltMax()));
        case O_ZOOM_LIMIT: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetMaxZoomSliderPosition()));
        case O_FOCUS_LIMIT: return r.AddBindingUint(id, index, 0);
        case O_IRIS_LIMIT: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetIrisPositionMax()));
        case O_PAN_STEP:
        case O_TILT_STEP: return r.AddBindingUint(id, index, 65535);
        // Presets count from 0 in the camera and from 1 on the wire, so camera preset 4 is
        // answered as 5. ApplyOne subtracts the 1 again.
        case O_PRESET_GOTO: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetLastGotoPreset() + 1));
        case O_PRESET_STORE: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetLastSavedPreset() + 1));
        case O_PRESET_QUERY: {
            int32_t preset = -1;
            const bool at = camera.GetCurrentPreset(preset) == ZRN_STATUS_OK;
            // Because wire numbers start at 1, 0 is free to say that the camera is not at a preset
            // or that the question failed.
            return r.AddBindingUint(id, index, at ? static_cast<uint32_t>(preset + 1) : 0);
        }
        case O_QUERY_PAN: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetPan()));
        case O_QUERY_TILT: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetTilt()));
        case O_QUERY_ZOOM: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetZoomSliderPosition()));
        case O_QUERY_FOCUS: return r.AddBindingUint(id, index, 0);
        case O_QUERY_IRIS: {
            int32_t position = 0;
            camera.GetIrisPosition(position);
            return r.AddBindingUint(id, index, static_cast<uint32_t>(position));
        }
        case O_CAMERA_FEATURE_CONTROL:
        case O_CAMERA_FEATURE_STATUS: {
            int32_t power = 0;
            // A failed read counts as off, so the bit is set only on a definite 1.
            const bool on = camera.GetCameraPower(power) == ZRN_STATUS_OK && power == 1;
            if (id == O_CAMERA_FEATURE_STATUS) return r.AddBindingByte(id, index, on ? 0x80 : 0x00);
            // The control object has the layout a Set uses: the first byte selects the feature,
            // the second gives its state. The status object above carries the state byte alone.
            return r.AddBindingTwoBytes(id, index, 0x80, on ? 0x80 : 0x00);
        }
        case O_CAMERA_EQUIPPED:
            return r.AddBindingByte(id, index, camera.IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_CAMERA_POWER) ? 0x80 : 0);
        case O_LENS_FEATURE_CONTROL: {
            // Each feature has its own bit, so iris and focus together give 0xC0. The control
            // object is built from the camera's write values and the status object below from its
            // enabled states, so the two answers can differ.
            const uint32_t bits = (camera.GetAutoIrisWriteValue() == 1 ? 0x80u : 0u) |
                                  (camera.GetAutoFocusWriteValue() == 1 ? 0x40u : 0u);
            return r.AddBindingTwoBytes(id, index, bits, 0);
        }
        case O_LENS_FEATURE_STATUS: {
            const uint32_t bits = (camera.GetAutoIrisEnabled() == 1 ? 0x80u : 0u) |
                                  (camera.GetAutoFocusEnabled() == 1 ? 0x40u : 0u);
            return r.AddBindingByte(id, index, bits);
        }
        case O_LENS_EQUIPPED: {
            const uint32_t bits = (camera.IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_AUTO_IRIS) ? 0x80u : 0u) |
                                  (camera.IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_AUTO_FOCUS) ? 0x40u : 0u);
            return r.AddBindingByte(id, index, bits);
        }
        // These objects have no camera state behind them: they answer a zero byte whatever the
        // camera is doing.
        case O_ALARM_STATUS:
        case O_ALARM_LATCH_STATUS:
        case O_ALARM_LATCH_CLEAR:
        case O_INPUT_STATUS:
        case O_INPUT_LATCH_STATUS:
        case O_INPUT_LATCH_CLEAR:
        case O_OUTPUT_STATUS: return r.AddBindingByte(id, index, 0);
        case O_TEMPERATURE_THRESHOLD:
            // The object carries the high threshold first.
            camera.GetTemperatureLimits(a, b);
            // The camera's limits are 100 times the wire's numbers, and the division drops the
            // remainder. A low limit of 500 and a high one of 4550 go as 2D 05, that is 45 and 5.
            return r.AddBindingTwoBytes(id, index, static_cast<uint32_t>(b / 100), static_cast<uint32_t>(a / 100));
        case O_TEMPERATURE_VALUE:
            camera.GetTemperature(a);
            return r.AddBindingByte(id, index, static_cast<uint32_t>(a / 100));
        case O_PRESSURE_THRESHOLD:
            camera.GetPressureLimits(a, b);
            return r.AddBindingTwoBytes(id, index, static_cast<uint32_t>(b / 100), static_cast<uint32_t>(a / 100));
        case O_PRESSURE_VALUE:
            camera.GetPressure(a);
            return r.AddBindingByte(id, index, static_cast<uint32_t>(a / 100));
        case O_WASHER_THRESHOLD:
            camera.GetAgentLimits(a, b);
            // High limit first as above, but without the factor of 100, here as well as in
            // ApplyOne.
            return r.AddBindingTwoBytes(id, index, static_cast<uint32_t>(b), static_cast<uint32_t>(a));
        case O_WASHER_VALUE:
            camera.GetAgentValue0(a);
            return r.AddBindingByte(id, index, static_cast<uint32_t>(a));
        case O_ALARM_LABEL_INDEX: {
            int32_t v[7] = {};
            camera.GetAgentValue1(v[0]);
            camera.GetAgentValue2(v[1]);
            camera.GetAgentValue3(v[2]);
            camera.GetAgentValue4(v[3]);
            camera.GetAgentValue5(v[4]);
            camera.GetAgentValue6(v[5]);
            camera.GetAgentValue7(v[6]);
            std::string bytes;
            // One byte per value, in the order in which ApplyOne hands them back to the setters.
            // Only the low 8 bits go out, so 300 is answered as 44.
            for (int32_t x : v) bytes.push_back(static_cast<char>(x & 0xFF));
            return r.AddBindingBytes(id, index, bytes);
        }
        case O_INPUT_LABEL_INDEX:
        case O_OUTPUT_LABEL_INDEX: return r.AddBindingBytes(id, index, std::string(8, '\0'));
        case O_OUTPUT_CONTROL: return r.AddBindingTwoBytes(id, index, 0, 0);
        // With no zones on offer, the reads of zone rows further down are refused with badValue,
        // which agrees with this 0.
        case O_ZONE_MAXIMUM: return r.AddBindingUint(id, index, 0);
        case O_LABEL_MAXIMUM: return r.AddBindingUint(id, index, static_cast<uint32_t>(camera.GetMaxTextOverlayCount()));
        case O_LABEL_INDEX:
            if (!labelRow) return kBadValue;
            return r.AddBindingUint(id, index, index);
        case O_LABEL_TEXT: {
            // Without a text overlay there is no text to read: noSuchName.
            const ZRN_Status row = LabelRowStatus(camera, index);
            if (row != ZRN_STATUS_OK) return row;
            std::wstring text;
            const ZRN_Status st = camera.GetTextOverlayText(label, text);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            std::string bytes;
            for (wchar_t c : text) {
                // The text ends at the first NUL even if the string is longer. A character up to
                // 255 goes as one byte, so U+00E9 is E9; a higher one such as U+20AC becomes a
                // question mark, which keeps one byte per character.
                if (c == 0) break;
                bytes.push_back(static_cast<uint32_t>(c) > 255 ? '?' : static_cast<char>(c));
            }
            return r.AddBindingBytes(id, index, bytes);
        }
        case O_LABEL_FONT_TYPE:
            if (!labelRow) return kBadValue;
            return r.AddBindingUint(id, index, 1);
        case O_LABEL_HEIGHT:
        case O_LABEL_START_ROW:
        case O_LABEL_START_COLUMN: {
            if (!labelRow) return kBadValue;
            ZRN_Rect rect;
            // The camera is asked for the whole rectangle in the reference size, and each of the
            // three objects takes one measure from it, the height being the distance from top to
            // bottom.
            camera.GetTextOverlayRect(label, kReference, rect);
            const int32_t v = id == O_LABEL_HEIGHT ? rect.m_bottom - rect.m_top
                                                    : (id == O_LABEL_START_ROW ? rect.m_top : rect.m_left);
            return r.AddBindingUint(id, index, static_cast<uint32_t>(v));
        }
        case O_LABEL_COLOR: {
            if (!labelRow) return kBadValue;
            ZRN_Color color;
            int32_t named = 0;
            if (camera.GetTextOverlayColor(label, color) == ZRN_STATUS_OK) named = color.GetNamedIndex();
            // named stays 0 when the colour cannot be read. That, like an index outside the 1 to
            // 17 a Set accepts, is answered with 7.
            return r.AddBindingUint(id, index, named >= 1 && named <= 17 ? static_cast<uint32_t>(named) : 7);
        }
        case O_LABEL_STATUS: {
            if (!labelRow) return kBadValue;
            int32_t has = 0, shown = 0;
            camera.HasTextOverlayText(label, has);
            camera.IsTextOverlayShown(label, shown);
            // 0x80 says that the label has a text, 0x40 that it is shown, so a visible label with
            // text gives 0xC0. A Set of this object looks at 0x40 alone.
            return r.AddBindingByte(id, index, (has ? 0x80u : 0u) | (shown ? 0x40u : 0u));
        }
        case O_LABEL_LOCATION:
            if (index != 0) return kBadValue;
            return r.AddBindingUint(id, index, 0);
        case O_LABEL_ENABLE_TEXT: return r.AddBindingByte(id, index, 0);
        case O_MENU_ACTIVE: {
            // Starting from -1 means that anything but a definite 1 is answered as hidden.
            int32_t shown = -1;
            camera.GetOnScreenMenu(shown);
            return r.AddBindingUint(id, index, shown == 1 ? 255 : 0);
        }
        case O_MENU_CONTROL: {
            int32_t command = -1;
            camera.GetOnScreenMenuCommand(command);
            // Turns a camera command back into a wire number, against the switch in ApplyOne.
            // Since 1 and 4 both become command 3, and 2 and 3 both become command 2, a Set of 1
            // reads back as 4 and a Set of 2 as 3. A command outside 0 to 4 is answered with 0.
            static const uint32_t kAnswers[] = {6, 5, 3, 4, 9};
            return r.AddBindingUint(id, index, command >= 0 && command <= 4 ? kAnswers[command] : 0);
        }
        default:
            break;
    }
    if (id >= O_POSITION_PAN && id <= O_POSITION_IRIS) {
        ZRN_CameraAxisState* axes = camera.GetAxisStates();
        // The axis records lie in the order of the object ids, so id 33 reads record 3. The array
        // must hold five of them. Without it, the answer is the four zero bytes of a null axis.
        return r.AddBindingBytes(id, index, AxisBytes(axes ? &axes[id - O_POSITION_PAN] : nullptr));
    }
    // Timeouts read as 0, which is also what a Set of one is answered with, whatever value it
    // carried.
    if (id >= O_TIMEOUT_PAN && id <= O_TIMEOUT_IRIS) return r.AddBindingUint(id, index, 0);
    if (id >= O_ZONE_INDEX && id <= O_ZONE_TILT_DOWN) return kBadValue;
    ZRN_LOG(ZRN_LOG_ERROR, L"Unknown NTCIP GetID %d (%X)", static_cast<int>(id), static_cast<unsigned>(id));
    // Ids 0, 56 and those above 83 come this far. The status is not an SNMP error, so the whole
    // Get ends without a response.
    return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
}

// ================================================================================== Set

ZRN_Status ZRN_MessageNtcip::ApplySet() {
    // Carries out a Set in two rounds over the same list, then starts the collected movements, and
    // adds the response only when that has worked too.
    ZRN_Camera* camera = CameraOf(*this);
    if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    uint32_t results = 0;
    GetResultCount(results);
    // Each binding needs its id, index and value, so a list that does not divide by 3 is refused
    // before a response is created.
    if (results % 3 != 0) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    ZRN_MessageNtcip* response = nullptr;
    // Error fields are not copied here: a response that gets as far as being added reports
    // success.
    ZRN_Status st = CreateResponse(response, false);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A Set acts as one (RFC 1157): every binding is checked first, and the camera changes only
    // when all of them pass.
    std::vector<ZRN_Camera::ZRN_stMotionCommand> motion;
    // The same response serves both rounds, but ApplyOne adds to it only when apply is true, so no
    // binding is written twice. A new case there must finish its checks before its apply test, or
    // a bad value would show up only after earlier bindings have acted.
    for (const bool apply : {false, true}) {
        for (uint32_t i = 0; i < results; i += 3) {
            uint32_t objectId = 0, index = 0;
            ZRN_Variant value;
            st = GetResultUint(i, objectId);
            if (st == ZRN_STATUS_OK) st = GetResultUint(i + 1, index);
            if (st == ZRN_STATUS_OK) st = GetResult(i + 2, value);
            if (st == ZRN_STATUS_OK) st = ApplyOne(*response, *camera, objectId, index, value, motion, apply);
            if (st != ZRN_STATUS_OK) {
                if (IsSnmpError(st)) {
                    m_errorStatus = st - ZRN_STATUS_SNMP_ERROR_STATUS_BASE;
                    // Three results per binding: i = 3 is the second one, index 1.
                    m_errorIndex = static_cast<int32_t>(i / 3);
                }
                response->Release();
                return ZRN_FAIL(st);
            }
        }
    }
    // Movements are only collected during the loop. One call with the whole list lets a Set for
    // pan and tilt start both axes together, and a binding that fails in the second round leaves
    // the camera without a movement command.
    if (!motion.empty()) {
        st = camera->MoveAxesList(motion);
        if (st != ZRN_STATUS_OK) {
            response->Release();
            return ZRN_FAIL(st);
        }
    }
    // Done only after the bindings and the movement have succeeded, so a Set that is answered with
    // an error keeps its callback on the request.
    response->TakeCallback(*this);
    st = AddChild(response);
    if (st != ZRN_STATUS_OK) {
        response->Release();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Handles one binding in one of two ways. With apply false it tests the row and the value and
// returns OK without touching camera, response or motion list. With apply true it repeats the
// tests, acts, and appends the binding that the manager gets back.
ZRN_Status ZRN_MessageNtcip::ApplyOne(ZRN_MessageNtcip& r, ZRN_Camera& camera, uint32_t id, uint32_t index,
                                      const ZRN_Variant& value,
                                      std::vector<ZRN_Camera::ZRN_stMotionCommand>& motion, bool apply) {
    const ZRN_Status labelRow = LabelRowStatus(camera, index);  // for the cases of the label table
    const int32_t label = static_cast<int32_t>(index) - 1;
    int32_t number = 0;
    // Worked out for each object but meant for the cases that take a plain number. A value of
    // another type gives -1 and so fails plainByte, while a NULL passes as 0.
    const int64_t plain = PlainInteger(value);
    const bool plainByte = plain >= 0 && plain <= 255;
    std::string bytes;
    // Each case checks its binding first; unless it is to act, a binding that passes ends there.
    switch (id) {
        case O_GLOBAL_TIME: {
            if (!ReadIntegerValue(value, number)) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            ZRN_Timestamp time;
            const ZRN_Status st = time.SetUtcSeconds(number);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            return r.AddBinding(id, index, value);
        }
        case O_TRUE_NORTH:
            // The read has to come first in the condition: number holds the value only after
            // ReadIntegerValue has succeeded.
            if (!ReadIntegerValue(value, number) || !((number >= 0 && number <= 35999) || number == 65535))
                return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            camera.SetNorthOffsetPosition(number);
            return r.AddBinding(id, index, value);
        case O_PRESET_GOTO:
        case O_PRESET_STORE:
            // The bound of 1 keeps the subtraction below from giving the camera a negative preset.
            // Wire numbers 1 to 255 become 0 to 254.
            if (!ReadIntegerValue(value, number) || number < 1 || number > 255) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            if (id == O_PRESET_GOTO) camera.GotoPreset(number - 1);
            else camera.SavePreset(number - 1);
            return r.AddBinding(id, index, value);
        case O_CAMERA_FEATURE_CONTROL:
            if (!ReadOctets(value, 2, bytes)) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            // The first byte says whether the power is addressed at all, the second says which
            // way: 80 80 switches on (1), 80 00 switches off (2), and 00 80 changes nothing. In
            // each case, and also without power control, the binding is echoed.
            if (camera.IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_CAMERA_POWER) && (Byte(bytes, 0) & 0x80))
                camera.SetCameraPower((Byte(bytes, 1) & 0x80) ? 1 : 2);
            return r.AddBinding(id, index, value);
        case O_LENS_FEATURE_CONTROL:
            if (!ReadOctets(value, 2, bytes)) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            if (Byte(bytes, 0) & 0x80) camera.SetAutoIrisEnabled((Byte(bytes, 1) & 0x80) != 0);
            if (Byte(bytes, 0) & 0x40) camera.SetAutoFocusEnabled((Byte(bytes, 1) & 0x80) != 0);
            return r.AddBinding(id, index, value);
        case O_CAMERA_EQUIPPED:
        case O_LENS_EQUIPPED:
        case O_ALARM_LATCH_CLEAR:
        case O_INPUT_LATCH_CLEAR:
            // The length is checked and the value echoed, but there is nothing in the camera to
            // change for these four objects.
            if (!ReadOctets(value, 1, bytes)) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            return r.AddBinding(id, index, value);
        case O_TEMPERATURE_THRESHOLD:
            // The object carries the high threshold first; the camera takes (low, high).
            if (!ReadOctets(value, 2, bytes)) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            // Reverses the order and the scale of AnswerOne: the wire bytes 2D 05 set a low limit
            // of 500 and a high one of 4500.
            camera.SetTemperatureLimits(Byte(bytes, 1) * 100, Byte(bytes, 0) * 100);
            return r.AddBinding(id, index, value);
        case O_PRESSURE_THRESHOLD: {
            if (!ReadOctets(value, 2, bytes)) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            const ZRN_Status st = camera.SetPressureLimits(Byte(bytes, 1) * 100, Byte(bytes, 0) * 100);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            return r.AddBinding(id, index, value);
        }
        case O_WASHER_THRESHOLD:
            if (!ReadOctets(value, 2, bytes)) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            // The order is reversed as for the other limits, but the bytes are passed on unscaled.
            camera.SetAgentLimits(Byte(bytes, 1), Byte(bytes, 0));
            return r.AddBinding(id, index, value);
        case O_ALARM_LABEL_INDEX:
            if (!ReadOctets(value, 7, bytes)) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            camera.SetAgentValue1(Byte(bytes, 0));
            camera.SetAgentValue2(Byte(bytes, 1));
            camera.SetAgentValue3(Byte(bytes, 2));
            camera.SetAgentValue4(Byte(bytes, 3));
            camera.SetAgentValue5(Byte(bytes, 4));
            camera.SetAgentValue6(Byte(bytes, 5));
            camera.SetAgentValue7(Byte(bytes, 6));
            return r.AddBinding(id, index, value);
        case O_INPUT_LABEL_INDEX:
            if (!ReadOctets(value, 8, bytes)) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            return r.AddBinding(id, index, value);
        case O_OUTPUT_CONTROL:
            if (!ReadOctets(value, 2, bytes)) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            return r.AddBinding(id, index, value);
        case O_ZONE_MAXIMUM:
        case O_LABEL_MAXIMUM:
            // Accepted and echoed without effect: a later Get still answers 0 zones and the
            // camera's own count of labels.
            if (!ReadIntegerValue(value, number) || number < 0 || number > 255) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            return r.AddBinding(id, index, value);
        case O_LABEL_TEXT: {
            if (labelRow != ZRN_STATUS_OK) return labelRow;
            if (!apply) return ZRN_STATUS_OK;
            std::wstring text;
            WidenByteString(value.GetBytes(), text);
            const ZRN_Status st = camera.SetTextOverlayText(label, text, true);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            return r.AddBinding(id, index, value);
        }
        case O_LABEL_FONT_TYPE:
            if (labelRow != ZRN_STATUS_OK) return labelRow;
            if (!plainByte) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            // The one font on offer is type 1. The answer therefore names 1 and not the number
            // that was sent, in line with what a Get returns.
            return r.AddBindingInt(id, index, 1);
        case O_LABEL_HEIGHT:
        case O_LABEL_START_ROW:
        case O_LABEL_START_COLUMN: {
            if (labelRow != ZRN_STATUS_OK) return labelRow;
            if (!plainByte) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            const int32_t v = static_cast<int32_t>(plain);
            ZRN_Rect rect;
            // Only one measure is being set, so the present rectangle is fetched first and its
            // other edges serve as the starting point.
            camera.GetTextOverlayRect(label, kReference, rect);
            if (id == O_LABEL_HEIGHT) {
                // A new height moves the bottom edge and leaves the label's start row where it is.
                rect.m_bottom = rect.m_top + v;
            } else if (id == O_LABEL_START_ROW) {
                // Moving the label keeps its height, so the bottom shifts by the same distance,
                // and this must happen while m_top still holds the old row. With top 10, bottom 30
                // and a new row of 50, the bottom becomes 70 and then the top 50.
                rect.m_bottom += v - rect.m_top;
                rect.m_top = v;
            } else {
                rect.m_right += v - rect.m_left;
                rect.m_left = v;
            }
            const ZRN_Status st = camera.SetTextOverlayRect(label, kReference, rect, true);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            const int32_t answer = id == O_LABEL_HEIGHT ? rect.m_bottom - rect.m_top
                                                         : (id == O_LABEL_START_ROW ? rect.m_top : rect.m_left);
            return r.AddBindingUint(id, index, static_cast<uint32_t>(answer));
        }
        case O_LABEL_COLOR: {
            if (labelRow != ZRN_STATUS_OK) return labelRow;
            // The range keeps the cast to a named colour within the numbers a Get can answer. A
            // NULL reads as 0 and is refused.
            if (plain < 1 || plain > 17) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            const ZRN_Status st =
                camera.SetTextOverlayColor(label, ZRN_Color(static_cast<ZRN_Color::ZRN_eNamedColor>(plain)), true);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            return r.AddBinding(id, index, value);
        }
        case O_LABEL_STATUS: {
            if (labelRow != ZRN_STATUS_OK) return labelRow;
            if (!ReadOctets(value, 1, bytes)) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            // Only the shown bit is acted on. The 0x80 bit reports whether there is a text, which
            // is changed through O_LABEL_TEXT.
            const ZRN_Status st = camera.SetTextOverlayShown(label, (Byte(bytes, 0) & 0x40) != 0, true);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            return r.AddBinding(id, index, value);
        }
        case O_LABEL_LOCATION:
            if (index != 0 || !plainByte) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            return r.AddBinding(id, index, value);
        case O_LABEL_ENABLE_TEXT:
            if (index != 0 || !ReadOctets(value, 1, bytes)) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            return r.AddBinding(id, index, value);
        case O_MENU_ACTIVE:
            if (!plainByte) return kBadValue;
            if (!apply) return ZRN_STATUS_OK;
            // Any number from 1 to 255 shows the menu, so the 255 that a Get answers for a visible
            // menu can be written back.
            camera.SetOnScreenMenu(plain != 0 ? 1 : 0);
            return r.AddBinding(id, index, value);
        case O_MENU_CONTROL: {
            if (!plainByte) return kBadValue;
            int32_t command = -1;
            // Runs in both rounds, so an unsupported number is refused before anything in the Set
            // takes effect. Numbers 7 and 8 leave command at -1: they are valid and are echoed,
            // but send nothing.
            switch (plain) {
                case 1: command = 3; break;
                case 2: case 3: command = 2; break;
                case 4: command = 3; break;
                case 5: command = 1; break;
                case 6: command = 0; break;
                case 7: case 8: break;
                case 9: command = 4; break;
                default:
                    ZRN_LOG(ZRN_LOG_ERROR, L"NTCIP - Unsupported menu command %d", static_cast<int>(plain));
                    return kBadValue;
            }
            if (!apply) return ZRN_STATUS_OK;
            // Placed after the apply test so that the note is logged once per request and not in
            // both rounds.
            if (plain == 7) ZRN_LOG(ZRN_LOG_INFO, L"NTICP - Menu increment not supported");
            if (plain == 8) ZRN_LOG(ZRN_LOG_INFO, L"NTICP - Menu decrement not supported");
            if (command >= 0) camera.SendOnScreenMenuCommand(command);
            return r.AddBinding(id, index, value);
        }
        default:
            break;
    }
    if (id >= O_TIMEOUT_PAN && id <= O_TIMEOUT_IRIS) {
        if (!ReadIntegerValue(value, number) || number < 0 || number > 65535) return kBadValue;
        if (!apply) return ZRN_STATUS_OK;
        // The value is checked but not kept, and the answer is 0 instead of an echo, the same as a
        // Get gives.
        return r.AddBindingUint(id, index, 0);
    }
    if (id >= O_POSITION_PAN && id <= O_POSITION_IRIS) {
        if (!ReadOctets(value, 4, bytes)) return kBadValue;
        const uint8_t code = Byte(bytes, 0);
        // Codes 0 to 3 become modes 1 to 4, the reverse of the table in AxisBytes.
        if (code > 3) return kBadValue;
        const int32_t mode = code + 1;
        const int32_t speed = static_cast<int8_t>(Byte(bytes, 1));
        // The speed is a signed byte on a scale of 127, so -128 lies one step outside it. Refusing
        // it keeps the scaled speed within the range up to 65535 in both directions.
        if (speed == -128) return kBadValue;
        if (!apply) return ZRN_STATUS_OK;
        int32_t position = (Byte(bytes, 2) << 8) | Byte(bytes, 3);
        // The two position bytes hold a magnitude without a sign, so in mode 2 the sign of the
        // speed gives the direction. The bytes 01 81 00 64 mean mode 2, speed -127 and position
        // 100, which becomes -100.
        if (mode == 2 && speed < 0) position = -position;
        // The movement is only queued here; ApplySet sends the list after the last binding. The
        // axis number is the distance from O_POSITION_PAN, the same count that AnswerOne uses for
        // the axis records.
        motion.push_back({static_cast<int32_t>(id - O_POSITION_PAN), mode, ScaleSpeed(speed, 127, 65535), position});
        return r.AddBinding(id, index, value);
    }
    if (id >= O_ZONE_LABEL && id <= O_ZONE_TILT_DOWN) return kBadValue;
    // The position queries only answer: a Set of one is refused as of an object that cannot be
    // written.
    if (id >= O_QUERY_PAN && id <= O_QUERY_IRIS) {
        ZRN_LOG(ZRN_LOG_ERROR, L"NTCIP - Position query %d cannot be set", static_cast<int>(id));
        return kReadOnly;
    }
    // The parse answers a Set of a read-only object before this handling sees it.
    if (id == O_SET_ID || (id >= O_MAX_MODULES && id <= O_MODULE_TYPE) || (id >= O_MAXIMUM_PRESET && id <= O_TILT_STEP) ||
        id == O_PRESET_QUERY || (id >= O_CAMERA_FEATURE_STATUS && id <= O_OUTPUT_LABEL_INDEX) || id == O_ZONE_INDEX ||
        id == O_LABEL_INDEX)
        return ZRN_FAIL(kReadOnly);
    // Only id 0 and ids above 83 are left at this point. The status is not an SNMP error, so the
    // whole Set goes unanswered, and since the check round already ends here, none of its bindings
    // has been carried out.
    ZRN_LOG(ZRN_LOG_ERROR, L"Unknown NTCIP SetID %d (%X)", static_cast<int>(id), static_cast<unsigned>(id));
    return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
}
