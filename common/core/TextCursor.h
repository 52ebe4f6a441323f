#pragma once
#include <cstddef>
#include <cstdint>
#include "core/Status.h"

// Cursor helpers of the fixed text forms (timestamps, durations, time-zone texts). Each works on
// a wide-character cursor and the count of characters left behind it; none writes a log line, the
// caller reports. Running out of room or meeting an unexpected character gives
// ZRN_STATUS_OPERATION_FAILED.

// Stores one character and advances.
ZRN_Status CursorPutChar(wchar_t*& cursor, size_t& left, wchar_t c);
// Consumes the character when it is next.
ZRN_Status CursorExpectChar(const wchar_t*& cursor, size_t& left, wchar_t c);
// Reads between minimum and maximum decimal digits (a zero character ends the text). The value
// is set to 0 first; fewer than the minimum fails. At most 9 digits are taken, so the value
// always fits.
ZRN_Status ReadDigits(const wchar_t*& cursor, size_t& left, int minimum, int maximum, int32_t& value);
// Writes a signed number in decimal, no terminator; a number without room writes nothing.
ZRN_Status PutDecimal(wchar_t*& cursor, size_t& left, int32_t value);
// Writes a number with at least the given count of digits (leading zeros), no terminator. A
// negative number gets a "-" before its digits.
ZRN_Status PutDigits(wchar_t*& cursor, size_t& left, int32_t value, int count);
