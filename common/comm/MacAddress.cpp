/*
 * Converts a six-byte hardware address to and from text such as "0A-1B-2C-3D-4E-5F". Parse accepts
 * digits of either case and ToString writes upper case, so parsed text comes back in one normal
 * form. An all-zero address counts as not set.
 */
#include "comm/MacAddress.h"
#include <cstring>
#include <ostream>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}
}  // namespace

ZRN_MacAddress::ZRN_MacAddress() { std::memset(m_bytes, 0, sizeof(m_bytes)); }

ZRN_MacAddress::ZRN_MacAddress(const uint8_t bytes[6]) { std::memcpy(m_bytes, bytes, sizeof(m_bytes)); }

bool ZRN_MacAddress::IsSet() const {
    for (uint8_t b : m_bytes)
        if (b != 0) return true;
    return false;
}

bool ZRN_MacAddress::operator==(const ZRN_MacAddress& other) const {
    return std::memcmp(m_bytes, other.m_bytes, sizeof(m_bytes)) == 0;
}

ZRN_Status ZRN_MacAddress::Parse(const std::wstring& text) {
    // Six pairs of digits and five dashes make 17 characters, so the indexing below stays inside
    // the text.
    if (text.size() != 17) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // Filled first and copied only after the whole text has passed, so a failed parse leaves the
    // old address intact.
    uint8_t bytes[6];
    for (size_t i = 0; i < 6; ++i) {
        const size_t at = i * 3;
        const int hi = HexValue(text[at]);
        const int lo = HexValue(text[at + 1]);
        // The last pair, at positions 15 and 16, has no dash after it, hence the test for i < 5.
        if (hi < 0 || lo < 0 || (i < 5 && text[at + 2] != L'-')) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    std::memcpy(m_bytes, bytes, sizeof(m_bytes));
    return ZRN_STATUS_OK;
}

std::wstring ZRN_MacAddress::ToString() const {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(17);
    for (size_t i = 0; i < 6; ++i) {
        if (i) text += L'-';
        text += digits[m_bytes[i] >> 4];
        text += digits[m_bytes[i] & 0x0F];
    }
    return text;
}

ZRN_Status ZRN_MacAddress::ToString(std::wstring& text) const {
    text = ToString();
    return ZRN_STATUS_OK;
}

std::wostream& operator<<(std::wostream& stream, const ZRN_MacAddress& mac) { return stream << mac.ToString(); }
