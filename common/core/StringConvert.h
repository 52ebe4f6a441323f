#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

class ZRN_Buffer;

// Conversions between wide text and 8-bit text. The error mode decides what happens to a
// character the target cannot hold, or to a malformed UTF-8 sequence:
//   0: the conversion stops, the output is cleared, ZRN_STATUS_OPERATION_FAILED (logged at once);
//   1: "?" in its place, ZRN_STATUS_OPERATION_FAILED after the whole text (one log line);
//   2: "?" in its place, ZRN_STATUS_OPERATION_FAILED after the whole text, no log line;
//   3: "?" in its place, status 0.
// Every conversion clears its output first; a null input gives ZRN_STATUS_UNEXPECTED_NULL_POINTER
// (logged) and a mode above 3 ZRN_STATUS_INVALID_PARAMETER. Texts end at their zero character.
enum : uint32_t {
    ZRN_CONVERT_STRICT = 0,
    ZRN_CONVERT_REPLACE_LOG = 1,
    ZRN_CONVERT_REPLACE_FAIL = 2,
    ZRN_CONVERT_REPLACE = 3,
};

// Bytes 1-127 become the same character; any other byte goes by the mode.
ZRN_Status AsciiToWide(const char* text, std::wstring& out, uint32_t mode);
// Characters 1-127 become the same byte; any other character goes by the mode.
ZRN_Status WideToAscii(const wchar_t* text, std::string& out, uint32_t mode);
// UTF-8 decoding. Sequences of up to six bytes are read; values that are no Unicode scalar value
// (above U+10FFFF, lone surrogates) are malformed. Surrogate pairs encoded as two 3-byte
// sequences (the form of older files) are joined into one character.
ZRN_Status Utf8ToWide(const char* text, std::wstring& out, uint32_t mode);
// UTF-8 encoding; a UTF-16 surrogate pair held in two wide characters becomes one 4-byte
// sequence. A character that is no Unicode scalar value (a lone surrogate, a value above
// U+10FFFF) goes by the mode.
ZRN_Status WideToUtf8(const wchar_t* text, std::string& out, uint32_t mode);
// All readable bytes of the stream as UTF-8.
ZRN_Status Utf8BufferToWide(ZRN_Buffer& buffer, std::wstring& out, uint32_t mode);
// All readable bytes of the stream as UTF-16LE, encoded as UTF-8.
ZRN_Status WideBufferToUtf8(ZRN_Buffer& buffer, std::string& out, uint32_t mode);
// A wide string that holds one UTF-8 byte per character, decoded in place.
ZRN_Status Utf8WideToWide(std::wstring& text, uint32_t mode);
// Plain copy.
ZRN_Status NarrowTextToString(const char* text, std::string& out);
