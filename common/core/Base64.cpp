/*
 * Turns bytes into Base64 text and back. Encoding packs three bytes into a 24-bit number and cuts
 * it into four 6-bit indexes. Decoding runs the same path backwards, after it has stripped the
 * padding and checked the length. The output is cleared before the input is checked, so a refused
 * call leaves it empty.
 */
#include "core/Base64.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet. "=" gives -1 like other foreign characters, so padding that the
// decoder has not stripped is refused.
int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

ZRN_Status Base64EncodeBytes(const void* data, size_t length, std::string& out) {
    out.clear();
    if (!data && length > 0) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // The bytes 0x4D 0x61 0x6E become 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
        const uint32_t v = static_cast<uint32_t>(p[i]) << 16 | static_cast<uint32_t>(p[i + 1]) << 8 | p[i + 2];
        // Needs no mask, since v is below 2^24 and the shift leaves six bits.
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (length - i == 1) {
        const uint32_t v = static_cast<uint32_t>(p[i]) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (length - i == 2) {
        const uint32_t v = static_cast<uint32_t>(p[i]) << 16 | static_cast<uint32_t>(p[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return ZRN_STATUS_OK;
}

ZRN_Status Base64DecodeText(const char* text, size_t length, std::vector<uint8_t>& out) {
    out.clear();
    if (!text && length > 0) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // Padding only at the end: at most two "=" that complete the last group.
    size_t end = length;
    while (end > 0 && text[end - 1] == '=' && length - end < 2) --end;
    // "QQ==" and "QQ" both pass, but "QQ=" does not: padding that is present must complete the
    // group.
    if (length != end && length % 4 != 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // One leftover character carries six bits, too few for a byte.
    if (end % 4 == 1) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    out.reserve(end / 4 * 3 + 2);
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < end; ++i) {
        const int v = ValueOf(text[i]);
        if (v < 0) {
            out.clear();
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        bits = bits << 6 | static_cast<uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Two characters hold 12 bits, of which the low four are filler: "QQ" gives 16 and 16, so 1040
    // >> 4 = 65, the letter A. Three characters hold 18 bits, with two of filler.
    if (count == 2) {
        out.push_back(static_cast<uint8_t>(bits >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<uint8_t>(bits >> 10));
        out.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return ZRN_STATUS_OK;
}

ZRN_Status Base64Encode(const void* data, uint32_t length, std::string& out) {
    out.clear();
    if (!data) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Status st = Base64EncodeBytes(data, length, out);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
