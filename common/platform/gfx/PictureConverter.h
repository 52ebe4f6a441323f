#pragma once
#include <cstdint>
#include <memory>

struct SwsContext;

// Turns 4:2:0 video pictures (YUV420P, NV12) into BGRA rows on the processor with FFmpeg's
// converter, which works in wide SIMD steps, at the size they are shown: a renderer that draws in
// software then copies the rows into the window as they are, where sampling three planes and
// converting in a shader costs it many times more for every window pixel. BT.601 studio range,
// as the device's shaders convert. At the picture's own size each chroma sample covers its 2 x 2
// pixels; scaled, the converter filters bilinearly (or takes the nearest pixels when asked). One
// converter serves one painting thread.
class ZRN_PictureConverter {
public:
    ZRN_PictureConverter() = default;
    ~ZRN_PictureConverter();
    ZRN_PictureConverter(const ZRN_PictureConverter&) = delete;
    ZRN_PictureConverter& operator=(const ZRN_PictureConverter&) = delete;

    // Pixel types converted here.
    static bool IsConvertible(int32_t pixelType);

    // Converts a picture whose planes start at the given addresses with their own pitches (luma,
    // then U and V for YUV420P; luma, then the interleaved chroma for NV12) into rows of the size
    // given. False, logged, when the type is not converted here or the converter cannot be set up.
    bool Convert(int32_t pixelType, int32_t width, int32_t height, const uint8_t* const planes[3],
                 const int32_t pitches[3], int32_t outWidth, int32_t outHeight, bool linear);
    // The rows of the last picture converted: 4 bytes a pixel (blue, green, red, alpha 255).
    const uint8_t* GetRows() const { return m_rows; }
    int32_t GetPitch() const { return m_pitch; }

private:
    bool Prepare(int32_t pixelType, int32_t width, int32_t height, int32_t outWidth, int32_t outHeight, bool linear);

    SwsContext* m_context = nullptr;
    int32_t m_pixelType = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_outWidth = 0;
    int32_t m_outHeight = 0;
    bool m_linear = false;
    int32_t m_pitch = 0;
    std::unique_ptr<uint8_t[]> m_storage;
    uint8_t* m_rows = nullptr;
};
