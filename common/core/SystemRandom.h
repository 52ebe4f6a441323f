#pragma once
#include <cstddef>
#include <cstdint>
#include "core/Status.h"

// Random bytes from the kernel's generator (getrandom). Fails with ZRN_STATUS_OPERATION_FAILED
// (logged with the system's text) when the kernel gives none.
ZRN_Status OsRandomBytes(void* data, size_t length);
// A new random GUID (version 4, RFC 4122 variant) in the byte layout of a GUID structure:
// Data1, Data2 and Data3 little-endian, then the eight bytes of Data4.
ZRN_Status OsCreateGuid(uint8_t (&bytes)[16]);
