#pragma once
#include <cstdint>

// The description of a stream or a picture: geometry, pixel type, sample type and sample size.
class ZRN_VideoFormatInfo {
public:
    ZRN_VideoFormatInfo() = default;

    // A picture without a locked buffer: pitch 0, row length and count = width and height.
    void SetUncompressed(int32_t width, int32_t height, int32_t pixelType);
    // A picture as a surface or texture describes itself.
    void Set(int32_t width, int32_t height, int32_t rowLength, int32_t pitch, int32_t rowCount, int32_t pixelType);
    // Compressed samples of one type, at most bufferSize bytes each.
    void SetCompressed(int32_t sampleType, int32_t bufferSize);

    // Both need equal sample types; compressed formats then compare their buffer sizes, pictures
    // their width, height, pitch and pixel type (the second form leaves the pitch out).
    bool Equals(const ZRN_VideoFormatInfo& other) const;
    bool EqualsIgnoringPitch(const ZRN_VideoFormatInfo& other) const;

    // Whether the format describes anything: compressed samples with a buffer size, or a picture
    // with a width and a height.
    bool IsDescribed() const;
    // Bytes a buffer of this format needs: the sample buffer size for compressed samples, else
    // every plane of the picture at its pitch (a default pitch when none is given). 0 when unknown.
    uint64_t GetBufferBytes() const;
    // The pitch a buffer of this format has: the given one, else the default for its width.
    int32_t GetEffectivePitch() const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_pitch = 0;
    int32_t m_rowLength = 0;
    int32_t m_rowCount = 0;
    int32_t m_pixelType = 0;
    int32_t m_sampleType = -1;
    int32_t m_sampleBufferSize = 0;
};
