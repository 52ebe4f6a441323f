#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "core/Status.h"

// Base64 of RFC 4648: the standard alphabet, "=" completing the last group of four, no line breaks.

// The text of the bytes. Null data with a length gives ZRN_STATUS_UNEXPECTED_NULL_POINTER and an
// empty text.
ZRN_Status Base64EncodeBytes(const void* data, size_t length, std::string& out);
// The bytes of a text (authentication headers, SDP parameter sets). Padding may be left out; any
// character outside the alphabet, padding in the middle or a lone last character gives
// ZRN_STATUS_INVALID_PARAMETER (logged) and an empty result.
ZRN_Status Base64DecodeText(const char* text, size_t length, std::vector<uint8_t>& out);
// The text of the bytes as Base64EncodeBytes gives it, but null data gives
// ZRN_STATUS_UNEXPECTED_NULL_POINTER even with no length. The output is cleared first.
ZRN_Status Base64Encode(const void* data, uint32_t length, std::string& out);
