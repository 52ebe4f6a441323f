// ZRN_MessageNtcip: pool, factory rows, request-ids, the SNMPv1 message in BER and its masking.
#include "ntcip/MessageNtcip.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include "camera/DeviceSideFeed.h"
#include "comm/MessageFactory.h"
#include "comm/ObjectPool.h"
#include "core/LogSite.h"
#include "ntcip/Mib.h"
#include "ntcip/MibObject.h"
#include "ntcip/MessageNtcipHdlc.h"
#include "ntcip/MessageSequenceNtcip.h"
#include "ntcip/NtcipCommunity.h"

ZRN_SOURCE_FILE();

namespace {

// The pool is built on first use, so Create and ReturnToPool share one instance without depending
// on the order in which static objects are constructed.
ZRN_ObjectPool<ZRN_MessageNtcip>& Pool() {
    static ZRN_ObjectPool<ZRN_MessageNtcip> pool(L"MsgNtcip");
    return pool;
}

// The process-wide request-id counter: the next request-id less one, 0 to 199.
std::atomic<uint32_t> g_requestIdCounter{0};

// The tags ReadTag lets through: INTEGER, OCTET STRING, NULL, OBJECT IDENTIFIER, SEQUENCE, Counter
// and the four PDU kinds A0 to A3. Other SNMPv1 tags, such as Gauge (42), TimeTicks (43) or the
// Trap-PDU (A4), end the parse as a bad message.
bool IsAcceptedTag(uint32_t tag) {
    switch (tag) {
        case 0x02: case 0x04: case 0x05: case 0x06: case 0x30: case 0x41:
        case 0xA0: case 0xA1: case 0xA2: case 0xA3:
            return true;
        default:
            return false;
    }
}

// Tells a well-formed message that carries an error from one that could not be parsed. The readers
// let the first kind run on to their length checks and stop at once for the second. The test
// relies on the statuses from tooBig to genericError being consecutive.
bool IsSnmpError(ZRN_Status st) {
    return st >= ZRN_STATUS_SNMP_ERROR_STATUS_TOO_BIG && st <= ZRN_STATUS_SNMP_ERROR_STATUS_GENERIC_ERROR;
}

std::wstring Widen(const std::string& bytes) { return std::wstring(bytes.begin(), bytes.end()); }

// Reads a BER length at i (short form or 1 to 4 long-form octets) for the masking, which must
// not trust the bytes: 1 read, 0 the bytes end, -1 not a length.
int ReadLengthAt(const uint8_t* data, uint32_t length, uint32_t& i, uint32_t& value) {
    if (i >= length) return 0;
    const uint8_t first = data[i++];
    if (first < 0x80) {
        value = first;
        return 1;
    }
    // 81 C8 gives n = 1 and the value 200; 82 01 2C gives 300. The indefinite form 80 gives n = 0
    // and is no length. Four octets are the most the 32-bit value can hold.
    const uint32_t n = first & 0x7Fu;
    if (n == 0 || n > 4) return -1;
    value = 0;
    for (uint32_t k = 0; k < n; ++k) {
        if (i >= length) return 0;
        value = (value << 8) | data[i++];
    }
    return 1;
}

}  // namespace

// The masked dump form applies from the start. Reset repeats both settings for a pooled message,
// whose community a parse may have replaced.
ZRN_MessageNtcip::ZRN_MessageNtcip() : m_community(ZRN_NtcipCommunity::Get()) { SetDumpForm(ZRN_DUMP_MASKED); }

ZRN_MessageNtcip::~ZRN_MessageNtcip() = default;

// The heap is used only when the pool gives no message. On failure out stays null. The message id
// plays no part here.
ZRN_Status ZRN_MessageNtcip::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = nullptr;
    ZRN_MessageNtcip* message = Pool().Get();
    if (!message) message = new (std::nothrow) ZRN_MessageNtcip;
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

