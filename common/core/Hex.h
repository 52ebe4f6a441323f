#pragma once
#include <cstddef>
#include <cstdint>
#include "core/Status.h"

// Reads at most 8 hexadecimal digits (0-9, A-F, a-f). A length of 9 or more fails with
// ZRN_STATUS_INVALID_PARAMETER and leaves the value alone; otherwise the value is set to 0 first
// and any other character fails with ZRN_STATUS_INVALID_PARAMETER. Every failure is logged.
ZRN_Status HexToUint32(const char* text, size_t length, uint32_t& value);
