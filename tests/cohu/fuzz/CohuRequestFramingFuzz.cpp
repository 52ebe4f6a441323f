// The request side of the Cohu codec over arbitrary bytes, as the device side reads a stream of
// requests: the bytes arrive in pieces, each complete frame is taken off the front, and the
// buffer never grows past its 4096 bytes.
#include <algorithm>
#include <cstring>
#include "cohu/MessageCohu.h"
#include "pelcod/PelcoDTestSupport.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(CohuRequestFramingFuzz) {
    if (size > 65536) return 0;
    pelcodtest::CodecCamera camera;
    ZRN_MessageCohu message;
    message.SetCamera(&camera);
    static uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE];
    uint32_t count = 0;
    size_t at = 0;
    for (int rounds = 0; rounds < 100000; ++rounds) {
        if (at < size) {
            const size_t piece = std::min<size_t>({size - at, static_cast<size_t>(1 + data[at] % 13), ZRN_MessagePhysical::BUFFER_SIZE - count});
            std::memcpy(buffer + count, data + at, piece);
            count += static_cast<uint32_t>(piece);
            at += piece;
        }
        uint32_t needed = 0, length = 0;
        if (message.CalculateMinBytesToReadForNextMessage(buffer, count, needed, length) != ZRN_STATUS_OK) __builtin_trap();
        if (count > ZRN_MessagePhysical::BUFFER_SIZE) __builtin_trap();
        if (needed == 0 && count > 0) {
            // A whole frame (or, with no command known, all that is held) is taken.
            const uint32_t taken = length != 0 ? std::min(length, count) : count;
            message.DropBytes(buffer, count, taken);
            continue;
        }
        if (at >= size) break;
        if (count == ZRN_MessagePhysical::BUFFER_SIZE) __builtin_trap();  // a full buffer must have been dealt with
    }
    return 0;
}
