// Reading a 1920 x 1080 32-bit BMP file against libavcodec's BMP decoder on the same bytes, and
// the one-cell update of a 20-character clock line against FreeType rendering the same line from
// its outlines. Compare the pairs of the same run.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}
#include <cstring>
#include <string>
#include <vector>
#include "core/BufferRamFixed.h"
#include "overlay/Bitmap.h"
#include "overlay/Font.h"
#include "overlay/FontDescription.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// Stores v least significant byte first, whatever the byte order of the host: 54 becomes 36 00 00
// 00 in hex. The vector must already hold at + 4 bytes, since nothing here grows it or checks the
// range.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A bottom-up 32-bit BMP file of a pattern, as the public layout has it.
const std::vector<uint8_t>& BmpFile() {
    // The lambda runs once, on the first call, and both BMP benchmarks then get the same bytes.
    // They call this ahead of their loops, so building the file is not timed.
    static const std::vector<uint8_t> file = [] {
        // 1920 * 1080 * 4 is 8294400 bytes of pixels, so the file has 8294454 bytes with its
        // headers. At 32 bits a pixel each row is already a multiple of four bytes and needs no
        // padding.
        const uint32_t area = uint32_t(kWidth) * kHeight * 4;
        std::vector<uint8_t> b(54 + area);
        b[0] = 'B';
        b[1] = 'M';
        Put32(b, 2, uint32_t(b.size()));
        // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header,
        // whose own size goes in at offset 14.
        Put32(b, 10, 54);
        Put32(b, 14, 40);
        Put32(b, 18, kWidth);
        // A positive height marks the rows as stored bottom-up.
        Put32(b, 22, kHeight);
        b[26] = 1;
        b[28] = 32;
        Put32(b, 34, area);
        // The i / 4096 term shifts the pattern, so it does not simply repeat every 256 bytes: byte
        // 0 is 0, but byte 4096 is 1.
        for (uint32_t i = 0; i < area; ++i) b[54 + i] = uint8_t(i * 7 + i / 4096);
        return b;
    }();
    return file;
}

