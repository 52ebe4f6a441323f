#pragma once
#include <cstdint>
#include "core/Status.h"

// The system's pseudo-random numbers: a generator of its own giving 0 to 32767, shared by all
// threads. Not for secrets (keys and vectors come from the kernel's generator).

// Seeds the generator from the millisecond tick.
ZRN_Status SeedRandom();
// Seeds the generator with a given value (repeatable sequences in tests).
void SeedRandomWith(uint32_t seed);
// The next raw value, 0 to 32767.
int32_t NextRandom15();
// low + the integer part of r / (32767 / (high - low)) for the next raw value r: from low to high
// inclusive, high only for r = 32767. A range given the wrong way round is taken in order.
int32_t RandomInRange(int32_t low, int32_t high);
