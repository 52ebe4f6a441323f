// Bytes arriving at a pass-through link: the request-side and reply-side counts in both modes,
// applied again and again to what remains, as the feed and the transport do.
#include <algorithm>
#include <cstring>
#include <vector>
#include "passthrough/MessagePassThrough.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(PassThroughFrameFuzz) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    std::vector<uint8_t> held(data + 1, data + std::min<size_t>(size, ZRN_MessagePhysical::BUFFER_SIZE));
    uint32_t count = static_cast<uint32_t>(held.size());
    ZRN_MessagePassThrough message;
    message.SetMode((flags & 1) ? ZRN_MessagePassThrough::ZRN_MODE_BLOCK_CAMERA : ZRN_MessagePassThrough::ZRN_MODE_RAW);
    for (int guard = 0; guard < 4096 && count > 0; ++guard) {
        uint32_t needed = 0, length = 0;
        const uint32_t before = count;
        if (flags & 2)
            message.CalculateMinBytesToReadForResponse(held.data(), count, needed, length);
        else
            message.CalculateMinBytesToReadForNextMessage(held.data(), count, needed, length);
        if (count > before || length > count) __builtin_trap();
        const uint32_t frame = (needed == 0 && length > 0) ? length : count;
        message.ClearRawBuffer();
        message.SetRawBuffer(held.data(), frame);
        std::memmove(held.data(), held.data() + frame, count - frame);
        count -= frame;
    }
    return 0;
}