void BM_ReadBmpZrn(benchmark::State& state) {
    const std::vector<uint8_t>& file = BmpFile();
    ZRN_BufferRamFixed buffer(uint32_t(file.size()));
    uint32_t length = uint32_t(file.size());
    buffer.Write(file.data(), length);
    ZRN_Bitmap bitmap;
    for (auto _ : state) {
        // Puts the read position back at the file header, because the previous iteration has read
        // through the buffer.
        buffer.RewindRead();
        if (bitmap.ReadBmp(buffer) != ZRN_STATUS_OK) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bitmap.GetPlane(0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_ReadBmpLibavcodec(benchmark::State& state) {
    const std::vector<uint8_t>& file = BmpFile();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_BMP);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    // Without a decoder the context stays null and the test stops before avcodec_open2.
    if (!context || avcodec_open2(context, codec, nullptr) < 0) {
        state.SkipWithError("no BMP decoder");
        return;
    }
    AVPacket* packet = av_packet_alloc();
    // av_new_packet allocates the padding that decoders may read past the end of the data, which
    // the plain vector does not have.
    av_new_packet(packet, int(file.size()));
    std::memcpy(packet->data, file.data(), file.size());
    AVFrame* frame = av_frame_alloc();
    for (auto _ : state) {
        // Sending does not consume our packet, so the same one serves every iteration. The frame
        // is fetched right after each send, so no input piles up in the decoder.
        if (avcodec_send_packet(context, packet) < 0 || avcodec_receive_frame(context, frame) < 0)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(frame->data[0]);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

// Twenty characters whose last one changes every second.
const char* const kClock[2] = {"2014/09/24  12:00:01", "2014/09/24  12:00:02"};

void BM_ClockLineOneCellZrn(benchmark::State& state) {
    ZRN_Font font;
    if (font.CreateFromGdiFont(ZRN_FontDescription(L"Arial", -21)) != ZRN_STATUS_OK) {
        state.SkipWithError("no font");
        return;
    }
    ZRN_Size size;
    font.MeasureText(size, kClock[0], nullptr, nullptr);
    ZRN_Image target;
    target.Create(size.m_cx + 8, size.m_cy, ZRN_Image::ZRN_PF_ARGB_8888);
    const ZRN_Color fore(0xFFFFF8F8u), back(0xFF000000u), border(0xFF000000u);
    ZRN_Font::DrawRequest first;
    first.text = kClock[0];
    first.foreColor = &fore;
    first.backColor = &back;
    first.borderColor = &border;
    // Draws the full first line before timing starts, so that the target really shows the text
    // which the first iteration names as previous.
    font.DrawText(target, first);
    int n = 0;
    for (auto _ : state) {
        ZRN_Font::DrawRequest r = first;
        r.x = 0;
        // The new and the previous text swap on each pass. With n = 0 the line goes from ...01 to
        // ...02, with n = 1 back to ...01. previousText must match what the target shows at that
        // moment, so n may only advance after the draw.
        r.text = kClock[(n + 1) % 2];
        r.previousText = kClock[n % 2];
        font.DrawText(target, r);
        benchmark::DoNotOptimize(r.x);
        ++n;
    }
}

// The whole line redrawn (a colour change or a new texture).
void BM_ClockLineWholeZrn(benchmark::State& state) {
    ZRN_Font font;
    if (font.CreateFromGdiFont(ZRN_FontDescription(L"Arial", -21)) != ZRN_STATUS_OK) {
        state.SkipWithError("no font");
        return;
    }
    ZRN_Size size;
    font.MeasureText(size, kClock[0], nullptr, nullptr);
    ZRN_Image target;
    target.Create(size.m_cx + 8, size.m_cy, ZRN_Image::ZRN_PF_ARGB_8888);
    const ZRN_Color fore(0xFFFFF8F8u), back(0xFF000000u), border(0xFF000000u);
    int n = 0;
    for (auto _ : state) {
        // A new request on each pass, with previousText left unset, is what separates this case
        // from the one-cell update.
        ZRN_Font::DrawRequest r;
        r.text = kClock[n++ % 2];
        r.foreColor = &fore;
        r.backColor = &back;
        r.borderColor = &border;
        font.DrawText(target, r);
        benchmark::DoNotOptimize(r.x);
    }
}

// FreeType renders each glyph of the line from its outline (monochrome, hinted) and the bits are
// put into a 32-bit line image.
void BM_ClockLineFreeTypeOutlines(benchmark::State& state) {
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0, &face) != 0) {
        state.SkipWithError("no face");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, 21);
    // FreeType metrics are in 1/64 pixel, and adding 63 before the shift rounds up: 1216 gives 19,
    // 1217 gives 20.
    const int32_t ascent = int32_t((face->size->metrics.ascender + 63) >> 6);
    // The descender is negative below the baseline, so subtracting it adds its depth to the
    // height.
    const int32_t height = int32_t((face->size->metrics.ascender - face->size->metrics.descender + 63) >> 6);
    const int32_t width = 400;
    std::vector<uint32_t> line(size_t(width) * height);
    int n = 0;
    for (auto _ : state) {
        std::fill(line.begin(), line.end(), 0xFF000000u);
        int32_t pen = 0;
        for (const char* p = kClock[n++ % 2]; *p; ++p) {
            // The cast to uint8_t keeps a negative char from turning into a huge character code. A
            // character that fails to load is skipped without moving the pen.
            if (FT_Load_Char(face, FT_ULong(uint8_t(*p)), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
            // This refers to the face's single glyph slot, which the next FT_Load_Char overwrites,
            // so the bits must be copied out before then.
            const FT_Bitmap& b = face->glyph->bitmap;
            for (uint32_t r = 0; r < b.rows; ++r) {
                // bitmap_top counts upwards from the baseline while y counts downwards from the
                // top of the line. With an ascent of 20 and a top of 15, row 0 of the glyph lands
                // on y = 5.
                const int32_t y = ascent - face->glyph->bitmap_top + int32_t(r);
                if (y < 0 || y >= height) continue;
                for (uint32_t c = 0; c < b.width; ++c) {
                    const int32_t x = pen + face->glyph->bitmap_left + int32_t(c);
                    // Monochrome rows hold eight pixels a byte, leftmost in the highest bit:
                    // column 10 is bit 5 of byte 1. The x test comes first and clips glyphs at the
                    // edges of the 400-pixel line.
                    if (x >= 0 && x < width && (b.buffer[r * b.pitch + c / 8] >> (7 - c % 8) & 1))
                        line[size_t(y) * width + x] = 0xFFF8F8FFu;
                }
            }
            // The advance is in 1/64 pixel too, so 768 moves the pen 12 pixels.
            pen += int32_t(face->glyph->advance.x >> 6);
        }
        benchmark::DoNotOptimize(line.data());
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

}  // namespace

BENCHMARK(BM_ReadBmpZrn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBmpLibavcodec)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClockLineOneCellZrn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClockLineWholeZrn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClockLineFreeTypeOutlines)->Unit(benchmark::kMicrosecond);
