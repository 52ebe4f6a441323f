/*
 * Appends codec configuration bytes to those already held; null or empty input changes nothing.
 */
#include "video/VideoComponentFormat.h"

void ZRN_VideoComponentFormat::AppendExtraData(const void* data, size_t size) {
    if (!data || size == 0) return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_extraData.insert(m_extraData.end(), bytes, bytes + size);
}
