/*
 * Writes the request frames of the protocol, gives out and takes back pooled message objects, and
 * registers which message ids this codec and the sequences handle. A frame is built front to back:
 * WriteFrameHeader clears the raw buffer and writes the start, options and number, then a request
 * writer adds kind and count, and the item writers append one item each. Writing stops at the
 * first failure, and a trace text is built alongside. GetExtraTimeout reads a finished frame back
 * to judge how long the camera may take.
 */
#include "zov/MessageZov.h"
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include "comm/MessageFactory.h"
#include "comm/ObjectPool.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "ntcip/NtcipPrintableText.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageEnumZovStrings.h"
#include "zov/MessageSequenceZov.h"
#include "zov/ZovTrace.h"

ZRN_SOURCE_FILE();

namespace {

ZRN_ObjectPool<ZRN_MessageZov>& Pool() {
    static ZRN_ObjectPool<ZRN_MessageZov> pool(L"MsgZov");
    return pool;
}

// The process-wide counter of sequence numbers: one fetch-add per number, from any thread.
std::atomic<uint32_t> g_sequenceCounter{0};

constexpr uint8_t kStart[5] = {'<', 'Z', 'O', 'V', '>'};

// Generic operation ids that the factory rows name.
enum : uint32_t {
    ID_DEFAULTS_GET = 17,
    ID_PROPERTIES_GET = 18,
    ID_BUFFER_WRITE = 168,
    ID_BUFFER_READ = 169,
    ID_ID_LINE_FIRST = 181,
    ID_ID_LINE_LAST = 185,
    ID_RESET = 210,
    ID_USER_SET = 236,
    ID_ZOOM_SPEED_DEFAULT_SET = 247,
    ID_MODE_SET = 0x2001,
    ID_SEQUENCE_2005 = 0x2005,
    ID_FILE_INSTALL = 0x2007,
    ID_CONSOLE_COMMAND = 0x2008,
    FEATURE_ZOOM_SPEED = 51,
};

// The per-encoder video output items, whose sets take the camera a while.
bool IsVideoOutputItem(uint32_t item) {
    // The bounds are inclusive, and the gaps count: 221 and 230 to 289 get no extra time.
    return (item >= 133 && item <= 220) || (item >= 222 && item <= 229) || (item >= 290 && item <= 297);
}

}  // namespace

ZRN_MessageZov::ZRN_MessageZov() = default;

ZRN_MessageZov::~ZRN_MessageZov() = default;

ZRN_Status ZRN_MessageZov::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = nullptr;
    ZRN_MessageZov* message = Pool().Get();
    if (!message) message = new (std::nothrow) ZRN_MessageZov;
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageZov::RegisterFactoryRows() {
    static std::once_flag once;
    static ZRN_Status result = ZRN_STATUS_OK;
    // Threads that call at the same time wait here until the rows are in. The result is static, so
    // later calls return the outcome of the first one, a failure included, without another
    // attempt.
    std::call_once(once, [] {
        using F = ZRN_MessageFactory;
        const int32_t p = ZRN_PROTOCOL_ZOV;
        auto codec = &ZRN_MessageZov::Create;
        auto sequence = &ZRN_MessageSequenceZov::Create;
        const ZRN_MessageFactoryRow rows[] = {
            F::Create(ZRN_MessageFactoryRow::ZRN_DIRECT, ZRN_MESSID_ZOV_FRAME, ZRN_MESSID_ZOV_FRAME, codec),
            F::Unsupported(p, ID_DEFAULTS_GET, ID_DEFAULTS_GET),
            F::Unsupported(p, ID_ID_LINE_FIRST, ID_ID_LINE_LAST),
            F::Unsupported(p, ID_USER_SET, ID_USER_SET),
            F::Create(p, ID_PROPERTIES_GET, ID_PROPERTIES_GET, sequence),
            F::Create(p, ID_BUFFER_WRITE, ID_BUFFER_READ, sequence),
            F::Create(p, ID_RESET, ID_RESET, sequence),
            F::Create(p, ID_MODE_SET, ID_MODE_SET, sequence),
            F::Create(p, ID_SEQUENCE_2005, ID_SEQUENCE_2005, sequence),
            F::Create(p, ID_FILE_INSTALL, ID_CONSOLE_COMMAND, sequence),
            F::Create(p, ID_ZOOM_SPEED_DEFAULT_SET, ID_ZOOM_SPEED_DEFAULT_SET, codec, FEATURE_ZOOM_SPEED),
            F::Create(p, ZRN_MessageFactoryRow::ZRN_ANY_FIRST, ZRN_MessageFactoryRow::ZRN_ANY_LAST, codec),
        };
        result = F::Register(rows, sizeof(rows) / sizeof(rows[0]));
        // ----- The serial boot and the serial installs: their own block of rows -----
        if (result == ZRN_STATUS_OK) result = RegisterSerialInstallFactoryRows();
    });
    return result;
}

