#pragma once
#include <cstdint>
#include "core/Variant.h"

// One typed item of a flash image header: a key (1 the date the image was made, 2 the camera
// model it is for) and its value.
struct ZRN_FlashImageHeaderItem {
    uint32_t m_key = 0;
    ZRN_Variant m_value;
};

// The payload header that follows the image header: its own size (16), the payload size
// (DataSize plus 20 bytes per chunk), the sum of the file lengths and the number of chunks.
struct ZRN_FlashImagePayloadHeader {
    uint32_t m_payloadHeaderSize = 0;
    uint32_t m_payloadSize = 0;
    uint32_t m_dataSize = 0;
    uint32_t m_chunkCount = 0;
};
