#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

// The Base64 text (RFC 4648, standard alphabet, "=" padding, no line breaks) of the bytes. The
// output is cleared first; null data gives ZRN_STATUS_UNEXPECTED_NULL_POINTER.
ZRN_Status Base64Encode(const void* data, uint32_t length, std::string& out);