// Loading the MIB and registering the rows happen once per process. A failed status is kept and
// returned again by later calls, without another try, and a MIB that does not load means no row is
// registered. ApplySetting runs on every call, even after a failure.
ZRN_Status ZRN_MessageNtcip::RegisterFactoryRows() {
    static std::once_flag once;
    static ZRN_Status result = ZRN_STATUS_OK;
    std::call_once(once, [] {
        result = ZRN_Mib::LoadNtcip1205();
        if (result != ZRN_STATUS_OK) return;
        using F = ZRN_MessageFactory;
        using Row = ZRN_MessageFactoryRow;
        std::vector<Row> rows = {
            F::Create(Row::ZRN_DIRECT, ZRN_MESSID_NTCIP, ZRN_MESSID_NTCIP, &ZRN_MessageNtcip::Create),
            F::Create(Row::ZRN_DIRECT, ZRN_MESSID_NTCIP_HDLC, ZRN_MESSID_NTCIP_HDLC, &ZRN_MessageNtcipHdlc::Create),
        };
        // Operations an NTCIP camera does not have: answered from what the camera object holds.
        static const ZRN_eMessageId kUnsupported[][2] = {
            {72, 73},   {131, 131}, {145, 145}, {171, 171}, {175, 177}, {181, 189}, {191, 199},
            {207, 207}, {211, 218}, {220, 221}, {225, 231}, {234, 238}, {240, 243}, {247, 248},
            {0x2008, 0x2008},
        };
        // Both protocols get the same layout: 16, 17 and 112 create a sequence, the listed ranges
        // are marked unsupported, and the row from ZRN_ANY_FIRST to ZRN_ANY_LAST names the
        // protocol's own message class.
        for (int32_t protocol : {ZRN_PROTOCOL_NTCIP, ZRN_PROTOCOL_NTCIP_HDLC}) {
            rows.push_back(F::Create(protocol, 16, 17, &ZRN_MessageSequenceNtcip::Create));
            rows.push_back(F::Create(protocol, 112, 112, &ZRN_MessageSequenceNtcip::Create));
            for (const auto& range : kUnsupported) rows.push_back(F::Unsupported(protocol, range[0], range[1]));
            rows.push_back(F::Create(protocol, Row::ZRN_ANY_FIRST, Row::ZRN_ANY_LAST,
                                     protocol == ZRN_PROTOCOL_NTCIP ? &ZRN_MessageNtcip::Create
                                                                    : &ZRN_MessageNtcipHdlc::Create));
        }
        result = F::Register(rows.data(), rows.size());
        if (result != ZRN_STATUS_OK) return;
        // The device side: SNMP in datagrams, HDLC frames on a serial line.
        for (int32_t protocol : {ZRN_PROTOCOL_NTCIP, ZRN_PROTOCOL_NTCIP_HDLC})
            ZRN_DeviceSideFeed::RegisterProtocol(protocol, ZRN_MESSID_NTCIP, ZRN_MESSID_NTCIP_HDLC);
    });
    ZRN_NtcipCommunity::ApplySetting();
    if (result != ZRN_STATUS_OK) return ZRN_FAIL(result);
    return ZRN_STATUS_OK;
}

// Draws the next request-id without a lock. A failed exchange reloads current, so two messages
// initialised at once get different counter values. A counter of 199 gives id 200 and goes back to
// 0, so the next id is 1. Ids repeat after MAX_REQUEST_ID draws, and 0 is not among them.
ZRN_Status ZRN_MessageNtcip::Init() {
    uint32_t current = g_requestIdCounter.load();
    while (!g_requestIdCounter.compare_exchange_weak(current, (current + 1) % MAX_REQUEST_ID)) {
    }
    SetSequenceNumber(current % MAX_REQUEST_ID + 1);
    SetSequenceAssigned(true);
    return ZRN_STATUS_OK;
}

// Brings a used message back to its starting state. The community must be fetched again, because a
// parse overwrites it with the one received. The identifier lists and the device-side flag must go
// too, or a reused message could echo bindings of an earlier request and let any community
// through.
ZRN_Status ZRN_MessageNtcip::Reset() {
    const ZRN_Status st = ZRN_MessagePhysical::Reset();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_community = ZRN_NtcipCommunity::Get();
    m_version = 0;
    m_errorStatus = 0;
    m_errorIndex = 0;
    m_requestIdUnsigned = false;
    m_pduType = ZRN_PDU_NONE;
    m_mappedPduType = ZRN_PDU_NONE;
    m_receivedOids.clear();
    m_echoOids.clear();
    m_tooManyBindings = false;
    m_deviceSideParse = false;
    SetDumpForm(ZRN_DUMP_MASKED);
    return ZRN_STATUS_OK;
}

// Children are released first, while the message still belongs to the caller. After Return the
// pool may hand it out again, so nothing may touch it from then on.
ZRN_Status ZRN_MessageNtcip::ReturnToPool() {
    ReleaseChildren();
    ZRN_MessageNtcip* self = this;
    return Pool().Return(self);
}

