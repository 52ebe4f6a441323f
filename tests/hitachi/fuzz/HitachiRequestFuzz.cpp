// The request side of the register codec over arbitrary bytes arriving in pieces: the count
// drops what precedes the first colon and frames requests of eight characters, and never leaves
// a buffer that starts with anything but a colon.
#include <algorithm>
#include <cstring>
#include "hitachi/MessageHitachi454R.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(HitachiRequestFuzz) {
    if (size > 16384) return 0;
    ZRN_MessageHitachi454R framer;
    static uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE];
    uint32_t count = 0;
    size_t at = 0;
    for (int rounds = 0; rounds < 40000; ++rounds) {
        // Bytes arrive in pieces of up to 13.
        if (at < size) {
            const size_t piece = std::min<size_t>({size - at, static_cast<size_t>(1 + data[at] % 13),
                                                   ZRN_MessagePhysical::BUFFER_SIZE - count});
            std::memcpy(buffer + count, data + at, piece);
            count += static_cast<uint32_t>(piece);
            at += piece;
        }
        uint32_t needed = 0, minimum = 0;
        const uint32_t before = count;
        if (framer.CalculateMinBytesToReadForNextMessage(buffer, count, needed, minimum) != ZRN_STATUS_OK)
            __builtin_trap();
        if (count > before || (count > 0 && buffer[0] != ':')) __builtin_trap();
        if (count + needed < 8 && count < 8) __builtin_trap();  // a request is at least eight characters
        if (needed == 0 && count > 0) {
            framer.DiscardBytes(buffer, count, std::min<uint32_t>(count, 8));
            continue;
        }
        if (at >= size) break;
    }
    return 0;
}