// A counter of 0 gives 48, 159 gives 207 and 160 gives 48 again, so a number repeats after 160
// messages. The largest still fits the one-byte form of a var-int, which ends at 247.
uint32_t ZRN_MessageZov::TakeSequenceNumber() { return g_sequenceCounter.fetch_add(1) % 160 + 48; }

ZRN_Status ZRN_MessageZov::MakeIndexedItemId(uint32_t itemId, uint32_t index, uint32_t& indexedId) {
    indexedId = 0;
    // The index goes into the upper 16 bits: item 133 with index 2 gives 133 + 131072 = 131205. An
    // index of 65536 would be shifted out entirely and name the plain item. The id itself must
    // have its upper half clear, since the two are added.
    if (index > 0xFFFFu) {
        ZRN_LOG(ZRN_LOG_ERROR, L"MessageZov - Item index %u of %S does not fit in 16 bits", index,
                GetItemIdText(itemId).c_str());
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    indexedId = itemId + (index << 16);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageZov::GetItemOffset(uint32_t itemId, uint32_t first1, uint32_t last1, uint32_t first2,
                                         uint32_t last2, int32_t& offset) {
    // The offset counts from the start of the range that matched, so with 133 to 220 and 290 to
    // 297, both 134 and 291 give 1. The first range wins where the two overlap, and -1 stays when
    // neither holds the id.
    offset = -1;
    if (itemId >= first1 && itemId <= last1) {
        offset = static_cast<int32_t>(itemId - first1);
        return ZRN_STATUS_OK;
    }
    if (itemId >= first2 && itemId <= last2) {
        offset = static_cast<int32_t>(itemId - first2);
        return ZRN_STATUS_OK;
    }
    return ZRN_STATUS_NO_MORE_ITEMS;
}

ZRN_Status ZRN_MessageZov::AssignSequenceNumber() {
    SetSequenceNumber(TakeSequenceNumber());
    SetSequenceAssigned(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageZov::Reset() {
    const ZRN_Status st = ZRN_MessagePhysical::Reset();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ClearRawBuffer();  // an idle object keeps no frame (it may have held a password)
    m_resultItems.clear();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageZov::ReturnToPool() {
    // Done before the object goes back, because from Return on another Create may hand it out;
    // nothing of it may be touched after that.
    ReleaseChildren();
    ZRN_MessageZov* self = this;
    return Pool().Return(self);
}

ZRN_Status ZRN_MessageZov::ScanRawReadBufferForNextMessage(uint8_t*, uint32_t&, uint32_t& bytesNeeded,
                                                           uint32_t& frameLength) {
    bytesNeeded = 0;
    frameLength = 0;
    return ZRN_STATUS_NOT_IMPLEMENTED;
}

// Extra response time.

uint32_t ZRN_MessageZov::GetExtraTimeout() {
    uint32_t extra = 0;
    // Skips the five start bytes and walks the frame to its kind. With no options, number 48 and a
    // set request, the values read are 0, 48 and 2. The helper for file requests reads on from the
    // index left here.
    SetReadIndex(sizeof(kStart));
    uint32_t count = 0;
    ZRN_Status st = ReadVarUint(count);
    for (uint32_t i = 0; st == ZRN_STATUS_OK && i < count; ++i) {
        uint32_t option = 0;
        uint32_t length = 0;
        st = ReadVarUint(option);
        if (st == ZRN_STATUS_OK) st = ReadVarUint(length);
        if (st == ZRN_STATUS_OK) st = ReadBytes(nullptr, length);
    }
    uint32_t number = 0;
    uint32_t kind = 0;
    if (st == ZRN_STATUS_OK) st = ReadVarUint(number);
    if (st == ZRN_STATUS_OK) st = ReadVarUint(kind);
    if (st != ZRN_STATUS_OK) {
        // A frame that cannot be read up to its kind gets no extra time; the failure does not
        // reach the caller.
        ZRN_FAIL(st);
    } else if (kind == ZRN_ZOV_SET_REQUEST) {
        extra = GetSetRequestExtraTimeout();
    } else if (kind == ZRN_ZOV_FILE_REQUEST) {
        extra = GetFileRequestExtraTimeout();
    }
    SetReadIndex(0);
    return extra;
}

uint32_t ZRN_MessageZov::GetSetRequestExtraTimeout() {
    uint32_t count = 0;
    GetArgCount(count);
    // The arguments are pairs of item id and value, so only the even ones are ids. The first video
    // output item settles it: three of them still give 7000, not three times as much.
    for (uint32_t i = 0; i < count; i += 2) {
        ZRN_Variant arg;
        int32_t item = 0;
        if (GetArg(i, arg) == ZRN_STATUS_OK && arg.GetInt32(item) == ZRN_STATUS_OK &&
            IsVideoOutputItem(static_cast<uint32_t>(item)))
            return 7000;
    }
    return 0;
}

uint32_t ZRN_MessageZov::GetFileRequestExtraTimeout() {
    uint32_t operation = 0;
    uint32_t fileType = 0;
    // Needs the read index just behind the frame kind, where GetExtraTimeout leaves it. From there
    // follow the operation, the file type and, for the operations log, the log type.
    ZRN_Status st = ReadVarUint(operation);
    if (st == ZRN_STATUS_OK && operation != ZRN_ZOV_FILE_OPEN_READ) return 0;
    if (st == ZRN_STATUS_OK) st = ReadVarUint(fileType);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        return 0;
    }
    if (fileType == ZRN_ZMFTID_CONFIGURATION) return 5000;
    if (fileType != ZRN_ZMFTID_OPERATIONS_LOG) return 0;
    uint32_t logType = 0;
    st = ReadVarUint(logType);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        return 5000;
    }
    return logType == ZRN_OLT_PERSISTENT ? 10000 : 5000;
}

// Frame writers.

ZRN_Status ZRN_MessageZov::WriteFrameHeader() {
    const ZRN_Address& address = GetAddress();
    ZRN_MacAddress filter;
    address.GetMacFilter(filter);
    const std::vector<ZRN_MacAddress>& ignored = address.GetIgnoredMacs();
    const bool broadcast = address.GetProtocolBroadcast();
    const int32_t delay = address.GetResponseDelayMax();
    // The option count stands ahead of the options, so it is worked out first: broadcast on, no
    // filter, two ignored addresses and no delay give 1 + 0 + 2 + 0 = 3. The conditions must match
    // those of the writes below, or a reader would take the sequence number for an option or the
    // reverse.
    const uint32_t options = (broadcast ? 1u : 0u) + (filter.IsSet() ? 1u : 0u) +
                             static_cast<uint32_t>(ignored.size()) + (delay != 0 ? 1u : 0u);

    ClearLogText();
    ClearRawBuffer();
    if (!IsSequenceAssigned()) AssignSequenceNumber();

    std::wstring trace;
    trace.reserve(128);
    ZRN_ZovTrace::Field(trace, L"<ZOV><AdrOpt=", options, L">");
    ZRN_Status st = WriteBytes(kStart, sizeof(kStart));
    if (st == ZRN_STATUS_OK) st = WriteVarUint(options);
    if (st == ZRN_STATUS_OK && broadcast) {
        st = WriteVarUint(ZRN_ZOV_OPTION_BROADCAST);
        if (st == ZRN_STATUS_OK) st = WriteVarUint(0);
        trace += L"<Broadcast>";
    }
    if (st == ZRN_STATUS_OK && filter.IsSet()) {
        st = WriteVarUint(ZRN_ZOV_OPTION_MAC_FILTER);
        if (st == ZRN_STATUS_OK) st = WriteVarUint(ZRN_MacAddress::GetLength());
        if (st == ZRN_STATUS_OK) st = WriteBytes(filter.GetBytes(), ZRN_MacAddress::GetLength());
        trace += L"<Mac=" + filter.ToString() + L">";
    }
    for (size_t i = 0; st == ZRN_STATUS_OK && i < ignored.size(); ++i) {
        st = WriteVarUint(ZRN_ZOV_OPTION_MAC_IGNORE);
        if (st == ZRN_STATUS_OK) st = WriteVarUint(ZRN_MacAddress::GetLength());
        if (st == ZRN_STATUS_OK) st = WriteBytes(ignored[i].GetBytes(), ZRN_MacAddress::GetLength());
        trace += L"<MacIgnore=" + ignored[i].ToString() + L">";
    }
    if (st == ZRN_STATUS_OK && delay != 0) {
        const uint32_t value = static_cast<uint32_t>(delay);
        // Low byte first, unlike the big-endian typed values: 1000 is 0x3E8 and goes out as E8 03
        // 00 00. Shifts keep this order on a host of either endianness.
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        st = WriteVarUint(ZRN_ZOV_OPTION_RESPONSE_DELAY);
        if (st == ZRN_STATUS_OK) st = WriteVarUint(4);
        if (st == ZRN_STATUS_OK) st = WriteBytes(bytes, 4);
        ZRN_ZovTrace::Field(trace, L"<RespDelayMax=", value, L">");
    }
    if (st == ZRN_STATUS_OK) st = WriteVarUint(GetSequenceNumber());
    ZRN_ZovTrace::Field(trace, L"<Seq=", GetSequenceNumber(), L">");
    m_logText << trace;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageZov::WriteGetRequest() {
    uint32_t count = 0;
    GetArgCount(count);
    // All arguments are converted before the first write, so one that cannot be converted fails
    // while the raw buffer and the sequence number are still untouched.
    std::vector<uint32_t> items(count);
    for (uint32_t i = 0; i < count; ++i) {
        const ZRN_Status st = GetArgUint(i, items[i]);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    const ZRN_Status st = WriteGetItems(items.data(), count);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageZov::WriteGetRequestForItems(uint32_t count, const uint32_t* itemIds) {
    if (count > 0 && !itemIds) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Status st = SetUintArgList(std::vector<uint32_t>(itemIds, itemIds + count));
    if (st == ZRN_STATUS_OK) st = WriteGetRequest();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageZov::WriteGetItems(const uint32_t* itemIds, uint32_t count) {
    ZRN_Status st = WriteFrameHeader();
    if (st == ZRN_STATUS_OK) st = WriteVarUint(ZRN_ZOV_GET_REQUEST);
    if (st == ZRN_STATUS_OK) st = WriteVarUint(count);
    std::wstring trace;
    trace.reserve(64 + 40 * static_cast<size_t>(count < 100 ? count : 100));
    ZRN_ZovTrace::Field(trace, L"<GetRequest><", count, L">");
    for (uint32_t i = 0; st == ZRN_STATUS_OK && i < count; ++i) {
        st = WriteVarUint(itemIds[i]);
        NoteSecretItem(itemIds[i]);
        ZRN_ZovTrace::Item(trace, itemIds[i]);
        trace += L'>';
    }
    m_logText << trace;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageZov::WriteSetRequestStart(uint32_t count) {
    // The count is in the frame before any item is, so the caller must follow with exactly that
    // many calls of the item writers.
    ZRN_Status st = WriteFrameHeader();
    if (st == ZRN_STATUS_OK) st = WriteVarUint(ZRN_ZOV_SET_REQUEST);
    if (st == ZRN_STATUS_OK) st = WriteVarUint(count);
    std::wstring trace;
    ZRN_ZovTrace::Field(trace, L"<SetRequest><", count, L">");
    m_logText << trace;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageZov::WriteIntegerItem(uint32_t itemId, int32_t value) {
    uint32_t type;
    uint32_t bytes;
    // The ranges are signed, so 127 takes one byte but 200 already takes two, 00 C8, and -129
    // becomes FF 7F. The branches run from narrow to wide, so the first that fits is the smallest.
    if (value >= -128 && value <= 127) {
        type = ZRN_ZOV_TYPE_INT8;
        bytes = 1;
    } else if (value >= -32768 && value <= 32767) {
        type = ZRN_ZOV_TYPE_INT16;
        bytes = 2;
    } else if (value >= -8388608 && value <= 8388607) {
        type = ZRN_ZOV_TYPE_INT24;
        bytes = 3;
    } else {
        type = ZRN_ZOV_TYPE_INT32;
        bytes = 4;
    }
    // Marked ahead of the writes, so that a frame whose write fails halfway is already barred from
    // the dump.
    NoteSecretItem(itemId);
    ZRN_Status st = WriteVarUint(itemId);
    if (st == ZRN_STATUS_OK) st = WriteVarUint(type);
    const uint32_t word = static_cast<uint32_t>(value);
    // Highest byte first: 70000 is 0x011170 and goes out in three bytes as 01 11 70. The unsigned
    // copy makes the shifts of a negative value plain bit moves.
    for (int32_t i = static_cast<int32_t>(bytes) - 1; st == ZRN_STATUS_OK && i >= 0; --i) st = WriteUint8(word >> (8 * i));
    std::wstring trace;
    trace.reserve(64);
    ZRN_ZovTrace::Item(trace, itemId);
    trace += L"==";
    if (ZRN_ZovTrace::IsPassword(itemId)) ZRN_ZovTrace::Redacted(trace, bytes);
    else ZRN_ZovTrace::Field(trace, L"", value, L"");
    trace += L'>';
    m_logText << trace;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageZov::WriteTextItem(uint32_t itemId, const std::wstring& text) {
    std::string utf8;
    // Converted before anything is written, so a text that fails leaves no half item in the frame.
    ZRN_Status st = WideToUtf8(text.c_str(), utf8, ZRN_CONVERT_REPLACE_FAIL);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    NoteSecretItem(itemId);
    st = WriteVarUint(itemId);
    if (st == ZRN_STATUS_OK) st = WriteVarUint(ZRN_ZOV_TYPE_TEXT);
    // The length counts UTF-8 bytes, not characters: a text of one é has length 2.
    if (st == ZRN_STATUS_OK) st = WriteVarUint(static_cast<uint32_t>(utf8.size()));
    if (st == ZRN_STATUS_OK) st = WriteBytes(utf8.data(), static_cast<uint32_t>(utf8.size()));
    std::wstring trace;
    trace.reserve(64);
    ZRN_ZovTrace::Item(trace, itemId);
    trace += L"==";
    ZRN_ZovTrace::Text(trace, itemId, text, utf8.size(), true);
    trace += L'>';
    m_logText << trace;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageZov::WriteBytesItem(uint32_t itemId, const std::string& bytes) {
    NoteSecretItem(itemId);
    ZRN_Status st = WriteVarUint(itemId);
    if (st == ZRN_STATUS_OK) st = WriteVarUint(ZRN_ZOV_TYPE_BYTES);
    if (st == ZRN_STATUS_OK) st = WriteVarUint(static_cast<uint32_t>(bytes.size()));
    if (st == ZRN_STATUS_OK) st = WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::wstring trace;
    trace.reserve(64);
    ZRN_ZovTrace::Item(trace, itemId);
    trace += L"==";
    ZRN_ZovTrace::Bytes(trace, itemId, bytes);
    trace += L'>';
    m_logText << trace;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

void ZRN_MessageZov::NoteSecretItem(uint32_t itemId) {
    // Only ever switches the dump off: one secret item bars the whole frame, whatever plain items
    // come before or after it.
    if (ZRN_ZovTrace::IsSecret(itemId)) SetDumpForm(ZRN_DUMP_NONE);
}
