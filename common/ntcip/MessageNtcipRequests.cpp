// ZRN_MessageNtcip: camera operations as SNMP requests, replies as the camera model's results,
// and the binding list in a message's arguments.
#include <cstring>
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "core/LogSite.h"
#include "ntcip/MessageNtcip.h"
#include "ntcip/NtcipCommunity.h"

// Turns a camera operation into an SNMP request and the reply back into values in the camera
// model's own units. GenerateRawSendBuffer has MapOperation replace the message's arguments with a
// binding list, then builds the message from that list. When the reply has arrived as the first
// child, ValidateResponse calls ConvertResults on it, which strips the bindings down with
// SelectResults and rescales by the request's message id. Requests and replies are thus tied by
// that id, so a scale or offset changed in one direction must be changed in the other. Lists to
// read hold pairs of object and index; lists to write hold triples that end in a value.
ZRN_SOURCE_FILE();

namespace {

// Objects of the table that the requests name.
enum : uint32_t {
    OBJ_GLOBAL_MAX_MODULES = 3,
    OBJ_MODULE_NUMBER = 4,
    OBJ_MODULE_MODEL = 7,
    OBJ_MODULE_VERSION = 8,
    OBJ_MODULE_TYPE = 9,
    OBJ_RANGE_PAN_LEFT_LIMIT = 11,
    OBJ_RANGE_PAN_RIGHT_LIMIT = 12,
    OBJ_RANGE_TILT_UP_LIMIT = 15,
    OBJ_RANGE_TILT_DOWN_LIMIT = 16,
    OBJ_RANGE_ZOOM_LIMIT = 17,
    OBJ_PRESET_GOTO_POSITION = 27,
    OBJ_PRESET_STORE_POSITION = 28,
    OBJ_PRESET_QUERY_POSITION = 29,
    OBJ_POSITION_QUERY_PAN = 35,
    OBJ_POSITION_QUERY_TILT = 36,
    OBJ_POSITION_QUERY_ZOOM = 37,
    OBJ_POSITION_QUERY_IRIS = 39,
    // The feature objects come in pairs: the control object is written with two bytes, mask then
    // state, while the status object is read back as one byte of flags.
    OBJ_SYSTEM_CAMERA_FEATURE_CONTROL = 40,
    OBJ_SYSTEM_CAMERA_FEATURE_STATUS = 41,
    OBJ_SYSTEM_LENS_FEATURE_CONTROL = 43,
    OBJ_SYSTEM_LENS_FEATURE_STATUS = 44,
    OBJ_ALARM_TEMPERATURE_THRESHOLD = 49,
    OBJ_ALARM_TEMPERATURE_VALUE = 50,
    OBJ_ALARM_PRESSURE_THRESHOLD = 51,
    OBJ_ALARM_PRESSURE_VALUE = 52,
    OBJ_MENU_ACTIVE = 82,
    OBJ_MENU_CONTROL = 83,
};

// Feature masks of the two-byte control strings (the state in bit 7 of the second byte).
constexpr uint32_t kMaskAutoIris = 0x80;
// Serves both directions: it is the first byte of the control string and the bit tested in the
// status byte. Auto focus on is sent as 0x40 0x80, off as 0x40 0x00.
constexpr uint32_t kMaskAutoFocus = 0x40;
// Equal to the auto iris mask without conflict, because it goes to the camera feature object and
// not to the lens one.
constexpr uint32_t kMaskCameraPower = 0x80;

}  // namespace

// ============================================================================ request building