// With 30 2A at the start and ten bytes present, the length is 42, the whole message 44 bytes, and
// 34 are still needed. A header that ends inside its length field also takes the whole-buffer
// branch, as does a length above BUFFER_SIZE.
ZRN_Status ZRN_MessageNtcip::CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count,
                                                                    uint32_t& bytesNeeded, uint32_t& minimumLength) {
    bytesNeeded = 0;
    minimumLength = 0;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // A message is one SEQUENCE: its header gives its length. Bytes that do not begin one are
    // taken whole, and the parse refuses them.
    uint32_t i = 1;
    uint32_t length = 0;
    if (count == 0 || buffer[0] != ZRN_BER_SEQUENCE || ReadLengthAt(buffer, count, i, length) != 1 ||
        length > BUFFER_SIZE) {
        minimumLength = count;
        return ZRN_STATUS_OK;
    }
    minimumLength = i + length;
    bytesNeeded = minimumLength > count ? minimumLength - count : 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::CalculateMinBytesToReadForResponse(uint8_t*, uint32_t&, int32_t& bytesNeeded,
                                                                 uint32_t& total) {
    bytesNeeded = 0;
    total = 0;
    return ZRN_STATUS_NOT_IMPLEMENTED;
}

ZRN_Status ZRN_MessageNtcip::ScanRawReadBufferForNextMessage(uint8_t*, uint32_t&, uint32_t& bytesNeeded,
                                                             uint32_t& frameLength) {
    // A datagram is one message: the transport parses whatever it holds.
    bytesNeeded = 0;
    frameLength = 0;
    return ZRN_STATUS_NOT_IMPLEMENTED;
}

ZRN_Status ZRN_MessageNtcip::ParseRawReadBufferForAResponse() {
    const ZRN_Status st = ParseMessage();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Checks only the outer header: a SEQUENCE whose length accounts for exactly the bytes that
// remain. No results, community or PDU type are set, unlike on the reply path, which parses
// everything. The read index returns to 0 so that a later read starts at the tag again.
ZRN_Status ZRN_MessageNtcip::ParseRawReadBufferForARequest() {
    SetReadIndex(0);
    uint32_t tag = 0, length = 0;
    ZRN_Status st = ReadTagAndLength(tag, length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (tag != ZRN_BER_SEQUENCE || length != BytesLeftToRead()) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    SetReadIndex(0);
    return ZRN_STATUS_OK;
}

// Whoever sets m_deviceSideParse takes over the check, because the parse then goes on with any
// community.
bool ZRN_MessageNtcip::AcceptCommunity(const std::string& community) const {
    // The device side checks the community against its link's once it knows the request's kind.
    if (m_deviceSideParse) return true;
    return ZRN_NtcipCommunity::IsAccepted(community);
}

// ================================================================================== masking

bool ZRN_MessageNtcip::FindCommunity(const uint8_t* data, uint32_t length, uint32_t& offset, uint32_t& count,
                                     bool& knownClean) {
    // Walks the bytes directly instead of through ReadTagAndLength, which refuses a length that
    // runs past the end, as it does when only the first part of a message is given. knownClean
    // tells two kinds of false apart: true when the bytes end before the first community octet, so
    // there is nothing to mask, and false when the layout is not recognised, so the community
    // could be anywhere.
    offset = 0;
    count = 0;
    knownClean = true;
    if (!data || length == 0) return false;
    knownClean = false;
    if (data[0] != ZRN_BER_SEQUENCE) return false;
    uint32_t i = 1;
    uint32_t value = 0;
    // The message's length, the version INTEGER, then the community's tag and length.
    int r = ReadLengthAt(data, length, i, value);
    // A length field cut short (0) means that the community lies beyond the bytes; a malformed one
    // (-1) leaves the layout unknown.
    if (r <= 0) {
        knownClean = r == 0;
        return false;
    }
    if (i >= length) {
        knownClean = true;
        return false;
    }
    if (data[i++] != ZRN_BER_INTEGER) return false;
    r = ReadLengthAt(data, length, i, value);
    if (r <= 0 || value == 0 || value > 5) {
        knownClean = r == 0;
        return false;
    }
    // Equality counts as cut short too: with one version octet and one byte left, no byte remains
    // for the community's tag, and the read of data[i++] below would run past the end.
    if (value >= length - std::min(i, length)) {
        knownClean = true;  // the bytes end inside the version
        return false;
    }
    i += value;
    if (data[i++] != ZRN_BER_OCTET_STRING) return false;
    r = ReadLengthAt(data, length, i, value);
    if (r <= 0) {
        knownClean = r == 0;
        return false;
    }
    offset = i;
    // A community cut off by the end of the bytes is still reported, with the octets present: an
    // announced length of 6 with 4 bytes left gives 4.
    count = std::min(value, length - i);
    return true;
}

// If the community is found, its octets are overwritten and the rest stays readable. If the layout
// is unknown, everything is overwritten. If the bytes end before the community, neither applies.
// MaskOccurrences runs in all three cases.
void ZRN_MessageNtcip::MaskSnmpBytes(uint8_t* data, uint32_t length) {
    uint32_t offset = 0, count = 0;
    bool clean = false;
    if (FindCommunity(data, length, offset, count, clean)) {
        std::memset(data + offset, ZRN_NtcipCommunity::MASK_BYTE, count);
    } else if (!clean) {
        std::memset(data, ZRN_NtcipCommunity::MASK_BYTE, length);
    }
    ZRN_NtcipCommunity::MaskOccurrences(data, length);
}

// Works on a copy, so the bytes to be sent or parsed keep the real community. Null data becomes
// zeros of the given length, which do not begin a SEQUENCE and so come out as mask bytes
// throughout.
void ZRN_MessageNtcip::MaskDumpBytes(const uint8_t* data, uint32_t length, std::vector<uint8_t>& masked) const {
    if (data) masked.assign(data, data + length);
    else masked.assign(length, 0);
    MaskSnmpBytes(masked.data(), length);
}

// ================================================================================== writing

ZRN_Status ZRN_MessageNtcip::WriteTagAndLength(uint32_t tag, uint32_t length) {
    uint32_t position = GetByteCount();
    const ZRN_Status st = InsertTagAndLength(position, tag, length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Lets a header be put in front of content already written. The content's size is known only then,
// and the header's own size depends on it: 2 octets for a length below 128, up to 6 above. Content
// behind position moves, so nested elements are wrapped from the inside out.
ZRN_Status ZRN_MessageNtcip::InsertTagAndLength(uint32_t position, uint32_t tag, uint32_t length) {
    if (tag > 255) return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    uint8_t octets[6];
    uint32_t n = 0;
    octets[n++] = static_cast<uint8_t>(tag);
    if (length < 0x80) {
        octets[n++] = static_cast<uint8_t>(length);
    } else {
        // Counts the octets the length needs: 200 takes one (81 C8), 300 takes two (82 01 2C). The
        // bound of 4 also stops the shift from reaching 32, which would be undefined.
        uint32_t bytes = 1;
        while (bytes < 4 && (length >> (8 * bytes)) != 0) ++bytes;
        octets[n++] = static_cast<uint8_t>(0x80 + bytes);
        for (uint32_t k = bytes; k > 0; --k) octets[n++] = static_cast<uint8_t>(length >> (8 * (k - 1)));
    }
    for (uint32_t k = 0; k < n; ++k) {
        const ZRN_Status st = InsertUint8(position, octets[k]);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Drops leading octets that only repeat the sign. 127 goes out as 7F, 128 as 00 80 because a lone
// 80 would read as -128, and -129 as FF 7F. One octet always stays, so 0 is written as 00.
ZRN_Status ZRN_MessageNtcip::WriteInteger(int32_t value) {
    uint8_t bytes[4];
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * (3 - k)));
    uint32_t first = 0;
    // The fewest octets of the two's complement.
    while (first < 3 && ((bytes[first] == 0x00 && !(bytes[first + 1] & 0x80)) ||
                         (bytes[first] == 0xFF && (bytes[first + 1] & 0x80))))
        ++first;
    ZRN_Status st = WriteTagAndLength(ZRN_BER_INTEGER, 4 - first);
    if (st == ZRN_STATUS_OK) st = WriteBytes(bytes + first, 4 - first);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Below 2^31 WriteInteger does the work and the tag it wrote at start is replaced, which is why
// start is taken before the write. 2^31 itself gets the content 00 80 00 00 00, the five-octet
// form that ReadIntegerContent reports as unsigned.
ZRN_Status ZRN_MessageNtcip::WriteUnsigned(uint32_t tag, uint32_t value) {
    if (value < 0x80000000u) {
        // The same octets as the INTEGER of that value, under the tag given.
        const uint32_t start = GetByteCount();
        ZRN_Status st = WriteInteger(static_cast<int32_t>(value));
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        GetRawBuffer()[start] = static_cast<uint8_t>(tag);
        return ZRN_STATUS_OK;
    }
    // From 2^31 on a leading 00 keeps the value positive.
    const uint8_t bytes[5] = {0, static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    ZRN_Status st = WriteTagAndLength(tag, 5);
    if (st == ZRN_STATUS_OK) st = WriteBytes(bytes, 5);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::WriteOctetString(const std::string& bytes) {
    // Checked before the casts below, so that a huge size cannot be cut down to a small length.
    if (bytes.size() > BUFFER_SIZE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Status st = WriteTagAndLength(ZRN_BER_OCTET_STRING, static_cast<uint32_t>(bytes.size()));
    if (st == ZRN_STATUS_OK && !bytes.empty()) st = WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::WriteObjectIdentifier(const ZRN_ObjectIdentifier& oid) {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    oid.GetEncoded(data, length);
    ZRN_Status st = WriteTagAndLength(ZRN_BER_OBJECT_IDENTIFIER, length);
    if (st == ZRN_STATUS_OK && length != 0) st = WriteBytes(data, length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// The variant's type picks the encoding. objectType matters only for 32-bit integers, where a
// counter object changes the tag to Counter. A signed -1 for a counter is taken as 4294967295 and
// needs five content octets. A type without a case fails before anything is written.
ZRN_Status ZRN_MessageNtcip::WriteValue(const ZRN_Variant& value, int32_t objectType) {
    const bool counter = objectType == ZRN_MibObjectDefinition::ZRN_TYPE_COUNTER;
    ZRN_Status st = ZRN_STATUS_OK;
    switch (value.GetType()) {
        case ZRN_VARIANT_TYPE_INT32: {
            int32_t v = 0;
            value.GetInt32(v);
            st = counter ? WriteUnsigned(ZRN_BER_COUNTER, static_cast<uint32_t>(v)) : WriteInteger(v);
            break;
        }
        case ZRN_VARIANT_TYPE_UINT32:
            st = WriteUnsigned(counter ? ZRN_BER_COUNTER : ZRN_BER_INTEGER, static_cast<uint32_t>(value.GetFirstWord()));
            break;
        case ZRN_VARIANT_TYPE_OCTET_STRING:
            st = WriteOctetString(value.GetOctetStringCopy());
            break;
        case ZRN_VARIANT_TYPE_NULL:
            st = WriteTagAndLength(ZRN_BER_NULL, 0);
            break;
        case ZRN_VARIANT_TYPE_OID: {
            ZRN_ObjectIdentifier copy;
            copy.Assign(value.GetOidCopy());
            st = WriteObjectIdentifier(copy);
            break;
        }
        default:
            return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Arguments come in groups: object id and index for the two Get requests, plus a value for a
// response or a Set. Each group becomes a SEQUENCE of identifier and value, with NULL as the value
// in a Get request. WritePdu wraps the finished list.
ZRN_Status ZRN_MessageNtcip::WriteVarBindList() {
    uint32_t stride = 0;
    switch (m_pduType) {
        case ZRN_PDU_GET_REQUEST:
        case ZRN_PDU_GET_NEXT_REQUEST:
            stride = 2;
            break;
        case ZRN_PDU_GET_RESPONSE:
        case ZRN_PDU_SET_REQUEST:
            stride = 3;
            break;
        default:
            return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }
    uint32_t count = 0;
    GetArgCount(count);
    for (uint32_t i = 0; i < count; i += stride) {
        m_logText << L"<Seq(OID Value)>";
        const uint32_t start = GetByteCount();
        uint32_t objectId = 0, index = 0;
        ZRN_Status st = GetArgUint(i, objectId);
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 1, index);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        ZRN_MibObject* object = nullptr;
        int32_t objectType = ZRN_MibObjectDefinition::ZRN_TYPE_INTEGER;
        // With object id 0, index is a position in m_echoOids and not an instance of an object.
        // objectType then keeps its INTEGER default, so the value is not tagged as a counter.
        if (objectId == 0 && index < m_echoOids.size()) {
            // A received identifier that is not in the table, echoed as it came.
            st = WriteObjectIdentifier(m_echoOids[index]);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            m_logText << L"<OID=" << m_echoOids[index] << L"=NoSuchName>";
        } else {
            st = ZRN_Mib::FindById(objectId, object);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            objectType = object->GetType();
            ZRN_ObjectIdentifier oid = object->GetIdentifier();
            // The index becomes the last sub-identifier: index 2 turns the object's identifier
            // into that identifier followed by .2.
            st = oid.AppendSubIdentifier(index);
            if (st == ZRN_STATUS_OK) st = WriteObjectIdentifier(oid);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            m_logText << L"<OID=" << oid << L"=" << Widen(object->GetName()) << L"." << index << L">";
        }
        ZRN_Variant value;
        if (stride == 2) {
            value.SetNull();
        } else {
            st = GetArg(i + 2, value);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        }
        st = WriteValue(value, objectType);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_logText << L"<value=" << value << L">";
        // start was the end of the buffer before this binding, so the difference is the size of
        // its identifier and value.
        st = InsertTagAndLength(start, ZRN_BER_SEQUENCE, GetByteCount() - start);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::WritePdu() {
    // A request-id read from five octets (2^31 and up) goes back in the same form.
    const uint32_t requestId = GetSequenceNumber();
    ZRN_Status st = m_requestIdUnsigned ? WriteUnsigned(ZRN_BER_INTEGER, requestId)
                                        : WriteInteger(static_cast<int32_t>(requestId));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (m_requestIdUnsigned) m_logText << L"<RequestID=" << requestId << L">";
    else m_logText << L"<RequestID=" << static_cast<int32_t>(requestId) << L">";
    if ((st = WriteInteger(m_errorStatus)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_logText << L"<ErrStat=" << m_errorStatus << L">";
    if ((st = WriteInteger(m_errorIndex)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_logText << L"<ErrIndex=" << m_errorIndex << L">";
    m_logText << L"<Seq(OIDList)>";
    const uint32_t start = GetByteCount();
    if ((st = WriteVarBindList()) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if ((st = InsertTagAndLength(start, ZRN_BER_SEQUENCE, GetByteCount() - start)) != ZRN_STATUS_OK)
        return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// m_pduType is the PDU's BER tag itself: it picks the log name and is later inserted in front of
// the PDU. The community goes into the buffer as it is, but into the log text only as the mask.
ZRN_Status ZRN_MessageNtcip::WriteMessageBody() {
    ZRN_Status st = WriteInteger(m_version);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_logText << L"<Ver=" << m_version << L">";
    if ((st = WriteOctetString(m_community)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_logText << L"<Community=" << ZRN_NtcipCommunity::MASK_TEXT << L">";
    switch (m_pduType) {
        case ZRN_PDU_GET_REQUEST: m_logText << L"<GetRequestPDU>"; break;
        case ZRN_PDU_GET_NEXT_REQUEST: m_logText << L"<GetNextRequestPDU>"; break;
        case ZRN_PDU_GET_RESPONSE: m_logText << L"<GetResponsePDU>"; break;
        case ZRN_PDU_SET_REQUEST: m_logText << L"<SetRequestPDU>"; break;
        default: return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    const uint32_t start = GetByteCount();
    if ((st = WritePdu()) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if ((st = InsertTagAndLength(start, static_cast<uint32_t>(m_pduType), GetByteCount() - start)) != ZRN_STATUS_OK)
        return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// The outer header goes in last, at position 0, which is right only because the buffer was cleared
// first. Request-id, error fields, version, community and arguments come from the message itself,
// so they must be set before the call. On failure the buffer can hold a partial message.
ZRN_Status ZRN_MessageNtcip::BuildMessage(int32_t pduType) {
    ClearRawBuffer();
    m_pduType = pduType;
    m_logText << L"<Seq>";
    ZRN_Status st = WriteMessageBody();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if ((st = InsertTagAndLength(0, ZRN_BER_SEQUENCE, GetByteCount())) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// ================================================================================== reading

ZRN_Status ZRN_MessageNtcip::ReadTag(uint32_t& tag) {
    uint8_t byte = 0;
    tag = 0;
    // Bytes that end where an element should begin are a bad message, as is any length that
    // runs past them: a piece of a datagram never fails the request it was read for.
    if (BytesLeftToRead() == 0) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    const ZRN_Status st = ReadUint8(byte);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!IsAcceptedTag(byte)) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    tag = byte;
    return ZRN_STATUS_OK;
}

// On success the read index stands at the first content octet and the length fits in the bytes
// left, which the content readers rely on. That covers the end of the buffer only. Whether an
// element also ends where its parent says is settled by the length comparisons in the callers.
ZRN_Status ZRN_MessageNtcip::ReadTagAndLength(uint32_t& tag, uint32_t& length) {
    length = 0;
    ZRN_Status st = ReadTag(tag);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint8_t first = 0;
    if (BytesLeftToRead() == 0) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    if ((st = ReadUint8(first)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (first < 0x80) {
        length = first;
    } else {
        // The indefinite form (80) and length fields of more than four octets are refused.
        const uint32_t n = first & 0x7Fu;
        if (n == 0 || n > 4 || n > BytesLeftToRead()) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        for (uint32_t k = 0; k < n; ++k) {
            uint8_t b = 0;
            if ((st = ReadUint8(b)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            length = (length << 8) | b;
        }
    }
    if (length > BytesLeftToRead()) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    return ZRN_STATUS_OK;
}

// value holds the bits of a signed or an unsigned number. isUnsigned, set only for five octets,
// tells the caller which of the two it is.
ZRN_Status ZRN_MessageNtcip::ReadIntegerContent(uint32_t length, uint32_t& value, bool& isUnsigned) {
    value = 0;
    isUnsigned = false;
    if (length == 0 || length > 5) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    uint8_t bytes[5] = {};
    ZRN_Status st = ReadBytes(bytes, length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (length == 5) {
        // Only a leading 00 may make a fifth octet: a value from 2^31 on, kept unsigned.
        if (bytes[0] != 0) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        value = (uint32_t{bytes[1]} << 24) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 8) | bytes[4];
        isUnsigned = true;
        return ZRN_STATUS_OK;
    }
    // The starting value does the sign extension: FF 7F starts from all ones and ends as FFFFFF7F,
    // which is -129, while 00 80 starts from 0 and ends as 128. Needless leading octets are
    // accepted, so 00 05 reads as 5.
    uint32_t v = (bytes[0] & 0x80) ? 0xFFFFFFFFu : 0;
    for (uint32_t k = 0; k < length; ++k) v = (v << 8) | bytes[k];
    value = v;
    return ZRN_STATUS_OK;
}

// Drops the unsigned flag, so a value from 2^31 on turns negative. For the version and the
// error-status such a value is then refused by the range checks in ReadMessageBody and ReadPdu.
ZRN_Status ZRN_MessageNtcip::ReadInteger(int32_t& value) {
    value = 0;
    uint32_t tag = 0, length = 0;
    ZRN_Status st = ReadTagAndLength(tag, length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (tag != ZRN_BER_INTEGER) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    uint32_t v = 0;
    bool isUnsigned = false;
    if ((st = ReadIntegerContent(length, v, isUnsigned)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    value = static_cast<int32_t>(v);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::ReadOctetStringContent(uint32_t length, std::string* bytes) {
    if (!bytes) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const ZRN_Status st = ReadString(*bytes, length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::ReadOctetString(std::string& bytes) {
    bytes.clear();
    uint32_t tag = 0, length = 0;
    ZRN_Status st = ReadTagAndLength(tag, length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (tag != ZRN_BER_OCTET_STRING) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    if ((st = ReadOctetStringContent(length, &bytes)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::ReadObjectIdentifierContent(uint32_t length, ZRN_ObjectIdentifier& oid) {
    oid.Clear();
    if (length > BytesLeftToRead()) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    // Has to come before the read, because the local array holds just MAX_ENCODED octets. This
    // case has its own status, apart from a bad message.
    if (length > ZRN_ObjectIdentifier::MAX_ENCODED) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    uint8_t bytes[ZRN_ObjectIdentifier::MAX_ENCODED];
    ZRN_Status st = ReadBytes(bytes, length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // An empty identifier or one that ends inside a sub-identifier makes the message malformed.
    if (oid.SetEncoded(bytes, length) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcip::ReadObjectIdentifier(ZRN_ObjectIdentifier& oid) {
    uint32_t tag = 0, length = 0;
    ZRN_Status st = ReadTagAndLength(tag, length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (tag != ZRN_BER_OBJECT_IDENTIFIER) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    if ((st = ReadObjectIdentifierContent(length, oid)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// The tag decides the variant's type. A Counter becomes unsigned whatever its size, so 41 01 05
// gives an unsigned 5; an INTEGER does so only in the five-octet form. SEQUENCE and PDU tags pass
// ReadTag but are no values and are refused here.
ZRN_Status ZRN_MessageNtcip::ReadValue(ZRN_Variant& value) {
    value.Clear();
    uint32_t tag = 0, length = 0;
    ZRN_Status st = ReadTagAndLength(tag, length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    switch (tag) {
        case ZRN_BER_INTEGER:
        case ZRN_BER_COUNTER: {
            uint32_t v = 0;
            bool isUnsigned = false;
            if ((st = ReadIntegerContent(length, v, isUnsigned)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            if (tag == ZRN_BER_COUNTER || isUnsigned) value.SetUint32(v);
            else value.SetInt32(static_cast<int32_t>(v));
            return ZRN_STATUS_OK;
        }
        case ZRN_BER_OCTET_STRING: {
            std::string bytes;
            if ((st = ReadOctetStringContent(length, &bytes)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            value.SetOctetString(bytes);
            return ZRN_STATUS_OK;
        }
        // Nothing is read past the header. Content octets after a NULL would stay unread, and the
        // length comparison in ReadVarBindList would refuse a binding that counts them.
        case ZRN_BER_NULL:
            value.SetNull();
            return ZRN_STATUS_OK;
        case ZRN_BER_OBJECT_IDENTIFIER: {
            ZRN_ObjectIdentifier oid;
            if ((st = ReadObjectIdentifierContent(length, oid)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            value.SetOid(oid);
            return ZRN_STATUS_OK;
        }
        default:
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
}

// Turns bindings into results in the grouping WriteVarBindList takes as arguments: object id,
// index and, for a response or a Set, the value. An unknown identifier, or a read-only object in a
// Set, is noted in m_errorStatus and reading goes on, so the form of the rest is still checked.
ZRN_Status ZRN_MessageNtcip::ReadVarBindList(uint32_t length) {
    const uint32_t end = GetReadIndex() + length;
    ZRN_Status st = ZRN_STATUS_OK;
    // A reply whose error-status refuses the request names the binding refused (1 the first).
    const int32_t refusedBinding = !m_deviceSideParse && m_errorStatus != 0 ? m_errorIndex : 0;
    for (uint32_t position = 0; GetReadIndex() < end; ++position) {
        uint32_t tag = 0, bindingLength = 0;
        if ((st = ReadTagAndLength(tag, bindingLength)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if (tag != ZRN_BER_SEQUENCE) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        m_logText << L"<Seq=" << bindingLength << L">";
        const uint32_t start = GetReadIndex();
        ZRN_ObjectIdentifier oid;
        if ((st = ReadObjectIdentifier(oid)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_logText << L"<OID=" << oid << L"=";

        ZRN_MibObject* object = nullptr;
        uint32_t index = 0;
        if (ZRN_Mib::FindByOid(oid, object, index) != ZRN_STATUS_OK) {
            index = 0;
            // Only the first problem is kept: with unknown names in bindings 2 and 4, status and
            // index stay those of binding 2. An error-status that came with the message is not
            // overwritten either.
            if (m_errorStatus == 0) {
                ZRN_LOG(ZRN_LOG_ERROR, L"SNMP message bad. OID %d not found", static_cast<int>(position + 1));
                m_errorStatus = ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME - ZRN_STATUS_SNMP_ERROR_STATUS_BASE;
                m_errorIndex = static_cast<int32_t>(position);
            }
            m_logText << L"NoSuchName>";
        } else {
            m_logText << Widen(object->GetName()) << L"." << index << L">";
            if (m_pduType == ZRN_PDU_SET_REQUEST && object->IsReadOnly() && m_errorStatus == 0) {
                ZRN_LOG(ZRN_LOG_ERROR, L"SNMP message bad. OID %d is READ_ONLY", static_cast<int>(position + 1));
                m_errorStatus = ZRN_STATUS_SNMP_ERROR_STATUS_READ_ONLY - ZRN_STATUS_SNMP_ERROR_STATUS_BASE;
                m_errorIndex = static_cast<int32_t>(position);
            }
        }
        if (refusedBinding > 0 && static_cast<int64_t>(position) + 1 == refusedBinding) {
            std::wostringstream detail;
            detail << L"SNMP binding " << refusedBinding << L", ";
            if (object)
                detail << Widen(object->GetName()) << L"." << index;
            else
                detail << oid;
            SetFailureDetail(detail.str());
        }

        ZRN_Variant value;
        if ((st = ReadValue(value)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_logText << L"<value=" << value << L">";
        // Compared before any result is added, so a binding that identifier and value do not fill
        // exactly leaves nothing of itself in the results.
        if (GetReadIndex() - start != bindingLength) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);

        const bool withValue = m_pduType == ZRN_PDU_GET_RESPONSE || m_pduType == ZRN_PDU_SET_REQUEST;
        if (m_deviceSideParse) {
            // The device side echoes identifiers it does not know and answers a request with
            // more bindings than a message holds with tooBig: keep reading past the limit.
            if (m_receivedOids.size() < MAX_RESULTS) m_receivedOids.push_back(oid);
            // Room is checked for the whole group, so the limit never leaves half a binding in the
            // results. Once it is reached, later bindings are skipped as well, because the count
            // no longer changes, but their bytes are still parsed.
            uint32_t results = 0;
            GetResultCount(results);
            if (results + (withValue ? 3u : 2u) > MAX_RESULTS) {
                m_tooManyBindings = true;
                continue;
            }
        }
        // An unknown identifier is stored as id 0 with index 0, which keeps the groups of the
        // bindings after it in place.
        st = AddResultUint(object ? object->GetId() : 0);
        if (st == ZRN_STATUS_OK) st = AddResultUint(index);
        if (st == ZRN_STATUS_OK && withValue) st = AddResult(value);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    // Covers an error-status that was received as well as one set in the loop. The callers
    // recognise it with IsSnmpError and finish their length checks before passing it on.
    if (m_errorStatus != 0) return static_cast<ZRN_Status>(ZRN_STATUS_SNMP_ERROR_STATUS_BASE + m_errorStatus);
    return st;
}

ZRN_Status ZRN_MessageNtcip::ReadPdu(uint32_t length) {
    const uint32_t start = GetReadIndex();
    uint32_t tag = 0, idLength = 0, requestId = 0;
    ZRN_Status st = ReadTagAndLength(tag, idLength);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (tag != ZRN_BER_INTEGER) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    if ((st = ReadIntegerContent(idLength, requestId, m_requestIdUnsigned)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The received id replaces any drawn by Init, so WritePdu on this message writes the same
    // number, and m_requestIdUnsigned keeps its form.
    SetSequenceNumber(requestId);
    SetSequenceAssigned(true);
    if (m_requestIdUnsigned) m_logText << L"<RequestID=" << requestId << L">";
    else m_logText << L"<RequestID=" << static_cast<int32_t>(requestId) << L">";
    if ((st = ReadInteger(m_errorStatus)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_logText << L"<ErrStat=" << m_errorStatus << L">";
    // SNMPv1 defines the error-status values 0 to 5 only.
    if (m_errorStatus < 0 || m_errorStatus > 5) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    if ((st = ReadInteger(m_errorIndex)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_logText << L"<ErrIndex=" << m_errorIndex << L">";
    uint32_t listLength = 0;
    if ((st = ReadTagAndLength(tag, listLength)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (tag != ZRN_BER_SEQUENCE) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    m_logText << L"<Seq(OIDList)=" << listLength << L">";
    const uint32_t listStart = GetReadIndex();
    st = ReadVarBindList(listLength);
    // An SNMP error does not stop the parse here: the list has been read to its end, so the two
    // length comparisons below still apply, and a malformed message takes precedence over a
    // refused request.
    if (st != ZRN_STATUS_OK && !IsSnmpError(st)) return ZRN_FAIL(st);
    if (GetReadIndex() - listStart != listLength) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    if (GetReadIndex() - start != length) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    return st;
}

ZRN_Status ZRN_MessageNtcip::ReadMessageBody(uint32_t length) {
    const uint32_t start = GetReadIndex();
    ZRN_Status st = ReadInteger(m_version);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // SNMPv1 is encoded as 0; SNMPv2c, encoded as 1, is refused.
    if (m_version != 0) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    m_logText << L"<Ver=" << m_version << L">";
    // From here on m_community is the received one, which WriteMessageBody would send, until Reset
    // fetches the setting again.
    if ((st = ReadOctetString(m_community)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_logText << L"<Community=" << ZRN_NtcipCommunity::MASK_TEXT << L">";
    if (!AcceptCommunity(m_community)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"SNMP message bad. Community not accepted");
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }

    uint32_t tag = 0, pduLength = 0;
    if ((st = ReadTagAndLength(tag, pduLength)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (tag < ZRN_PDU_GET_REQUEST || tag > ZRN_PDU_SET_REQUEST) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    m_pduType = static_cast<int32_t>(tag);
    // The offset counts the PDU kinds from 1: a GetResponse (A2) gives 3, so its message id
    // becomes the base id plus 3. Only the two base ids are refined; a message that already has
    // another id keeps it.
    const uint32_t offset = tag - ZRN_PDU_GET_REQUEST + 1;
    if (GetMessageId() == ZRN_MESSID_NTCIP) SetMessageId(ZRN_MESSID_NTCIP + offset);
    else if (GetMessageId() == ZRN_MESSID_NTCIP_HDLC) SetMessageId(ZRN_MESSID_NTCIP_HDLC + offset);
    static const wchar_t* const kNames[] = {L"<GetRequestPDU=", L"<GetNextRequestPDU=", L"<GetResponsePDU=",
                                            L"<SetRequestPDU="};
    m_logText << kNames[offset - 1] << pduLength << L">";
    st = ReadPdu(pduLength);
    if (st != ZRN_STATUS_OK && !IsSnmpError(st)) return ZRN_FAIL(st);
    if (GetReadIndex() - start != length) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    return st;
}

// Parses the whole raw buffer from its start, after dropping the results and failure detail of an
// earlier parse. At each level the bytes read are compared with the length announced. An SNMP
// error is returned only after all these comparisons hold, and the results read so far remain
// available beside it.
ZRN_Status ZRN_MessageNtcip::ParseMessage() {
    ClearResults();
    SetFailureDetail(std::wstring());
    SetReadIndex(0);
    uint32_t tag = 0, length = 0;
    ZRN_Status st = ReadTagAndLength(tag, length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (tag != ZRN_BER_SEQUENCE) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    m_logText << L"<Seq=" << length << L">";
    const uint32_t start = GetReadIndex();
    st = ReadMessageBody(length);
    if (st != ZRN_STATUS_OK && !IsSnmpError(st)) return ZRN_FAIL(st);
    if (GetReadIndex() - start != length) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    // A datagram (or a frame's information) holds exactly one message.
    if (GetReadIndex() != GetByteCount()) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
