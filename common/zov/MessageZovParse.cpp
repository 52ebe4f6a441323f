// Reading frames of the maker's protocol: the common head, responses with their typed items
// and file responses, and the adaptation of a response's results to its request.
#include <cstring>
#include <random>
#include <sstream>
#include "camera/Camera.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/Variant.h"
#include "ntcip/NtcipPrintableText.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageEnumZovStrings.h"
#include "zov/MessageZov.h"
#include "zov/ZovTrace.h"

ZRN_SOURCE_FILE();

namespace {

// An array without a closing zero, so its sizeof is the 5 bytes that are read and compared.
constexpr uint8_t kStart[5] = {'<', 'Z', 'O', 'V', '>'};

// Request ids whose responses AdaptResults rewrites or checks; a response to any other id passes
// through it unchanged.
enum : uint32_t {
    ID_POSITION_LIST_SET = 112,
    ID_PRESET_SAVE = 128,
    ID_PRESET_GOTO = 129,
    ID_TOUR_START = 146,
    ID_TOUR_STOP = 147,
    ID_PRESET_NAME_SET = 130,
    ID_PRESET_NAME_GET = 131,
    ID_CURRENT_PRESET_GET = 132,
    ID_TOUR_GET = 145,
    ID_DEVICE_MODE_GET = 211,
    ID_RED_GAIN_RANGE_GET = 225,
    ID_BLUE_GAIN_RANGE_GET = 226,
    ID_WHITE_BALANCE_GAIN_GET = 227,
    ID_EIS_DURING_PAN_TILT_GET = 237,
    ID_ZOOM_SPEED_DEFAULT_SET = 247,
    ID_CAMERA_PASS_THROUGH_GET = 248,
    ID_CAMERA_PRESET_COUNT_GET = 250,
};

// A uniform delay from 0 to the maximum (inclusive) for the answer to a frame.
int32_t RandomDelay(uint32_t maximum) {
    // One generator per thread, seeded on that thread's first call, so concurrent parsers need no
    // lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<uint32_t> pick(0, maximum);
    return static_cast<int32_t>(pick(generator));
}

// Null marks an unknown operation, and ParseFileResponse uses that as its validity test. An
// operation added here also needs its own branch there, or it would be read as a close.
const wchar_t* FileOperationText(uint32_t operation) {
    switch (operation) {
        case ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_WRITE: return L"<OpenWrite>";
        case ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_ERASE: return L"<OpenErase>";
        case ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_READ: return L"<OpenRead>";
        case ZRN_MessageZov::ZRN_ZOV_FILE_WRITE: return L"<Write>";
        case ZRN_MessageZov::ZRN_ZOV_FILE_READ: return L"<Read>";
        case ZRN_MessageZov::ZRN_ZOV_FILE_COMMIT: return L"<Commit>";
        case ZRN_MessageZov::ZRN_ZOV_FILE_CLOSE: return L"<Close>";
        default: return nullptr;
    }
}

}  // namespace

// The address stays all zero when the message belongs to no camera. A filter option naming a real
// address then rejects the frame, while an ignore option naming one lets it pass.
void ZRN_MessageZov::GetOwnMac(uint8_t mac[6]) {
    std::memset(mac, 0, 6);
    if (ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(GetCamera())) {
        const ZRN_MacAddress own = camera->GetMacAddress();
        std::memcpy(mac, own.GetBytes(), 6);
    }
}

