/*
 * Parses up to eight hexadecimal digits into a 32-bit number, building it in a local so that a
 * wrong character leaves 0 and not a partial value.
 */
#include "core/Hex.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status HexToUint32(const char* text, size_t length, uint32_t& value) {
    if (!text) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (length >= 9) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    value = 0;
    uint32_t result = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        // "1A" gives 1, then 1 << 4 | 10 = 26; an empty text gives 0.
        result = result << 4 | digit;
    }
    value = result;
    return ZRN_STATUS_OK;
}
