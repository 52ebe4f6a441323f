/*
 * Translates between the text pairs of a device query and typed fields. Parse fills the inherited
 * pair list and then derives the fields from it; a setter stores its field and updates the pair of
 * the same key, and Write then needs nothing but the list. Field and list therefore have to change
 * together. Names and numbers are matched through small tables that serve both directions, and
 * free text passes through EncodeValue on the way into the list and DecodeValue on the way out.
 */
#include "comm/QueryStringDevice.h"
#include <charconv>
#include "comm/Url.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

struct NameRow {
    const wchar_t* name;
    int32_t value;
};

// These names appear in stored URLs, so changing a name or its number changes what an existing
// query means. The tables are searched in both directions, which needs names and numbers to be
// unique within a table.
const NameRow kProtocols[] = {
    {L"zov", 0},   {L"zovhdlc", 1}, {L"intcam", 2}, {L"pelcod", 3}, {L"ntcip", 4},   {L"ntciphdlc", 5}, {L"cohu", 6},
    {L"sim", 7},   {L"serb", 8},    {L"raviks", 9}, {L"brenns", 10}, {L"pelcop", 11}, {L"onvif", 12},    {L"pass", 13},
    {L"javelin", 14},
};
const NameRow kTransports[] = {{L"udp", 0}, {L"tcp", 1}, {L"serial", 2}};
const NameRow kParities[] = {{L"none", 0}, {L"odd", 1}, {L"even", 2}};
// The numbers start at 1, which leaves 0 free for Parse to report an unknown name.
const NameRow kStopBits[] = {{L"one", 1}, {L"onefive", 2}, {L"two", 3}};

// Answers a literal or the empty string, never null, so callers can build a std::wstring from the
// result without a check.
template <size_t N>
const wchar_t* NameOf(const NameRow (&table)[N], int32_t value) {
    for (const auto& row : table)
        if (row.value == value) return row.name;
    return L"";
}

template <size_t N>
int32_t ValueOf(const NameRow (&table)[N], const std::wstring& name, int32_t missing) {
    for (const auto& row : table)
        if (name == row.name) return row.value;
    return missing;
}

// Locale-independent decimal texts.
template <typename T>
std::wstring Decimal(T value) {
    // 24 characters hold any 64-bit integer with its sign. to_chars writes no terminator, so the
    // end comes from result.ptr.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::wstring(buffer, result.ptr);
}

// Reads the number at the start of the text (trailing text ignored); false when none is there.
template <typename T>
bool ReadLeadingNumber(const std::wstring& text, T& value) {
    // from_chars reads char, so the text is narrowed first; the first character above 127 ends the
    // number like other trailing text.
    std::string narrow;
    for (wchar_t c : text) {
        if (c > 127) break;
        narrow += static_cast<char>(c);
    }
    T parsed{};
    // "9600x" gives 9600. Leading blanks, a plus sign, a value too large for T, and a minus sign
    // with an unsigned T all fail, and value then stays untouched.
    auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), parsed);
    if (result.ec != std::errc()) return false;
    value = parsed;
    return true;
}

// Free text in a query value: the URL's unsafe bytes and the query's own separators escaped.
std::wstring EncodeValue(const std::wstring& text) {
    std::wstring encoded = text;
    PercentEncode(encoded, ZRN_Url::ZRN_URL_ESCAPE_TEXT);
    // The separators are replaced after PercentEncode, because the '%' of "%26" would otherwise be
    // open to a second encoding. "a=b&c" comes out as "a%3Db%26c", which the list parser cannot
    // split.
    std::wstring out;
    for (wchar_t c : encoded) {
        if (c == L'&')
            out += L"%26";
        else if (c == L'=')
            out += L"%3D";
        else
            out += c;
    }
    return out;
}

// A value that is not valid percent-encoding (written by hand or by an older program) is taken
// as it stands.
std::wstring DecodeValue(const std::wstring& text) {
    // Decoding works on a copy, so a failure part of the way through cannot spoil the text that is
    // returned.
    std::wstring decoded = text;
    if (PercentDecode(decoded, 2) != ZRN_STATUS_OK) return text;
    return decoded;
}

}  // namespace

// The numeric fields have no initialisers in the class; this call gives them their first values.
// Inside a constructor the virtual call runs this class's own Reset.
ZRN_QueryStringDevice::ZRN_QueryStringDevice() { Reset(); }

ZRN_QueryStringDevice::~ZRN_QueryStringDevice() = default;

// These values also stand for keys missing from a query: "prot=sim" alone gives protocol 7, 8 data
// bits, parity 0, stop bits 1 and baud -1.
void ZRN_QueryStringDevice::Reset() {
    Clear();
    m_protocol = -1;
    m_transport = -1;
    m_tms = 0;
    m_baud = -1;
    m_byteSize = 8;
    m_parity = 0;
    m_stopBits = 1;
    m_deviceId.clear();
    m_description.clear();
}

