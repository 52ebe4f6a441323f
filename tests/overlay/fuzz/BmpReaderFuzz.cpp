// The BMP reader over arbitrary bytes; what it accepts is drawn, scaled and flipped.
#include <algorithm>
#include "core/BufferRamFixed.h"
#include "overlay/Bitmap.h"
#include "support/FuzzTarget.h"

namespace {
volatile uint32_t g_sink;  // keeps the reads
}  // namespace

ZRN_FUZZ_TARGET(BmpReaderFuzz) {
    // Inputs above 16 MiB are skipped to bound memory and time.
    if (size > (1u << 24)) return 0;
    ZRN_BufferRamFixed buffer(static_cast<uint32_t>(size));
    uint32_t length = static_cast<uint32_t>(size);
    // Empty input skips the write and still goes to the reader, as an empty buffer.
    if (size > 0 && buffer.Write(data, length) != ZRN_STATUS_OK) return 0;
    buffer.RewindRead();
    ZRN_Bitmap bitmap;
    if (bitmap.ReadBmp(buffer) != ZRN_STATUS_OK) return 0;
    uint32_t sum = 0;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x) sum += bitmap.GetPixel(x, y).GetValue();
    ZRN_Image target;
    // At most 48 x 48, however large the bitmap is. If creation fails, only the drawing is
    // skipped.
    if (target.Create(std::min(bitmap.GetWidth(), 48), std::min(bitmap.GetHeight(), 48), ZRN_Image::ZRN_PF_NV12) ==
        ZRN_STATUS_OK) {
        // The negative x makes the blit clip its source on the left.
        target.Blit(-3, 2, bitmap, 200);
        ZRN_Image::ZRN_ScaledBlit blit;
        blit.dstX = 1;
        blit.dstW = 17;
        blit.dstH = 9;
        blit.source = &bitmap;
        blit.srcW = bitmap.GetWidth();
        blit.srcH = bitmap.GetHeight();
        target.BlitScaled(blit);
    }
    bitmap.FlipVertical();
    // Storing the sum in a volatile keeps the pixel loop from being optimised away.
    g_sink = static_cast<uint32_t>(sum);
    return 0;
}
