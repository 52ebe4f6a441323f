/*
 * Computes the display program's pictures instead of loading them: an animation frame is a pixel
 * vector filled dot by dot, and the error icon is a complete BMP file written field by field
 * through two little-endian helpers. Neither function keeps state between calls.
 */
#include "display/VistaneResources.h"
#include <cmath>

namespace {
constexpr int32_t kAnimationSize = 32;
constexpr int32_t kIconSize = 16;
constexpr double kPi = 3.14159265358979323846;

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutLE16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
}  // namespace

std::vector<ZRN_VideoSceneMultiChannel::Bitmap> ZRN_VistaneResources::GetWaitingAnimation() {
    std::vector<ZRN_VideoSceneMultiChannel::Bitmap> frames;
    const int dots = ZRN_VideoSceneMultiChannel::ANIMATION_FRAMES;
    for (int frame = 0; frame < dots; ++frame) {
        ZRN_VideoSceneMultiChannel::Bitmap b;
        b.width = b.height = kAnimationSize;
        b.pixels.assign(size_t(kAnimationSize) * kAnimationSize, 0x00000000u);
        for (int dot = 0; dot < dots; ++dot) {
            // The quarter turn taken off puts dot 0 at (15.5, 4.5); with twelve dots, dot 3 has
            // angle 0 and lies at (26.5, 15.5).
            const double angle = 2.0 * kPi * dot / dots - kPi / 2.0;
            const double cx = 15.5 + 11.0 * std::cos(angle), cy = 15.5 + 11.0 * std::sin(angle);
            // The dot of the frame is brightest; those behind it fade.
            const int age = (frame - dot + dots) % dots;
            // In frame 0 dot 11 has age 1 and level 239, and dot 1 has age 11 and level 79. A step
            // of 16 allows at most sixteen dots before the level would fall below 0.
            const uint32_t level = static_cast<uint32_t>(255 - age * 16);
            const uint32_t argb = 0xFF000000u | (level << 16) | (level << 8) | level;
            for (int y = 0; y < kAnimationSize; ++y)
                for (int x = 0; x < kAnimationSize; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 6.25) b.pixels[size_t(y) * kAnimationSize + x] = argb;
        }
        frames.push_back(std::move(b));
    }
    return frames;
}

std::vector<uint8_t> ZRN_VistaneResources::GetErrorIcon() {
    const uint32_t pixelBytes = kIconSize * kIconSize * 4;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // The pixels begin at byte 54, after a 14-byte file header and a 40-byte info header. 16 * 16
    // * 4 gives 1024 pixel bytes, so the file size is 1078.
    PutLE32(out, 54 + pixelBytes);
    PutLE32(out, 0);
    PutLE32(out, 54);
    PutLE32(out, 40);
    PutLE32(out, kIconSize);
    PutLE32(out, static_cast<uint32_t>(-kIconSize));  // top row first
    PutLE16(out, 1);
    PutLE16(out, 32);
    PutLE32(out, 0);
    PutLE32(out, pixelBytes);
    PutLE32(out, 2835);
    PutLE32(out, 2835);
    PutLE32(out, 0);
    PutLE32(out, 0);
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const double dx = x - 7.5, dy = y - 7.5;
            uint32_t argb = 0xFF000000u;  // the transparent colour
            if (dx * dx + dy * dy <= 56.25) {
                // Each arm is two pixels thick: row 4 is white at x 4, 5, 10 and 11, and row 7 at
                // 7 and 8.
                const bool cross = (x >= 4 && x <= 11) && (x == y || x == y + 1 || x + y == 15 || x + y == 14);
                argb = cross ? 0xFFFFFFFFu : 0xFFD02020u;
            }
            PutLE32(out, argb);  // B, G, R, A in the file's byte order
        }
    }
    return out;
}