ZRN_Status ZRN_MessageNtcip::GenerateRawSendBuffer() {
    if (!IsSequenceAssigned()) Init();
    bool build = true;
    int32_t pduType = m_mappedPduType;
    ZRN_Status st = ZRN_STATUS_OK;
    // The operation's arguments become the binding list once; a resend sends that list again
    // (the operation's own arguments are gone by then).
    if (pduType == ZRN_PDU_NONE) {
        if ((st = MapOperation(build, pduType)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        // Leaves before BuildMessage, which would replace the caller's bytes, and leaves
        // m_mappedPduType unset.
        if (!build) return ZRN_STATUS_OK;
        // Recorded after mapping has succeeded, so a failed mapping is never taken for a finished
        // binding list.
        m_mappedPduType = pduType;
    }
    // A request carries the controller's community; an answer the one it was asked with.
    if (pduType != ZRN_PDU_GET_RESPONSE) m_community = ZRN_NtcipCommunity::Get();
    if ((st = BuildMessage(pduType)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Chooses objects and PDU type by message id and overwrites the arguments in place. The type
// starts as a get request; setInt, setTwoBytes and the ready-made response and set messages change
// it. A branch that needs an operation argument must read it before it starts the bindings, since
// both live in the same list.
ZRN_Status ZRN_MessageNtcip::MapOperation(bool& build, int32_t& pduType) {
    build = true;
    pduType = ZRN_PDU_GET_REQUEST;
    const uint32_t id = GetMessageId();
    uint32_t arg = 0;
    ZRN_Status st = ZRN_STATUS_OK;
    // Failure is already passed through ZRN_FAIL here, so the branches return its status
    // unchanged.
    auto readArg = [&]() {
        const ZRN_Status s = GetArgUint(0, arg);
        if (s != ZRN_STATUS_OK) return ZRN_FAIL(s);
        return ZRN_STATUS_OK;
    };
    auto get1 = [&](uint32_t object) { return StartBindings(object, 0); };
    auto get2 = [&](uint32_t first, uint32_t second) {
        ZRN_Status s = StartBindings(first, 0);
        if (s == ZRN_STATUS_OK) s = AddBindingName(second, 0);
        return s;
    };
    auto setInt = [&](uint32_t object, int32_t value) {
        pduType = ZRN_PDU_SET_REQUEST;
        return StartBindingsWithValue(object, 0, ZRN_Variant(value));
    };
    auto setTwoBytes = [&](uint32_t object, uint32_t first, uint32_t second) {
        pduType = ZRN_PDU_SET_REQUEST;
        // The argument was copied out by the caller beforehand; without this the triple would be
        // appended behind the operation's own arguments.
        ClearArgs();
        return AddBindingTwoBytes(object, 0, first, second);
    };

    switch (id) {
        case ZRN_MESSID_PAN_GET:
        case ZRN_MESSID_PAN_TILT_GET:
        case ZRN_MESSID_TILT_GET:
            // Pan and tilt are always asked together, so the id is widened to match.
            // ConvertResults later reads this id from the request and leaves both values in the
            // reply, pan first.
            SetMessageId(ZRN_MESSID_PAN_TILT_GET);
            st = get2(OBJ_POSITION_QUERY_PAN, OBJ_POSITION_QUERY_TILT);
            break;
        case ZRN_MESSID_PAN_LIMITS_GET:
            st = get2(OBJ_RANGE_PAN_LEFT_LIMIT, OBJ_RANGE_PAN_RIGHT_LIMIT);
            break;
        case ZRN_MESSID_TILT_LIMITS_GET:
            st = get2(OBJ_RANGE_TILT_UP_LIMIT, OBJ_RANGE_TILT_DOWN_LIMIT);
            break;
        case ZRN_MESSID_ZOOM_RANGE_GET:
            st = get1(OBJ_RANGE_ZOOM_LIMIT);
            break;
        case ZRN_MESSID_ZOOM_GET:
            st = get1(OBJ_POSITION_QUERY_ZOOM);
            break;
        case ZRN_MESSID_IRIS_ENABLED_SET:
        case ZRN_MESSID_AUTO_FOCUS_ENABLED_SET:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            // The id picks the mask and any non-zero argument means on: enabling the iris gives
            // 0x80 0x80, disabling it 0x80 0x00.
            st = setTwoBytes(OBJ_SYSTEM_LENS_FEATURE_CONTROL,
                             id == ZRN_MESSID_IRIS_ENABLED_SET ? kMaskAutoIris : kMaskAutoFocus, arg != 0 ? 0x80 : 0x00);
            break;
        case ZRN_MESSID_IRIS_ENABLED_GET:
        case ZRN_MESSID_AUTO_FOCUS_ENABLED_GET:
            st = get1(OBJ_SYSTEM_LENS_FEATURE_STATUS);
            break;
        case ZRN_MESSID_PRESET_SAVE:
        case ZRN_MESSID_PRESET_NAME_SET:
        case ZRN_MESSID_PRESET_GOTO:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            // Presets count from 0 in the camera model and from 1 in the device, so preset 0 is
            // sent as 1. The current-preset case of ConvertResults takes the 1 off again.
            st = setInt(id == ZRN_MESSID_PRESET_GOTO ? OBJ_PRESET_GOTO_POSITION : OBJ_PRESET_STORE_POSITION,
                        static_cast<int32_t>(arg + 1));
            break;
        case ZRN_MESSID_CURRENT_PRESET_GET:
            st = get1(OBJ_PRESET_QUERY_POSITION);
            break;
        case ZRN_MESSID_CAMERA_POWER_SET:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            // The model's power states are 1 for on and 2 for off. 0 is refused rather than
            // treated as off, unlike the lens switches above.
            if (arg != 1 && arg != 2) {
                ZRN_LOG(ZRN_LOG_ERROR, L"NTCIP - Unknown camera power state: %d", static_cast<int>(arg));
                return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            }
            st = setTwoBytes(OBJ_SYSTEM_CAMERA_FEATURE_CONTROL, kMaskCameraPower, arg == 1 ? 0x80 : 0x00);
            break;
        case ZRN_MESSID_CAMERA_POWER_GET:
            st = get1(OBJ_SYSTEM_CAMERA_FEATURE_STATUS);
            break;
        case ZRN_MESSID_PRESSURE_GET:
            st = get1(OBJ_ALARM_PRESSURE_VALUE);
            break;
        case ZRN_MESSID_PRESSURE_LIMITS_GET:
            st = get1(OBJ_ALARM_PRESSURE_THRESHOLD);
            break;
        case ZRN_MESSID_TEMPERATURE_GET:
            st = get1(OBJ_ALARM_TEMPERATURE_VALUE);
            break;
        case ZRN_MESSID_TEMPERATURE_LIMITS_GET:
            st = get1(OBJ_ALARM_TEMPERATURE_THRESHOLD);
            break;
        case ZRN_MESSID_PRESSURE_LIMITS_SET:
        case ZRN_MESSID_TEMPERATURE_LIMITS_SET: {
            // The two thresholds in the unit of the readings (byte x 100), first byte first.
            uint32_t first = 0, second = 0;
            st = GetArgUint(0, first);
            if (st == ZRN_STATUS_OK) st = GetArgUint(1, second);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // Each threshold must fit one byte after the division, which drops the remainder: 5050
            // is sent as 50 and reads back as 5000. 25599 still passes as 255, 25600 is refused.
            if (first / 100 > 255 || second / 100 > 255) {
                ZRN_LOG(ZRN_LOG_ERROR, L"NTCIP - Threshold out of range: %u %u", first, second);
                return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            }
            st = setTwoBytes(id == ZRN_MESSID_PRESSURE_LIMITS_SET ? OBJ_ALARM_PRESSURE_THRESHOLD
                                                                  : OBJ_ALARM_TEMPERATURE_THRESHOLD,
                             first / 100, second / 100);
            break;
        }
        case ZRN_MESSID_ON_SCREEN_MENU_GET:
            st = get1(OBJ_MENU_ACTIVE);
            break;
        case ZRN_MESSID_ON_SCREEN_MENU_SET:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            if (arg > 1) {
                ZRN_LOG(ZRN_LOG_ERROR, L"NTCIP - Unknown menu state: %d", static_cast<int>(arg));
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            // On is written as 255, not 1; when read back, any non-zero value counts as on.
            st = setInt(OBJ_MENU_ACTIVE, arg == 1 ? 255 : 0);
            break;
        case ZRN_MESSID_ON_SCREEN_MENU_COMMAND: {
            // Indexed by the model's command number, so the order matters: command 0 sends 6 and
            // command 4 sends 9. The check against 4 below keeps the index inside the table and
            // must grow with it.
            static const int32_t kCommands[] = {6, 5, 3, 4, 9};
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            if (arg > 4) {
                ZRN_LOG(ZRN_LOG_ERROR, L"NTCIP - Unknown menu command: %d", static_cast<int>(arg));
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            st = setInt(OBJ_MENU_CONTROL, kCommands[arg]);
            break;
        }
        case ZRN_MESSID_IRIS_POSITION_GET:
            st = get1(OBJ_POSITION_QUERY_IRIS);
            break;
        case ZRN_MESSID_NTCIP:
        case ZRN_MESSID_NTCIP_HDLC:
            // A raw message: the caller's bytes go as they are.
            build = false;
            return ZRN_STATUS_OK;
        case ZRN_MESSID_NTCIP_GET_RESPONSE:
        case ZRN_MESSID_NTCIP_HDLC_GET_RESPONSE:
            // The arguments are already a binding list here, so just the PDU type is chosen.
            pduType = ZRN_PDU_GET_RESPONSE;
            break;
        case ZRN_MESSID_NTCIP_SET_REQUEST:
        case ZRN_MESSID_NTCIP_HDLC_SET_REQUEST:
            pduType = ZRN_PDU_SET_REQUEST;
            break;
        case ZRN_MESSID_NTCIP_MAX_MODULES_GET:
            st = get1(OBJ_GLOBAL_MAX_MODULES);
            break;
        case ZRN_MESSID_NTCIP_MODULE_TABLE_GET: {
            uint32_t modules = 0;
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            modules = arg;
            // Too many modules is logged but not an error: the request goes out for the first
            // MAX_MODULES rows.
            if (modules > MAX_MODULES) {
                ZRN_LOG(ZRN_LOG_ERROR, L"NTCIP - %u modules reported; reading the first %u", modules, MAX_MODULES);
                modules = MAX_MODULES;
            }
            ClearArgs();
            // Table rows count from 1, and each row adds four names, so two modules give eight
            // names in sixteen arguments. The loop stops at the first name that can't be added. A
            // count of 0 leaves an empty list.
            for (uint32_t i = 1; i <= modules && st == ZRN_STATUS_OK; ++i) {
                st = AddBindingName(OBJ_MODULE_NUMBER, i);
                if (st == ZRN_STATUS_OK) st = AddBindingName(OBJ_MODULE_MODEL, i);
                if (st == ZRN_STATUS_OK) st = AddBindingName(OBJ_MODULE_VERSION, i);
                if (st == ZRN_STATUS_OK) st = AddBindingName(OBJ_MODULE_TYPE, i);
            }
            break;
        }
        default:
            ClearRawBuffer();
            ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageNtcip::GenerateRawSendBuffer does not recognize ZRN_MESSID_0x%04X  %d",
                    id, static_cast<int>(id));
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// ============================================================================= reply results

ZRN_Status ZRN_MessageNtcip::ValidateResponse() {
    ZRN_MessageNtcip* response = dynamic_cast<ZRN_MessageNtcip*>(GetFirstChild());
    if (!response) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const ZRN_Status st = response->ConvertResults(*this);
    if (st != ZRN_STATUS_OK) {
        response->SetStatus(st);
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Runs on the reply and rewrites its results in place. It must run once per reply: a second pass
// would take the bare values for triples, and a single value would be dropped.
ZRN_Status ZRN_MessageNtcip::ConvertResults(ZRN_MessageNtcip& request) {
    const uint32_t id = request.GetMessageId();
    // A range test on the numeric ids, so it depends on their order in the id list. For ids inside
    // it the results stay as pairs of index and value.
    const bool keepIndex = id >= ZRN_MESSID_PRESET_SAVE && id <= ZRN_MESSID_PRESET_NAME_GET;
    ZRN_Status st = SelectResults(false, keepIndex, true);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    // The one octet string the reply must hold, of the size given.
    auto bytesOf = [&](uint32_t size, std::string& bytes) {
        ZRN_Variant value;
        const ZRN_Status s = GetResult(0, value);
        if (s != ZRN_STATUS_OK) return ZRN_FAIL(s);
        // A value of another type and a string of the wrong length are both a bad message, so the
        // cases below can index the bytes without checking.
        if (value.GetOctetString(bytes) != ZRN_STATUS_OK || bytes.size() != size)
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        return ZRN_STATUS_OK;
    };
    uint32_t value = 0;
    std::string bytes;
    switch (id) {
        case ZRN_MESSID_ZOOM_RANGE_GET:
            if ((st = GetResultUint(0, value)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // The device reports just the upper limit; the lower end is supplied here as 0.
            return SetResultUint2(0, value);
        case ZRN_MESSID_ZOOM_GET: {
            if ((st = GetResultUint(0, value)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // The position is a slider value whose magnification depends on the camera, so the
            // conversion is left to the camera object held by the request.
            ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(request.GetCamera());
            if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
            m_results[0].SetInt32(camera->SliderToMagnification(static_cast<int32_t>(value), true));
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_IRIS_ENABLED_GET:
        case ZRN_MESSID_AUTO_FOCUS_ENABLED_GET: {
            if ((st = bytesOf(1, bytes)) != ZRN_STATUS_OK) return st;
            const uint32_t mask = id == ZRN_MESSID_IRIS_ENABLED_GET ? kMaskAutoIris : kMaskAutoFocus;
            return SetResultUint((static_cast<uint8_t>(bytes[0]) & mask) ? 1 : 0);
        }
        case ZRN_MESSID_CURRENT_PRESET_GET:
            if ((st = GetResultUint(0, value)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            m_results[0].SetUint32(value - 1);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_CAMERA_POWER_GET:
            if ((st = bytesOf(1, bytes)) != ZRN_STATUS_OK) return st;
            // Mirrors the power request: a set top bit gives 1, a clear one gives 2, never 0.
            return SetResultUint((static_cast<uint8_t>(bytes[0]) & 0x80) ? 1 : 2);
        case ZRN_MESSID_PRESSURE_GET:
        case ZRN_MESSID_TEMPERATURE_GET:
            if ((st = bytesOf(1, bytes)) != ZRN_STATUS_OK) return st;
            // The cast to uint8_t comes first because plain char may be signed: byte 0xC8 must
            // give 20000, not a negative number.
            return SetResultUint(static_cast<uint8_t>(bytes[0]) * 100u);
        case ZRN_MESSID_PRESSURE_LIMITS_GET:
        case ZRN_MESSID_TEMPERATURE_LIMITS_GET:
            if ((st = bytesOf(2, bytes)) != ZRN_STATUS_OK) return st;
            return SetResultUint2(static_cast<uint8_t>(bytes[0]) * 100u, static_cast<uint8_t>(bytes[1]) * 100u);
        case ZRN_MESSID_ON_SCREEN_MENU_GET:
            if ((st = GetResultUint(0, value)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            return SetResultUint(value != 0 ? 1 : 0);
        default:
            return ZRN_STATUS_OK;
    }
}

// Results arrive flat as object, index, value, object, index, value, and so on. With just
// keepValue set, two bindings shrink to two values. Statuses are filtered by the same positions so
// that both vectors stay in step, and m_resultStatuses must be at least as long as m_results.
ZRN_Status ZRN_MessageNtcip::SelectResults(bool keepId, bool keepIndex, bool keepValue) {
    std::vector<ZRN_Variant> kept;
    std::vector<ZRN_Status> keptStatuses;
    // Written as i + 3 <= size so that an incomplete triple at the end is dropped and an empty
    // list does no harm to the unsigned arithmetic.
    for (size_t i = 0; i + 3 <= m_results.size(); i += 3) {
        const bool keep[3] = {keepId, keepIndex, keepValue};
        for (size_t k = 0; k < 3; ++k) {
            if (!keep[k]) continue;
            kept.push_back(m_results[i + k]);
            keptStatuses.push_back(m_resultStatuses[i + k]);
        }
    }
    m_results.swap(kept);
    m_resultStatuses.swap(keptStatuses);
    return ZRN_STATUS_OK;
}

// ============================================================================= binding lists

ZRN_Status ZRN_MessageNtcip::StartBindings(uint32_t objectId, uint32_t index) {
    const ZRN_Status st = SetArgs2(objectId, index);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Adds two arguments and no value, as a get request needs. A failure on the second leaves the
// object id alone at the end of the list.
ZRN_Status ZRN_MessageNtcip::AddBindingName(uint32_t objectId, uint32_t index) {
    ZRN_Status st = AddArgUint(objectId);
    if (st == ZRN_STATUS_OK) st = AddArgUint(index);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::StartBindingsWithValue(uint32_t objectId, uint32_t index, const ZRN_Variant& value) {
    ClearArgs();
    const ZRN_Status st = AddBinding(objectId, index, value);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::AddBinding(uint32_t objectId, uint32_t index, const ZRN_Variant& value) {
    // A triple goes in whole or not at all.
    uint32_t count = 0;
    GetArgCount(count);
    // Room is checked up front because the three parts are added one at a time, and running out
    // midway would leave a partial binding.
    if (count + 3 > MAX_ARGS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Status st = AddBindingName(objectId, index);
    if (st == ZRN_STATUS_OK) st = AddArg(value);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::AddBindingUint(uint32_t objectId, uint32_t index, uint32_t value) {
    ZRN_Variant v;
    v = value;
    const ZRN_Status st = AddBinding(objectId, index, v);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::AddBindingInt(uint32_t objectId, uint32_t index, int32_t value) {
    ZRN_Variant v;
    v = value;
    const ZRN_Status st = AddBinding(objectId, index, v);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::AddBindingBytes(uint32_t objectId, uint32_t index, const std::string& bytes) {
    ZRN_Variant v;
    v.SetOctetString(bytes);
    const ZRN_Status st = AddBinding(objectId, index, v);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::AddBindingText(uint32_t objectId, uint32_t index, const char* text) {
    if (!text) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // The terminating zero is not sent; an empty text becomes an octet string of length 0.
    const ZRN_Status st = AddBindingBytes(objectId, index, std::string(text, std::strlen(text)));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::AddBindingByte(uint32_t objectId, uint32_t index, uint32_t byte) {
    // Keeps the low eight bits, so 256 would become 0; range checks belong to the caller.
    const ZRN_Status st = AddBindingBytes(objectId, index, std::string(1, static_cast<char>(byte)));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::AddBindingTwoBytes(uint32_t objectId, uint32_t index, uint32_t first, uint32_t second) {
    // Built by count and by character, not from a C string, so a zero byte survives: 0x80 0x00
    // stays two bytes long. Each argument is cut to its low eight bits, which is why the threshold
    // case checks its range first.
    std::string bytes(1, static_cast<char>(first));
    bytes += static_cast<char>(second);
    const ZRN_Status st = AddBindingBytes(objectId, index, bytes);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