ZRN_Status ZRN_QueryStringDevice::Parse(const std::wstring& query) {
    // Must come first, so that keys missing from this query do not keep values of the previous
    // one.
    Reset();
    ZRN_Status st = ZRN_QueryString::Parse(query);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The first pair of a name counts; the names already taken are remembered, so that the
    // parse stays linear in the number of pairs.
    bool seen[9] = {};
    // The position of a key here is its index in seen. A new key needs both array sizes, the loop
    // limit, the check after it and a branch below to grow with it.
    static const wchar_t* const kKeys[9] = {L"prot", L"tran", L"tms", L"baud", L"byte", L"par", L"stop", L"devid", L"devdes"};
    for (auto it = Begin(); it != End(); ++it) {
        const std::wstring& key = it->first;
        const std::wstring& value = it->second;
        size_t index = 0;
        while (index < 9 && key != kKeys[index]) ++index;
        // Pairs with an unknown key set no field but stay in the list, so Write puts them out
        // again. In "prot=sim&prot=onvif" the first pair counts and the protocol is 7.
        if (index == 9 || seen[index]) continue;
        seen[index] = true;
        if (key == L"prot") {
            m_protocol = ValueOf(kProtocols, value, -1);
        } else if (key == L"tran") {
            m_transport = ValueOf(kTransports, value, -1);
        } else if (key == L"tms") {
            m_tms = 0;
            if (!ReadLeadingNumber(value, m_tms)) m_tms = 0;
        } else if (key == L"baud") {
            if (value == L"deflist")
                m_baud = -1;
            else if (value == L"eth")
                m_baud = 1;
            else if (!ReadLeadingNumber(value, m_baud))
                m_baud = -1;
        } else if (key == L"byte") {
            // An unreadable value gives 0, unlike a missing key, which leaves the default 8.
            // Parity and stop bits likewise give -1 and 0 for an unknown name instead of their
            // defaults 0 and 1.
            if (!ReadLeadingNumber(value, m_byteSize)) m_byteSize = 0;
        } else if (key == L"par") {
            m_parity = ValueOf(kParities, value, -1);
        } else if (key == L"stop") {
            m_stopBits = ValueOf(kStopBits, value, 0);
        } else if (key == L"devid") {
            m_deviceId = DecodeValue(value);
        } else if (key == L"devdes") {
            m_description = DecodeValue(value);
        }
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QueryStringDevice::Write(std::wstring& out) const { return ZRN_QueryString::Write(out); }

// Shared end of the setters. They have already stored the field when this runs, so a failure here
// leaves the field changed.
ZRN_Status ZRN_QueryStringDevice::SetOrRemove(const wchar_t* key, bool remove, const std::wstring& value) {
    ZRN_Status st = remove ? Remove(key) : SetValue(key, value.c_str());
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QueryStringDevice::SetProtocol(int32_t protocol) {
    m_protocol = protocol;
    // A number without a table row gives an empty value; the pair is then written as "prot" alone
    // and parses back as -1.
    return SetOrRemove(L"prot", protocol == -1, NameOf(kProtocols, protocol));
}

ZRN_Status ZRN_QueryStringDevice::SetTransport(int32_t transport) {
    m_transport = transport;
    return SetOrRemove(L"tran", transport == -1, NameOf(kTransports, transport));
}

ZRN_Status ZRN_QueryStringDevice::SetTms(uint32_t milliseconds) {
    m_tms = milliseconds;
    return SetOrRemove(L"tms", milliseconds == 0, Decimal(milliseconds));
}

ZRN_Status ZRN_QueryStringDevice::SetBaud(int32_t baud) {
    m_baud = baud;
    // This pair is never removed. "def" has no leading number, so Parse turns it back into -1;
    // "eth" stands for 1, and other rates are written in decimal.
    return SetOrRemove(L"baud", false, baud == -1 ? std::wstring(L"def") : baud == 1 ? std::wstring(L"eth") : Decimal(baud));
}

ZRN_Status ZRN_QueryStringDevice::SetByteSize(uint32_t bits) {
    m_byteSize = bits;
    return SetOrRemove(L"byte", bits == 0, Decimal(bits));
}

ZRN_Status ZRN_QueryStringDevice::SetParity(int32_t parity) {
    m_parity = parity;
    // Parity 0 is the default after Reset, so leaving the pair out reads back as 0.
    return SetOrRemove(L"par", parity == 0 || parity == -1, NameOf(kParities, parity));
}

ZRN_Status ZRN_QueryStringDevice::SetStopBits(int32_t stopBits) {
    m_stopBits = stopBits;
    return SetOrRemove(L"stop", stopBits == 0, NameOf(kStopBits, stopBits));
}

ZRN_Status ZRN_QueryStringDevice::SetDeviceId(const std::wstring& deviceId) {
    m_deviceId = deviceId;
    return SetOrRemove(L"devid", deviceId.empty(), EncodeValue(deviceId));
}

ZRN_Status ZRN_QueryStringDevice::SetDescription(const std::wstring& description) {
    m_description = description;
    return SetOrRemove(L"devdes", description.empty(), EncodeValue(description));
}

const wchar_t* ZRN_QueryStringDevice::GetProtocolName(int32_t protocol) { return NameOf(kProtocols, protocol); }

int32_t ZRN_QueryStringDevice::GetProtocolNumber(const std::wstring& name) { return ValueOf(kProtocols, name, -1); }

const wchar_t* ZRN_QueryStringDevice::GetTransportName(int32_t transport) { return NameOf(kTransports, transport); }

int32_t ZRN_QueryStringDevice::GetTransportNumber(const std::wstring& name) { return ValueOf(kTransports, name, -1); }
