#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "video/VideoFormatInfo.h"

// The format a component holds for its input or its output: the format record, the stream's bit
// rate and the codec configuration bytes (H.264 parameter sets each after 00 00 01, the MPEG-4
// decoder configuration, nothing for Motion JPEG).
class ZRN_VideoComponentFormat {
public:
    ZRN_VideoComponentFormat() = default;
    ZRN_VideoComponentFormat(const ZRN_VideoComponentFormat& other) = default;
    ZRN_VideoComponentFormat& operator=(const ZRN_VideoComponentFormat& other) = default;
    virtual ~ZRN_VideoComponentFormat() = default;

    const uint8_t* GetExtraData() const { return m_extraData.empty() ? nullptr : m_extraData.data(); }
    size_t GetExtraDataSize() const { return m_extraData.size(); }
    void ClearExtraData() { m_extraData.clear(); }
    void AppendExtraData(const void* data, size_t size);

    ZRN_VideoFormatInfo m_info;
    uint32_t m_bitRateKbps = 0;

private:
    std::vector<uint8_t> m_extraData;
};
