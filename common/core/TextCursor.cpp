/*
 * Reads and writes short texts, moving the caller's cursor and its remaining count together.
 * PutDecimal goes through PutDigits, which stores by CursorPutChar. A failed CursorExpectChar
 * moves nothing, but a failed ReadDigits leaves the cursor behind the digits it took.
 */
#include "core/TextCursor.h"

ZRN_Status CursorPutChar(wchar_t*& cursor, size_t& left, wchar_t c) {
    if (left == 0) return ZRN_STATUS_OPERATION_FAILED;
    *cursor++ = c;
    --left;
    return ZRN_STATUS_OK;
}

ZRN_Status CursorExpectChar(const wchar_t*& cursor, size_t& left, wchar_t c) {
    // A zero character never matches, so this cannot step over a terminator.
    if (left == 0 || *cursor != c || c == 0) return ZRN_STATUS_OPERATION_FAILED;
    ++cursor;
    --left;
    return ZRN_STATUS_OK;
}

ZRN_Status ReadDigits(const wchar_t*& cursor, size_t& left, int minimum, int maximum, int32_t& value) {
    value = 0;
    // Nine digits reach at most 999999999, which int32_t holds; ten could overflow.
    if (maximum > 9) maximum = 9;
    int count = 0;
    while (count < maximum && left > 0 && *cursor >= L'0' && *cursor <= L'9') {
        value = value * 10 + (*cursor - L'0');
        ++cursor;
        --left;
        ++count;
    }
    return count < minimum ? ZRN_STATUS_OPERATION_FAILED : ZRN_STATUS_OK;
}

ZRN_Status PutDigits(wchar_t*& cursor, size_t& left, int32_t value, int count) {
    // Digits are collected lowest first and written from the back. For -7 with count 2 the array
    // holds '7', '0', and "-07" needs room for 3 characters.
    wchar_t digits[12];
    int n = 0;
    // Work on the magnitude as unsigned so that the lowest int32 has one too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (n < count && n < 11) digits[n++] = L'0';
    // All or nothing: a number that does not fit leaves the cursor where it was.
    if (left < static_cast<size_t>(n) + (value < 0 ? 1 : 0)) return ZRN_STATUS_OPERATION_FAILED;
    if (value < 0) CursorPutChar(cursor, left, L'-');
    while (n > 0)
        if (CursorPutChar(cursor, left, digits[--n]) != ZRN_STATUS_OK) return ZRN_STATUS_OPERATION_FAILED;
    return ZRN_STATUS_OK;
}

ZRN_Status PutDecimal(wchar_t*& cursor, size_t& left, int32_t value) {
    return PutDigits(cursor, left, value, 1);
}
