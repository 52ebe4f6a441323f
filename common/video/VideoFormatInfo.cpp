/*
 * Fills a format description as a picture or as compressed samples, then compares descriptions and
 * sizes buffers from them. Comparison and sizing read the picture fields when the sample type is 0
 * and the sample buffer size otherwise. Pitch 0 means the default, worked out on demand.
 */
#include "video/VideoFormatInfo.h"
#include "video/PixelFormat.h"

void ZRN_VideoFormatInfo::SetUncompressed(int32_t width, int32_t height, int32_t pixelType) {
    m_width = width;
    m_height = height;
    m_pitch = 0;
    m_rowLength = width;
    m_rowCount = height;
    m_pixelType = pixelType;
    m_sampleType = ZRN_SAMPLE_UNCOMPRESSED;
    m_sampleBufferSize = 0;
}

void ZRN_VideoFormatInfo::Set(int32_t width, int32_t height, int32_t rowLength, int32_t pitch, int32_t rowCount,
                              int32_t pixelType) {
    m_width = width;
    m_height = height;
    m_rowLength = rowLength;
    m_pitch = pitch;
    m_rowCount = rowCount;
    m_pixelType = pixelType;
    m_sampleType = ZRN_SAMPLE_UNCOMPRESSED;
    m_sampleBufferSize = 0;
}

void ZRN_VideoFormatInfo::SetCompressed(int32_t sampleType, int32_t bufferSize) {
    // With the geometry zeroed, a bufferSize of 0 makes IsDescribed false, as its width and height
    // test then fails too.
    m_width = m_height = m_pitch = m_rowLength = m_rowCount = m_pixelType = 0;
    m_sampleType = sampleType;
    m_sampleBufferSize = bufferSize;
}

bool ZRN_VideoFormatInfo::Equals(const ZRN_VideoFormatInfo& other) const {
    // Stored pitches are compared, not effective ones, so pitch 0 differs from the same default
    // pitch given explicitly.
    return EqualsIgnoringPitch(other) && (m_sampleType != 0 || m_pitch == other.m_pitch);
}

bool ZRN_VideoFormatInfo::EqualsIgnoringPitch(const ZRN_VideoFormatInfo& other) const {
    if (m_sampleType != other.m_sampleType) return false;
    if (m_sampleType != 0) return m_sampleBufferSize == other.m_sampleBufferSize;
    return m_width == other.m_width && m_height == other.m_height && m_pixelType == other.m_pixelType;
}

bool ZRN_VideoFormatInfo::IsDescribed() const {
    if (m_sampleType != 0 && m_sampleBufferSize != 0) return true;
    return m_width != 0 && m_height != 0;
}

int32_t ZRN_VideoFormatInfo::GetEffectivePitch() const {
    return m_pitch > 0 ? m_pitch : ZRN_GetPixelFormatDefaultPitch(m_pixelType, m_width);
}

uint64_t ZRN_VideoFormatInfo::GetBufferBytes() const {
    // Negative sizes give 0; cast directly, -1 would become 2^64 - 1.
    if (m_sampleType != 0) return m_sampleBufferSize > 0 ? static_cast<uint64_t>(m_sampleBufferSize) : 0;
    return ZRN_GetPixelFormatPictureBytes(m_pixelType, GetEffectivePitch(), m_height);
}
