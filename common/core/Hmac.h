#pragma once
#include <cstddef>
#include <cstdint>
#include "core/Status.h"

// HMAC-SHA1 (RFC 2104, 64-byte block) of the message under the key. The digest size must be 20.
ZRN_Status Hmac(const void* message, size_t messageLength, const void* key, size_t keyLength, uint8_t* digest,
                size_t digestSize);
