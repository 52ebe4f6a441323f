/*
 * Converts object identifiers between dotted text and packed octets and compares them in packed
 * form. Text goes through Parse, which checks the components and then appends one sub-identifier
 * at a time; ToString walks the octets back with ReadSubIdentifier. Parse is what works out the
 * prefix length and last component, so after SetEncoded or a direct AppendSubIdentifier those two
 * still tell of the earlier text.
 */
#include "core/ObjectIdentifier.h"
#include <charconv>
#include <cstring>
#include <ostream>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_ObjectIdentifier::ZRN_ObjectIdentifier() : m_length(0), m_prefixLength(0), m_lastComponent(0) {
    std::memset(m_encoded, 0, sizeof(m_encoded));
}

ZRN_ObjectIdentifier& ZRN_ObjectIdentifier::Clear() {
    std::memset(m_encoded, 0, sizeof(m_encoded));
    m_length = 0;
    return *this;
}

ZRN_Status ZRN_ObjectIdentifier::GetEncoded(const uint8_t*& data, uint32_t& length) const {
    data = m_encoded;
    length = m_length;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ObjectIdentifier::SetEncoded(const uint8_t* data, uint32_t length) {
    // Clearing first is what leaves the identifier empty on each refusal below; the data must
    // therefore not point into this identifier's own octets.
    Clear();
    if (length > MAX_ENCODED) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (data == nullptr) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // An identifier has at least one sub-identifier, and its last octet ends one (bit 8 clear):
    // anything else is no identifier, and written back it would be no valid encoding either.
    if (length == 0 || (data[length - 1] & 0x80) != 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    std::memcpy(m_encoded, data, length);
    m_length = length;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ObjectIdentifier::ReadSubIdentifier(uint32_t& position, uint32_t& value) const {
    value = 0;
    // An overflow is only noted here, so that reading goes on to the closing octet and the
    // position ends past the refused value.
    bool overflow = false;
    while (position < m_length) {
        const uint8_t byte = m_encoded[position++];
        // A sub-identifier of a peer may be longer than 32 bits; it is refused, never folded.
        if (value > (UINT32_MAX >> 7)) overflow = true;
        // Each octet adds seven bits, high group first: 82 37 gives 2, then 2 * 128 + 55 = 311.
        // The clear top bit of 37 ends the value.
        value = (value << 7) | (byte & 0x7Fu);
        if ((byte & 0x80) == 0) {
            if (overflow) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            return ZRN_STATUS_OK;
        }
    }
    position = m_length;
    return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
}

ZRN_Status ZRN_ObjectIdentifier::AppendSubIdentifier(uint32_t value) {
    // 32 bits fill at most five groups of seven bits, numbered 4 to 0. Leading zero groups are
    // skipped, but group 0 is always written, so the value 0 still takes one octet. 311 starts at
    // group 1 and becomes 82 37.
    int group = 4;
    while (group > 0 && ((value >> (7 * group)) & 0x7Fu) == 0) --group;
    for (; group >= 0; --group) {
        if (m_length >= MAX_ENCODED) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        uint8_t byte = static_cast<uint8_t>((value >> (7 * group)) & 0x7Fu);
        if (group > 0) byte |= 0x80;
        m_encoded[m_length++] = byte;
    }
    return ZRN_STATUS_OK;
}

bool ZRN_ObjectIdentifier::IsPrefixOf(const ZRN_ObjectIdentifier& other) const {
    return m_length <= other.m_length && std::memcmp(m_encoded, other.m_encoded, m_length) == 0;
}

ZRN_Status ZRN_ObjectIdentifier::GetIndexAfterPrefix(const ZRN_ObjectIdentifier& full, uint32_t& index) const {
    if (!IsPrefixOf(full)) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    uint32_t position = m_length;
    uint32_t value = 0;
    ZRN_Status status = full.ReadSubIdentifier(position, value);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (position != full.m_length) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    index = value;
    return ZRN_STATUS_OK;
}

bool ZRN_ObjectIdentifier::IsLessThan(const ZRN_ObjectIdentifier& other) const {
    const uint32_t n = m_length < other.m_length ? m_length : other.m_length;
    for (uint32_t i = 0; i < n; ++i) {
        // Octets are compared, not component values, so the order can differ from the numeric one:
        // 16384 (81 80 00) comes before 16383 (FF 7F).
        if (m_encoded[i] != other.m_encoded[i]) return m_encoded[i] < other.m_encoded[i];
    }
    return false;
}

bool ZRN_ObjectIdentifier::Equals(const ZRN_ObjectIdentifier& other) const {
    return m_length == other.m_length && std::memcmp(m_encoded, other.m_encoded, m_length) == 0;
}

ZRN_Status ZRN_ObjectIdentifier::FromString(const std::string& text) { return Parse(text.data(), text.size()); }

ZRN_Status ZRN_ObjectIdentifier::FromString(const char* text) {
    if (text == nullptr) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    return Parse(text, std::strlen(text));
}

ZRN_Status ZRN_ObjectIdentifier::Parse(const char* text, size_t length) {
    if (length == 0) {
        // The text of an empty identifier: Assign of an empty identifier stays empty.
        Clear();
        m_prefixLength = 0;
        m_lastComponent = 0;
        return ZRN_STATUS_OK;
    }
    uint32_t components[MAX_COMPONENTS];
    uint32_t count = 1;
    components[0] = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // Computed in 64 bits so that a component past 32 bits is seen before it is narrowed.
            const uint64_t next = uint64_t(components[count - 1]) * 10u + uint64_t(c - '0');
            if (next > UINT32_MAX) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            components[count - 1] = static_cast<uint32_t>(next);
        } else if (c == '.') {
            if (count == MAX_COMPONENTS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            components[count++] = 0;
        } else {
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
    }
    // The first sub-identifier joins the first two components; only 0.0-1.39 and 2.x exist.
    if (count < 2) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const uint32_t first = components[0], second = components[1];
    // The limit on the second component keeps 40 * first + second within 32 bits, as the first
    // adds at most 80.
    if (first > 2 || (first < 2 && second > 39) || second > UINT32_MAX - 80) {
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // The old value is given up only now, after every check of the text has passed.
    Clear();
    m_prefixLength = 0;
    m_lastComponent = components[count - 1];
    ZRN_Status status = AppendSubIdentifier(40 * first + second);
    for (uint32_t i = 2; i < count && status == ZRN_STATUS_OK; ++i) {
        m_prefixLength = m_length;
        status = AppendSubIdentifier(components[i]);
    }
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

namespace {
void AppendDecimal(std::string& text, uint32_t value) {
    // A 32-bit value has at most ten digits, so the conversion always fits. It writes no
    // terminator, hence the append up to the returned end.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    text.append(digits, result.ptr);
}
}  // namespace

ZRN_Status ZRN_ObjectIdentifier::ToString(std::string& text) const {
    text.clear();
    uint32_t position = 0;
    uint32_t value = 0;
    ZRN_Status status = ReadSubIdentifier(position, value);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Undoes the joining of the first two components: 43 is 1.3, while from 80 on the first is 2
    // and the rest may exceed 39, so 120 is 2.40.
    if (value < 80) {
        AppendDecimal(text, value / 40);
        text += '.';
        AppendDecimal(text, value % 40);
    } else {
        text += "2.";
        AppendDecimal(text, value - 80);
    }
    while (position < m_length) {
        status = ReadSubIdentifier(position, value);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        text += '.';
        AppendDecimal(text, value);
    }
    return ZRN_STATUS_OK;
}

ZRN_ObjectIdentifier& ZRN_ObjectIdentifier::Assign(const ZRN_ObjectIdentifier& other) {
    if (other.m_length == 0) {
        Clear();
        m_prefixLength = 0;
        m_lastComponent = 0;
        return *this;
    }
    // The text is taken first, so that assigning an identifier to itself keeps it.
    std::string text;
    other.ToString(text);
    Clear();
    // Parsing derives the prefix length and last component anew from the text instead of copying
    // the other's.
    Parse(text.data(), text.size());
    return *this;
}

std::wostream& operator<<(std::wostream& stream, const ZRN_ObjectIdentifier& oid) {
    std::string text;
    oid.ToString(text);
    // The text holds only digits and dots, so widening it character by character is exact.
    std::wstring wide(text.begin(), text.end());
    return stream << wide;
}