// Reads the head that requests and responses share: start mark, address options, sequence number.
// On success the read index stands just behind the sequence number, which is where
// ParseRawReadBufferForAResponse goes on, so nothing may be read past that point here.
ZRN_Status ZRN_MessageZov::ParseRawReadBufferForARequest() {
    SetReadIndex(0);
    ClearLogText();
    ClearArgs();
    uint8_t start[sizeof(kStart)] = {};
    ZRN_Status st = ReadBytes(start, sizeof(start));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (std::memcmp(start, kStart, sizeof(kStart)) != 0) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    std::wstring trace;
    trace.reserve(64);
    trace += L"<ZOV>";
    // The object must be declared after trace: locals are destroyed in reverse order, so the text
    // still exists when the destructor writes it.
    struct Flush {  // the trace so far goes to the log text on every way out
        std::wostringstream& log;
        std::wstring& text;
        ~Flush() { log << text; }
    } flush{m_logText, trace};

    uint32_t count = 0;
    if ((st = ReadVarUint(count)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_ZovTrace::Field(trace, L"<AdrOpt=", count, L">");
    // Only a frame with options changes the answer's address.
    ZRN_Address response;
    if (count > 0) response = GetResponseAddress();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t option = 0;
        uint32_t length = 0;
        if ((st = ReadVarUint(option)) != ZRN_STATUS_OK || (st = ReadVarUint(length)) != ZRN_STATUS_OK)
            return ZRN_FAIL(st);
        // The options with a fixed layout check their length before reading. A wrong length fails
        // the whole frame, since the start of the next option could no longer be relied on.
        auto needLength = [&](uint32_t wanted) { return length == wanted ? ZRN_STATUS_OK : ZRN_STATUS_COM_MESSAGE_BAD; };
        switch (option) {
            case ZRN_ZOV_OPTION_BROADCAST:
                if ((st = needLength(0)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
                response.SetProtocolBroadcast(true);
                if (response.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) response.SetIPv4(0xFFFFFFFFu);
                trace += L"<Broadcast>";
                break;
            case ZRN_ZOV_OPTION_MAC_FILTER:
            case ZRN_ZOV_OPTION_MAC_IGNORE: {
                if ((st = needLength(ZRN_MacAddress::GetLength())) != ZRN_STATUS_OK) return ZRN_FAIL(st);
                uint8_t bytes[6] = {};
                if ((st = ReadBytes(bytes, sizeof(bytes))) != ZRN_STATUS_OK) return ZRN_FAIL(st);
                const ZRN_MacAddress theirs(bytes);
                uint8_t ownBytes[6];
                GetOwnMac(ownBytes);
                const ZRN_MacAddress mine(ownBytes);
                if (option == ZRN_ZOV_OPTION_MAC_FILTER) {
                    response.SetMacFilter(theirs);
                    trace += L"<Mac=" + theirs.ToString() + L">";
                    // A mismatch returns the filtered status, not the bad message one, so the
                    // caller can tell a well-formed frame meant for another device from a broken
                    // one. The return also comes before the response address and the sequence
                    // number are stored.
                    if (mine != theirs) {
                        ZRN_LOG(ZRN_LOG_INFO, L"MAC 'filter' flag is set; rejecting request.  Mine(%S) != Message(%S)",
                                mine.ToString().c_str(), theirs.ToString().c_str());
                        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_FILTERED);
                    }
                } else {
                    response.AddIgnoredMac(theirs);
                    trace += L"<MacIgnore=" + theirs.ToString() + L">";
                    // The reverse of the filter: this device drops out when it is the one named.
                    // Several ignore options may come in one frame, and each is added to the
                    // response address.
                    if (mine == theirs) {
                        ZRN_LOG(ZRN_LOG_INFO, L"MAC 'ignore' flag is set; rejecting request.  Mine(%S) == Message(%S)",
                                mine.ToString().c_str(), theirs.ToString().c_str());
                        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_FILTERED);
                    }
                }
                break;
            }
            case ZRN_ZOV_OPTION_RESPONSE_DELAY: {
                if ((st = needLength(4)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
                uint8_t bytes[4] = {};
                if ((st = ReadBytes(bytes, sizeof(bytes))) != ZRN_STATUS_OK) return ZRN_FAIL(st);
                // Lowest byte first, unlike the integers in ReadTypedValue: E8 03 00 00 is 1000.
                const uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                       static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
                ZRN_ZovTrace::Field(trace, L"<RespDelayMax=", value, L">");
                // 0 and values from 2000 up are logged but set no delay. For 1000 a number from 0
                // to 1000 is drawn, and that drawn number, not the 1000, is stored in the response
                // address.
                if (value >= 1 && value <= 1999) {
                    const int32_t delay = RandomDelay(value);
                    response.SetResponseDelayMax(delay);
                    ZRN_ZovTrace::Field(trace, L"<CalcDelay=", delay, L">");
                }
                break;
            }
            default:
                // An unknown option does not fail the frame. Its length tells how far to move on,
                // and nothing of it reaches the response address.
                if ((st = ReadBytes(nullptr, length)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
                ZRN_ZovTrace::Field(trace, L"<IgnoreUnknownAddressOption=", option, L">");
                break;
        }
    }
    // Stored after the last option has been read, so a frame rejected halfway leaves the previous
    // response address in place.
    if (count > 0) SetResponseAddress(response);

    uint32_t number = 0;
    if ((st = ReadVarUint(number)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    SetSequenceNumber(number);
    SetSequenceAssigned(true);
    ZRN_ZovTrace::Field(trace, L"<Seq=", number, L">");
    return ZRN_STATUS_OK;
}

// The head comes first because the kind of response follows directly behind it. The kind then
// picks the reader for the rest: get and set responses share the item list and differ only in the
// log.
ZRN_Status ZRN_MessageZov::ParseRawReadBufferForAResponse() {
    ZRN_Status st = ParseRawReadBufferForARequest();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint32_t kind = 0;
    if ((st = ReadVarUint(kind)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    switch (kind) {
        case ZRN_ZOV_GET_RESPONSE:
        case ZRN_ZOV_SET_RESPONSE:
            m_logText << (kind == ZRN_ZOV_GET_RESPONSE ? L"<GetResponse>" : L"<SetResponse>");
            st = ParseItemList();
            break;
        case ZRN_ZOV_FILE_RESPONSE:
            m_logText << L"<FileResponse>";
            st = ParseFileResponse();
            break;
        default:
            m_logText << L"<MessageID=" << kind << L">";
            ClearArgs();
            st = ZRN_STATUS_COM_MESSAGE_BAD;
            break;
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Each item is an id, a type code and a value. Results, their statuses and m_resultItems grow
// together, so one index reaches all three. A status item corrects the status of the item before
// it and still takes a place of its own: a value followed by its status gives two results, with
// the status set on the first.
ZRN_Status ZRN_MessageZov::ParseItemList() {
    uint32_t count = 0;
    ZRN_Status st = ReadVarUint(count);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    std::wstring trace;
    // The count comes from the frame and is not checked yet, so the reserve stops at 100 items,
    // 4864 characters. A count of 3 reserves 208.
    trace.reserve(64 + 48 * static_cast<size_t>(count < 100 ? count : 100));
    struct Flush {  // the trace so far goes to the log text on every way out
        std::wostringstream& log;
        std::wstring& text;
        ~Flush() { log << text; }
    } flush{m_logText, trace};
    ZRN_ZovTrace::Field(trace, L"<", count, L">");
    // Tested before the clearing below, so a response that is too long leaves the earlier results
    // as they were.
    if (count > MAX_RESPONSE_ITEMS) {
        ZRN_LOG(ZRN_LOG_ERROR, L"MessageZov - A response of %u items holds more than %u", count, MAX_RESPONSE_ITEMS);
        return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }
    ClearResults();
    m_resultItems.clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t itemId = 0;
        if ((st = ReadVarUint(itemId)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        ZRN_ZovTrace::Item(trace, itemId);
        trace += L"==";
        ZRN_Variant value;
        if ((st = ReadTypedValue(itemId, value, trace)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        trace += L'>';
        if (GetItemIdentifier(itemId) == ZRN_ZMGID_ZMGID_STATUS) {
            ZRN_Status itemStatus = ZRN_STATUS_OK;
            // A status needs an item before it; with an empty list the back() below would have no
            // element to refer to.
            if (m_results.empty() || value.GetStatus(itemStatus) != ZRN_STATUS_OK) {
                ZRN_LOG(ZRN_LOG_ERROR, L"MessageZov - Status item %u has no item before it or holds no status", i);
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            // Must run before AddResult, while the last entry still belongs to the preceding item.
            m_resultStatuses.back() = itemStatus;
        }
        if ((st = AddResult(value)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_resultItems.push_back(itemId);
    }
    return ZRN_STATUS_OK;
}

// The index counts the items as they came in the response, status items included. Past the end the
// id is 0 and the failure is returned without going through ZRN_FAIL.
ZRN_Status ZRN_MessageZov::GetResultItemId(uint32_t index, uint32_t& itemId) const {
    itemId = 0;
    if (index >= m_resultItems.size()) return ZRN_STATUS_INVALID_PARAMETER;
    itemId = m_resultItems[index];
    return ZRN_STATUS_OK;
}

// Reads the type code and then as many bytes as that type calls for, appending a readable form to
// trace. The caller has written the item id before and closes the bracket after, so nothing here
// may end the entry on success.
ZRN_Status ZRN_MessageZov::ReadTypedValue(uint32_t itemId, ZRN_Variant& value, std::wstring& trace) {
    uint32_t type = 0;
    ZRN_Status st = ReadVarUint(type);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const bool password = ZRN_ZovTrace::IsPassword(itemId);
    // Set before the value is read and not set back here, so one secret item affects the dump form
    // of the whole message.
    if (ZRN_ZovTrace::IsSecret(itemId)) SetDumpForm(ZRN_DUMP_NONE);

    // For these types the code is also the number of bytes that follow, which must not exceed the
    // 4 of the array.
    if (type >= ZRN_ZOV_TYPE_INT8 && type <= ZRN_ZOV_TYPE_INT32) {
        uint8_t bytes[4] = {};
        if ((st = ReadBytes(bytes, type)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        // Starting from all ones keeps a short negative number negative. Two bytes FF 38 give
        // FFFFFFFF after the first turn and FFFFFF38, that is -200, after the second; 00 C8 starts
        // from 0 and gives 200.
        uint32_t word = (bytes[0] & 0x80u) ? 0xFFFFFFFFu : 0;  // the sign of the first byte
        for (uint32_t i = 0; i < type; ++i) word = (word << 8) | bytes[i];
        value.SetInt32(static_cast<int32_t>(word));
        if (password) ZRN_ZovTrace::Redacted(trace, type);
        else ZRN_ZovTrace::Field(trace, L"", static_cast<int32_t>(word), L"");
        return ZRN_STATUS_OK;
    }
    switch (type) {
        case ZRN_ZOV_TYPE_NULL:
            value.SetNull();
            trace += L"NULL";
            return ZRN_STATUS_OK;
        case ZRN_ZOV_TYPE_TEXT:
        case ZRN_ZOV_TYPE_BYTES: {
            uint32_t length = 0;
            std::string bytes;
            // The order matters: the length is used only when it was read without error.
            if ((st = ReadVarUint(length)) != ZRN_STATUS_OK || (st = ReadString(bytes, length)) != ZRN_STATUS_OK)
                return ZRN_FAIL(st);
            // Byte strings are kept exactly as received; text is converted to wide characters
            // first. The trace gets the item id in both cases, along with the value.
            if (type == ZRN_ZOV_TYPE_BYTES) {
                value.SetOctetString(bytes);
                ZRN_ZovTrace::Bytes(trace, itemId, bytes);
                return ZRN_STATUS_OK;
            }
            std::wstring text;
            Utf8ToWide(bytes.c_str(), text, ZRN_CONVERT_REPLACE_FAIL);  // malformed: question marks
            value.SetUnicode(text);
            ZRN_ZovTrace::Text(trace, itemId, text, bytes.size(), false);
            return ZRN_STATUS_OK;
        }
        case ZRN_ZOV_TYPE_STATUS: {
            uint32_t word = 0;
            // A status has no length in front: it is a fixed word of 4 bytes. The cast through
            // int32_t keeps negative codes negative.
            if ((st = ReadUint32(word)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            value.SetStatus(static_cast<ZRN_Status>(static_cast<int32_t>(word)));
            if (password) ZRN_ZovTrace::Redacted(trace, 4);
            else trace += GetStatusName(static_cast<ZRN_Status>(static_cast<int32_t>(word)));
            return ZRN_STATUS_OK;
        }
        default:
            break;
    }
    // An unknown code below the text type has no length field to skip by, so the items behind it
    // cannot be found and the response is rejected. Codes above it are taken to carry a length.
    if (type < ZRN_ZOV_TYPE_TEXT) {
        ZRN_ZovTrace::Field(trace, L"ErrorBadTypeCode(", type, L">");
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    // A type of a later protocol revision: its bytes are skipped, its result stays null.
    uint32_t length = 0;
    std::string bytes;
    if ((st = ReadVarUint(length)) != ZRN_STATUS_OK || (st = ReadString(bytes, length)) != ZRN_STATUS_OK)
        return ZRN_FAIL(st);
    value.SetNull();
    ZRN_ZovTrace::Field(trace, L"UnknownType==", type, L"><Data=");
    ZRN_ZovTrace::Bytes(trace, itemId, bytes);
    return ZRN_STATUS_OK;
}

// The results follow the order of the fields: an open gives handle, start address, size and
// status; a write handle, address and size; a read the same three and then the data; a commit
// handle and percentage; a close the handle.
ZRN_Status ZRN_MessageZov::ParseFileResponse() {
    uint32_t operation = 0;
    ZRN_Status st = ReadVarUint(operation);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const wchar_t* text = FileOperationText(operation);
    // Checked before the results are cleared, and it is also what lets the default branch below
    // stand for close alone.
    if (!text) {
        m_logText << L"<FileOperation=" << operation << L">";
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    m_logText << text;
    ClearResults();
    uint32_t value = 0;  // the field read last
    // Reads one number, logs it under its name and adds it as a result, leaving it in value for
    // the code that follows.
    auto field = [&](const wchar_t* name) -> ZRN_Status {
        const ZRN_Status r = ReadVarUint(value);
        if (r != ZRN_STATUS_OK) return r;
        m_logText << L"<" << name << L"=" << value << L">";
        return AddResultUint(value);
    };
    switch (operation) {
        case ZRN_ZOV_FILE_OPEN_WRITE:
        case ZRN_ZOV_FILE_OPEN_ERASE:
        case ZRN_ZOV_FILE_OPEN_READ: {
            // The conditions stop at the first field that fails; break then leads to the common
            // check of st after the switch.
            if ((st = field(L"Handle")) != ZRN_STATUS_OK || (st = field(L"StartAddress")) != ZRN_STATUS_OK ||
                (st = field(L"Size")) != ZRN_STATUS_OK)
                break;
            uint32_t status = 0;  // an answer without its status is a success
            if (BytesLeftToRead() > 0 && (st = ReadVarUint(status)) != ZRN_STATUS_OK) break;
            m_logText << L"<Status=" << GetStatusName(static_cast<ZRN_Status>(static_cast<int32_t>(status))) << L">";
            // An error status does not fail the parsing. It is handed on as the fourth result, and
            // the caller has to look there to learn whether the file was opened.
            st = AddResultUint(status);
            break;
        }
        case ZRN_ZOV_FILE_WRITE:
            if ((st = field(L"Handle")) == ZRN_STATUS_OK && (st = field(L"Address")) == ZRN_STATUS_OK)
                st = field(L"Size");
            break;
        case ZRN_ZOV_FILE_READ: {
            if ((st = field(L"Handle")) != ZRN_STATUS_OK || (st = field(L"Address")) != ZRN_STATUS_OK ||
                (st = field(L"Size")) != ZRN_STATUS_OK)
                break;
            std::string data;
            // value still holds the size here because that field was read last; with a size of 4,
            // four bytes are taken. Moving another field behind it would change how much is read.
            if ((st = ReadString(data, value)) != ZRN_STATUS_OK) break;
            m_logText << L"<Data>";
            st = AddResultString(data);
            break;
        }
        case ZRN_ZOV_FILE_COMMIT:
            if ((st = field(L"Handle")) == ZRN_STATUS_OK) st = field(L"PercentDone");
            break;
        default:  // close
            st = field(L"Handle");
            break;
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Adapting a response to its request.

ZRN_Status ZRN_MessageZov::ValidateResponse() {
    // Called on the request, whose first child is taken as the response. The response changes its
    // own results, and a failure is recorded on it as well as returned.
    ZRN_MessageZov* response = dynamic_cast<ZRN_MessageZov*>(GetFirstChild());
    if (!response) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const ZRN_Status st = response->AdaptResults(*this);
    if (st != ZRN_STATUS_OK) {
        response->SetStatus(st);
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageZov::AdaptResults(ZRN_MessageZov& request) {
    const uint32_t id = request.GetMessageId();
    // Both values are taken before the switch because several branches replace the results they
    // come from. A null first result counts as empty, just like having none.
    const bool empty = m_results.empty() || m_results[0].GetType() == ZRN_VARIANT_TYPE_NULL;
    const ZRN_Status firstStatus = m_resultStatuses.empty() ? ZRN_STATUS_OK : m_resultStatuses[0];
    uint32_t index = 0;
    switch (id) {
        case ID_PRESET_NAME_SET:
        case ID_PRESET_NAME_GET: {
            request.GetArgUint(0, index);
            if (m_results.size() >= MAX_RESULTS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            // Puts the preset number in front of what the camera sent: a request for preset 7
            // answered with a name yields 7 and then the name. The new entry takes the status of
            // the old first one, so both lists stay equally long.
            m_results.insert(m_results.begin(), ZRN_Variant(index));
            m_resultStatuses.insert(m_resultStatuses.begin(), firstStatus);
            return ZRN_STATUS_OK;
        }
        case ID_TOUR_GET: {
            std::string bytes;
            // Copied out first, since ClearResults below drops the variant that holds the bytes.
            if (!m_results.empty()) m_results[0].GetOctetString(bytes);
            request.GetArgUint(0, index);
            ClearResults();
            AddResultUint(index);
            // The bytes are taken in pairs behind the tour number: tour 2 with 03 05 04 0A gives
            // 2, 3, 5, 4, 10. A last byte without a partner is left out, and the loop stops before
            // a pair would exceed MAX_RESULTS.
            for (size_t i = 0; i + 1 < bytes.size() && m_results.size() + 2 <= MAX_RESULTS; i += 2) {
                // The cast keeps bytes from 0x80 up positive where char is signed: C8 becomes 200.
                AddResultUint(static_cast<uint8_t>(bytes[i]));
                AddResultUint(static_cast<uint8_t>(bytes[i + 1]));
            }
            return ZRN_STATUS_OK;
        }
        case ID_DEVICE_MODE_GET: {
            int32_t mode = 0;
            if (m_results.empty() || m_results[0].GetInt32(mode) != ZRN_STATUS_OK || mode < 1 || mode > 3) {
                ZRN_LOG(ZRN_LOG_ERROR, L"MessageZov - The device reports an unknown mode");
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            // The device's mode 3 is reported as 0; 1 and 2 stay as they are.
            m_results[0].SetInt32(mode == 3 ? 0 : mode);
            return ZRN_STATUS_OK;
        }
        case ID_RED_GAIN_RANGE_GET:
        case ID_BLUE_GAIN_RANGE_GET:
        case ID_WHITE_BALANCE_GAIN_GET: {
            int32_t word = 0;
            const bool integer = !m_results.empty() && m_results[0].GetInt32(word) == ZRN_STATUS_OK;
            // Made unsigned before the shift so that the upper half comes out as 0 to 65535:
            // 0x00100200 gives 16 and 512, and -1 gives 65535 twice. An answer that is no integer
            // gives two zeros.
            const uint32_t value = integer ? static_cast<uint32_t>(word) : 0;
            SetResultUint2(value >> 16, value & 0xFFFFu);
            // The two halves come from one item, so both carry the status it had.
            m_resultStatuses[0] = firstStatus;
            m_resultStatuses[1] = firstStatus;
            return ZRN_STATUS_OK;
        }
        case ID_CURRENT_PRESET_GET:
            // A missing or null answer becomes a number here and in the next two groups, each with
            // its own substitute, so a caller reading a number need not handle null.
            if (empty) SetResultUint(0xFFFFFFFFu);
            return ZRN_STATUS_OK;
        case ID_EIS_DURING_PAN_TILT_GET:
        case ID_CAMERA_PASS_THROUGH_GET:
        case ID_CAMERA_PRESET_COUNT_GET:
            if (empty) SetResultUint(0);
            return ZRN_STATUS_OK;
        case ID_ZOOM_SPEED_DEFAULT_SET:
            if (empty) SetResultUint(0xFFFFu);
            return ZRN_STATUS_OK;
        case ID_POSITION_LIST_SET:
        case ID_PRESET_SAVE:
        case ID_PRESET_GOTO:
        case ID_TOUR_START:
        case ID_TOUR_STOP:
            // A move the camera refused (an item answered with an error status) has not been
            // carried out: the request fails with the camera's status, not as done.
            for (size_t i = 0; i < m_resultStatuses.size(); ++i) {
                const ZRN_Status status = m_resultStatuses[i];
                // A status of write in progress counts as accepted. The first other error ends the
                // loop and decides the outcome, even when later items succeeded.
                if (status == ZRN_STATUS_OK || status == ZRN_STATUS_COM_WRITE_STATUS_IN_PROGRESS) continue;
                const std::wstring item = GetItemIdText(i < m_resultItems.size() ? m_resultItems[i] : 0);
                ZRN_LOG(ZRN_LOG_ERROR, L"MessageZov - The camera refused %S: %S", item.c_str(), GetStatusName(status));
                // The reason is set on the request, while the returned status reaches the response
                // through ValidateResponse.
                request.SetFailureReason(L"The camera answered that it did not carry out " + item + L" (" +
                                         GetStatusName(status) + L").");
                return ZRN_FAIL(status);
            }
            return ZRN_STATUS_OK;
        default:
            return ZRN_STATUS_OK;
    }
}
