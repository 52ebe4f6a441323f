#pragma once
#include <cstddef>
#include <cstdint>
#include "core/Status.h"

// SHA-1 (FIPS 180-1) of the data in one call. The digest size must be 20.
ZRN_Status HashSha1(const void* data, size_t length, uint8_t* digest, size_t digestSize);
// SHA-1 of the concatenation of several parts, without copying them together.
ZRN_Status HashSha1Parts(const void* const* parts, const size_t* lengths, size_t count, uint8_t (&digest)[20]);
// Test seam: true forces the portable code, false returns to the processor's best.
void HashSha1SelectPortable(bool portable);
