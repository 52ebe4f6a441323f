// Frames, their buffers and the frame pools.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "support/LogCapture.h"
#include "video/PixelFormat.h"
#include "video/SurfaceMemory.h"
#include "video/TextureMemory.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocatorDevice.h"
#include "video/VideoFrameAllocatorMemory.h"

namespace {

// The byte count is the only thing that varies here, so two of these formats differ exactly when
// their sizes do.
ZRN_VideoFormatInfo Compressed(int32_t size) {
    ZRN_VideoFormatInfo f;
    f.SetCompressed(1, size);
    return f;
}

// The caller gives no pitch; a test that needs a particular one fills the format with Set instead.
ZRN_VideoFormatInfo Picture(int32_t w, int32_t h, int32_t type) {
    ZRN_VideoFormatInfo f;
    f.SetUncompressed(w, h, type);
    return f;
}

struct MemoryPool : ::testing::Test {
    ZRN_VideoFrameAllocatorMemory pool;
    // A new pool is in texture mode, which this allocator refuses, so surface mode has to be set
    // before the first Allocate.
    MemoryPool() { pool.SetSurfaceMode(true); }
};

TEST_F(MemoryPool, GrowsAtOnceAndReusesTheLastReturnedFrame) {
    ZRN_VideoFrame *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_EQ(pool.Allocate(0, Compressed(1024), false, a), ZRN_STATUS_OK);
    ASSERT_EQ(pool.Allocate(0, Compressed(1024), false, b), ZRN_STATUS_OK);
    ASSERT_NE(a, b);
    EXPECT_EQ(pool.GetInUseCount(), 2u);
    // The count goes from 1 to 2 and back to 1; the frame returns to the pool only when it reaches
    // 0.
    a->AddRef();
    a->Release();  // one reference left: still in use
    EXPECT_EQ(pool.GetInUseCount(), 2u);
    a->Release();
    b->Release();
    EXPECT_EQ(pool.GetInUseCount(), 0u);
    EXPECT_EQ(pool.GetIdleCount(), 2u);
    ASSERT_EQ(pool.Allocate(0, Compressed(1024), false, c), ZRN_STATUS_OK);
    // Idle frames are reused last in, first out: a went back first and b second, so b comes out
    // again.
    EXPECT_EQ(c, b);
    // A reused frame starts over with one reference, so a single Release is enough to give it
    // back.
    EXPECT_EQ(c->GetRefCount(), 1);
    c->Release();
}

TEST_F(MemoryPool, KeepsNoMoreThanItsMaximum) {
    LogCapture log;
    // A maximum of 0 is refused with one log line and leaves the setting as it was.
    EXPECT_EQ(pool.SetMaxFrames(0), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_PARAMETER at"), 1u);
    ASSERT_EQ(pool.SetMaxFrames(2), ZRN_STATUS_OK);
    EXPECT_EQ(pool.SetMaxFrames(0), ZRN_STATUS_INVALID_PARAMETER);  // 2 stays
    ZRN_VideoFrame* frames[3] = {};
    // All three allocations succeed despite the maximum of 2, because it limits the idle frames
    // kept and not the frames in use.
    for (auto& f : frames) ASSERT_EQ(pool.Allocate(0, Compressed(64), false, f), ZRN_STATUS_OK);
    for (auto& f : frames) f->Release();  // the third finds the pool full and goes
    EXPECT_EQ(pool.GetIdleCount(), 2u);
    EXPECT_EQ(pool.GetInUseCount(), 0u);
}

TEST_F(MemoryPool, ReplacesIdleFramesOfAnotherFormatOrWithoutBuffer) {
    ZRN_VideoFrame *a = nullptr, *b = nullptr;
    ASSERT_EQ(pool.Allocate(0, Compressed(1024), false, a), ZRN_STATUS_OK);
    a->Release();
    // The idle frame holds 1024 bytes and cannot serve a request for 2048, so the pool makes a new
    // one.
    ASSERT_EQ(pool.Allocate(0, Compressed(2048), false, b), ZRN_STATUS_OK);
    EXPECT_EQ(pool.GetIdleCount(), 0u);  // the 1024-byte frame was deleted, not kept
    ZRN_VideoFormatInfo f;
    uint8_t* bits = nullptr;
    // Lock also reports the format of the buffer behind the frame, which shows that b really has
    // 2048 bytes.
    ASSERT_EQ(b->Lock(bits, f), ZRN_STATUS_OK);
    EXPECT_EQ(f.m_sampleBufferSize, 2048);
    b->Unlock(bits);
    // A frame whose buffer is gone is not handed out again.
    struct LostSurface : ZRN_SurfaceMemory {
        using ZRN_SurfaceMemory::ZRN_SurfaceMemory;
        bool IsValid() override { return false; }
    };
    // The replacement has the format the pool will be asked for next, so only its failing IsValid
    // can rule the frame out.
    b->SetSurface(new LostSurface(Compressed(2048)));
    b->Release();
    ZRN_VideoFrame* c = nullptr;
    ASSERT_EQ(pool.Allocate(0, Compressed(2048), false, c), ZRN_STATUS_OK);
    // Validity is checked rather than a new address, since a new frame may be placed where a
    // deleted one was.
    EXPECT_TRUE(c->IsValid());
    EXPECT_EQ(pool.GetIdleCount(), 0u);
    c->Release();
}

TEST_F(MemoryPool, ReturningAnIdleFrameAgainKeepsItOnce) {
    ZRN_VideoFrame* a = nullptr;
    ASSERT_EQ(pool.Allocate(0, Compressed(64), false, a), ZRN_STATUS_OK);
    // Return nulls the pointer passed to it. The frame itself still exists after the release,
    // because the pool keeps it idle.
    ZRN_VideoFrame* copy = a;
    a->Release();
    ASSERT_EQ(pool.GetIdleCount(), 1u);
    // The frame is idle already, so this return succeeds without adding it again. Listed twice, it
    // could be handed to two users at once.
    EXPECT_EQ(pool.Return(copy), ZRN_STATUS_OK);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(pool.GetIdleCount(), 1u);
}

TEST_F(MemoryPool, TextureModeIsRefused) {
    LogCapture log;
    // Left in its initial texture mode on purpose, unlike the fixture's pool.
    ZRN_VideoFrameAllocatorMemory textures;
    ZRN_VideoFrame* f = nullptr;
    EXPECT_EQ(textures.TestFormat(Picture(8, 8, ZRN_PF_ARGB_8888)), ZRN_STATUS_VIDEO_INVALID_FORMAT);
    EXPECT_EQ(log.Texts(17).size(), 1u);
    EXPECT_EQ(textures.Allocate(0, Compressed(64), false, f), ZRN_STATUS_VIDEO_INVALID_FORMAT);
    // A refused allocation leaves the caller's pointer null.
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(log.Texts(3), std::vector<std::wstring>{L"AllocMem - Texture mode is not supported"});
    // The same format passes in surface mode, so the refusals above come from the mode and not
    // from the picture.
    EXPECT_EQ(pool.TestFormat(Picture(8, 8, ZRN_PF_ARGB_8888)), ZRN_STATUS_OK);
}

TEST(VideoFrame, CopyDataFitsTheBufferExactly) {
    ZRN_VideoFrameAllocatorMemory pool;
    pool.SetSurfaceMode(true);
    ZRN_VideoFrame* f = nullptr;
    ASSERT_EQ(pool.Allocate(0, Compressed(100), false, f), ZRN_STATUS_OK);
    // One byte more than the frame holds, so the oversized copy below still has a source of its
    // full length.
    std::vector<uint8_t> data(101, 0xAB);
    EXPECT_EQ(f->CopyData(data.data(), 100, 77), ZRN_STATUS_OK);
    EXPECT_EQ(f->GetDataSize(), 100u);
    EXPECT_EQ(f->GetTimestamp(), 77u);
    // Capturing starts after the successful copy, so the count below belongs to the refused one.
    LogCapture log;
    // 101 bytes into 100 are refused outright, not cut short. Size and timestamp fall back to 0,
    // so the frame no longer claims the 100 bytes and the time 77 of the earlier copy.
    EXPECT_EQ(f->CopyData(data.data(), 101, 78), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(f->GetDataSize(), 0u);
    EXPECT_EQ(f->GetTimestamp(), 0u);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_PARAMETER at"), 1u);
    f->Release();
}

TEST(VideoFrame, CopyFromTakesPictureAndTimestamp) {
    ZRN_VideoFrameAllocatorMemory pool;
    pool.SetSurfaceMode(true);
    ZRN_VideoFrame *a = nullptr, *b = nullptr;
    ASSERT_EQ(pool.Allocate(0, Picture(16, 8, ZRN_PF_YUV420P), false, a), ZRN_STATUS_OK);
    ASSERT_EQ(pool.Allocate(0, Picture(16, 8, ZRN_PF_YUV420P), false, b), ZRN_STATUS_OK);
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo f;
    ASSERT_EQ(a->Lock(bits, f), ZRN_STATUS_OK);
    // Taken from the locked format's pitch rather than from the width of 16, so padded rows would
    // be filled and compared too.
    const size_t bytes = ZRN_GetPixelFormatPictureBytes(f.m_pixelType, f.m_pitch, f.m_height);
    // 31 is odd, so the values run through all 256 bytes before they repeat (byte 9 is 279 - 256 =
    // 23), and a shifted row or plane shows up.
    for (size_t i = 0; i < bytes; ++i) bits[i] = static_cast<uint8_t>(i * 31);
    // Unlocks the buffer and stamps the frame in one call; b is never stamped itself, so its 4242
    // can only come from CopyFrom.
    a->UnlockData(bits, 0, 4242);
    ASSERT_EQ(b->CopyFrom(a), ZRN_STATUS_OK);
    EXPECT_EQ(b->GetTimestamp(), 4242u);
    uint8_t *pa = nullptr, *pb = nullptr;
    a->Lock(pa, f);
    b->Lock(pb, f);
    EXPECT_EQ(std::memcmp(pa, pb, bytes), 0);
    a->Unlock(pa);
    b->Unlock(pb);
    a->Release();
    b->Release();
}

TEST(Texture, CopyFromRowByRowAcrossPitchesAndRefusals) {
    ZRN_VideoFormatInfo narrow, wide, other;
    // The pictures are 3 by 2 pixels of 4 bytes, with rows 16 bytes apart here and 32 in the wide
    // one. A copy in one block would put the second row at byte 16 instead of 32.
    narrow.Set(3, 2, 4, 16, 2, ZRN_PF_ARGB_8888);
    wide.Set(3, 2, 8, 32, 2, ZRN_PF_ARGB_8888);
    // Equal to the narrow format except for the pixel type, which alone has to make the copy fail.
    other.Set(3, 2, 4, 16, 2, ZRN_PF_ABGR_8888);
    ZRN_TextureMemory source(narrow), destination(wide), mismatch(other);
    ASSERT_EQ(source.Create(), ZRN_STATUS_OK);
    ASSERT_EQ(destination.Create(), ZRN_STATUS_OK);
    ASSERT_EQ(mismatch.Create(), ZRN_STATUS_OK);
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo f;
    source.Lock(bits, f);
    // Values from 1 to 32 leave out 0, so a byte the copy never reached can be told from a copied
    // one.
    for (int i = 0; i < 32; ++i) bits[i] = static_cast<uint8_t>(i + 1);
    source.Unlock(bits);
    ASSERT_EQ(destination.CopyFrom(0, 0, 0, 0, &source, 0, 0), ZRN_STATUS_OK);
    destination.Lock(bits, f);
    // The second row starts at byte 32 of the destination and at byte 16 of the source, so
    // bits[32] has to be 17.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 16; ++i) EXPECT_EQ(bits[row * 32 + i], row * 16 + i + 1);
    EXPECT_EQ(bits[16], 0);  // past the source's row
    destination.Unlock(bits);
    LogCapture log;
    // The formats fit here; the offset of 1 is what gets refused, as only whole copies from the
    // origin are implemented.
    EXPECT_EQ(destination.CopyFrom(1, 0, 0, 0, &source, 0, 0), ZRN_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(mismatch.CopyFrom(0, 0, 0, 0, &source, 0, 0), ZRN_STATUS_INTERNAL_ERROR);
}

TEST(DevicePool, ComparesThePitchAndClearsToBlack) {
    // Declared before the pool that points to it, so it is destroyed after the pool.
    ZRN_VideoDeviceMemory device(64, 64, 64, 64);
    ZRN_VideoFrameAllocatorDevice pool(&device);
    pool.SetSurfaceMode(true);
    ZRN_VideoFrame *a = nullptr, *b = nullptr, *c = nullptr;
    // The third argument asks for a cleared picture, checked at its last pixel, 19, 9, as opaque
    // black.
    ASSERT_EQ(pool.Allocate(0, Picture(20, 10, ZRN_PF_ARGB_8888), true, a), ZRN_STATUS_OK);
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo f;
    ASSERT_EQ(a->Lock(bits, f), ZRN_STATUS_OK);
    EXPECT_EQ(ZRN_VideoDeviceMemory::ReadPixel(bits, f, 19, 9), ZRN_Color(0xFF000000u));
    // Dirties the whole buffer, so black pixels after the next Allocate prove a new clearing and
    // not leftovers of the first.
    std::memset(bits, 0x55, size_t(f.m_pitch) * f.m_height);
    a->Unlock(bits);
    a->SetTimes(7, 7);  // a mark that stays with the frame while it waits in the pool
    a->Release();
    ASSERT_EQ(pool.Allocate(0, Picture(20, 10, ZRN_PF_ARGB_8888), true, b), ZRN_STATUS_OK);
    EXPECT_EQ(b->GetFrameNumber(), 7u);  // the same format, pitch included: reused and cleared again
    b->Lock(bits, f);
    EXPECT_EQ(ZRN_VideoDeviceMemory::ReadPixel(bits, f, 0, 0), ZRN_Color(0xFF000000u));
    b->Unlock(bits);
    b->Release();
    ZRN_VideoFormatInfo pitched;
    // A tightly packed row: 20 pixels of 4 bytes make 80. Size and pixel type match the idle
    // frame, so only the pitch tells them apart.
    pitched.Set(20, 10, 20, 80, 10, ZRN_PF_ARGB_8888);
    ASSERT_EQ(pool.Allocate(0, pitched, false, c), ZRN_STATUS_OK);
    EXPECT_EQ(c->GetFrameNumber(), 0u);  // another pitch: the idle frame went, a new one came
    EXPECT_EQ(pool.GetIdleCount(), 0u);
    c->Release();
}

TEST(DevicePool, FormatTestsFollowTheMode) {
    ZRN_VideoDeviceMemory device(64, 64, 64, 64);
    // The mask has one bit per pixel type. Surfaces take NV12 alone and textures RGB_565 alone, so
    // a pool asking for the wrong use would get all four answers below reversed.
    device.SetAcceptedPixelTypes(ZRN_VideoDeviceMemory::ZRN_TEST_SURFACE_STRETCH, 1u << ZRN_PF_NV12);
    device.SetAcceptedPixelTypes(ZRN_VideoDeviceMemory::ZRN_TEST_TEXTURE, 1u << ZRN_PF_RGB_565);
    ZRN_VideoFrameAllocatorDevice pool(&device);
    pool.SetSurfaceMode(true);
    // A size of 0 by 0 passes, as the answer depends on the pixel type.
    EXPECT_EQ(pool.TestFormat(Picture(0, 0, ZRN_PF_NV12)), ZRN_STATUS_OK);
    EXPECT_EQ(pool.TestFormat(Picture(0, 0, ZRN_PF_RGB_565)), ZRN_STATUS_VIDEO_INVALID_FORMAT);
    // The mode can change on a living pool and decides the very next test.
    pool.SetSurfaceMode(false);
    EXPECT_EQ(pool.TestFormat(Picture(0, 0, ZRN_PF_NV12)), ZRN_STATUS_VIDEO_INVALID_FORMAT);
    EXPECT_EQ(pool.TestFormat(Picture(0, 0, ZRN_PF_RGB_565)), ZRN_STATUS_OK);
    ZRN_VideoFrame* t = nullptr;
    ASSERT_EQ(pool.Allocate(0, Picture(8, 8, ZRN_PF_RGB_565), true, t), ZRN_STATUS_OK);
    // A frame made in texture mode carries a texture and no surface.
    EXPECT_NE(t->GetTexture(), nullptr);
    EXPECT_EQ(t->GetSurface(), nullptr);
    t->Release();
}

TEST(FramePool, RetiredPoolLivesUntilItsLastFrameReturns) {
    // On the heap, because a retired pool deletes itself; the test must not delete it.
    auto* pool = new ZRN_VideoFrameAllocatorMemory();
    pool->SetSurfaceMode(true);
    ZRN_VideoFrame *held = nullptr, *idle = nullptr;
    ASSERT_EQ(pool->Allocate(0, Compressed(64), false, held), ZRN_STATUS_OK);
    ASSERT_EQ(pool->Allocate(0, Compressed(64), false, idle), ZRN_STATUS_OK);
    // Leaves the pool with one idle frame and one in use, so Retire has to deal with both kinds.
    idle->Release();
    // From here on the pointer is not used again, since the pool ends with the release of the held
    // frame.
    ZRN_VideoFrameAllocator::Retire(pool);
    // The frame still works after its pool was given up; its release ends both.
    EXPECT_EQ(held->CopyData("abc", 3, 1), ZRN_STATUS_OK);
    held->Release();
    // A pool without frames in use goes at once.
    ZRN_VideoFrameAllocator::Retire(new ZRN_VideoFrameAllocatorMemory());
}

}  // namespace
