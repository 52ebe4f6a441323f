// The memory sink while its source does not collect samples (its thread held up): how many frames
// of the pool the waiting samples take, and that every one still arrives once collected.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include "platform/rtsp/BasicTaskScheduler.h"
#include "platform/rtsp/BasicUsageEnvironment.h"
#include "platform/rtsp/MediaSession.h"
#include "platform/rtsp/MediaSubsession.h"
#include "platform/rtsp/RTPSource.h"
#include "video/MemorySink.h"
#include "video/PixelFormat.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocatorMemory.h"
#include "video/VideoSourceRTSP.h"

namespace {

// An RTSP source that only lends the sink its sample format and its pool.
class WaitingSource : public ZRN_VideoSourceRTSP {
public:
    explicit WaitingSource(ZRN_VideoFrameAllocator* allocator) : ZRN_VideoSourceRTSP(7) {
        m_outputFormat.m_info.SetCompressed(ZRN_SAMPLE_MJPEG, 4096);
        SetAllocator(allocator);
    }
};

// A whole 40x32 JPEG picture (tables of Q 50) in one RTP packet with the marker.
std::string Picture(uint16_t seq, const std::string& data) {
    const uint32_t timestamp = 3000u * seq;
    std::string packet{char(0x80), char(0x80 | 26), char(seq >> 8), char(seq),         char(timestamp >> 24),
                       char(timestamp >> 16), char(timestamp >> 8), char(timestamp), 0, 0, 0, 0x55};
    return packet + std::string{0, 0, 0, 0, 1, 50, 5, 4} + data;
}

TEST(VideoMemorySinkWait, SamplesWaitingForTheSourceTakeAFewFramesAndAllArrive) {
    auto* allocator = new ZRN_VideoFrameAllocatorMemory;
    allocator->SetSurfaceMode(true);
    WaitingSource source(allocator);
    BasicTaskScheduler* scheduler = BasicTaskScheduler::createNew();
    BasicUsageEnvironment* env = BasicUsageEnvironment::createNew(*scheduler);
    MediaSession* session = MediaSession::createNew(*env, "v=0\r\ns=jpeg\r\nm=video 0 RTP/AVP 26\r\na=control:track1\r\n");
    ASSERT_NE(session, nullptr);
    MediaSubsession* subsession = session->subsession(0);
    ASSERT_TRUE(subsession->initiate());
    RTPSource* rtp = subsession->rtpSource();
    rtp->setPacketReorderingThresholdTime(0);
    EventLoopWatchVariable watch{0};
    ZRN_MemorySink* sink = ZRN_MemorySink::createNew(*env, *session, &watch, &source);
    ASSERT_TRUE(sink->Start(*subsession->readSource()));

    // A burst of pictures, as the network hands them over after the source's thread was held up:
    // the samples that wait keep only a few frames of the pool, each of the full sample size.
    const int pictures = 40;
    for (int i = 0; i < pictures; ++i) {
        const std::string packet = Picture(uint16_t(1 + i), "picture " + std::to_string(i));
        rtp->incomingPacket(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
    }
    EXPECT_LE(allocator->GetInUseCount(), 4u);

    // Collected one by one, every picture arrives, in order, and the pool stays as small.
    int collected = 0;
    size_t most = 0;
    while (ZRN_VideoFrame* frame = sink->TakeCompletedFrame()) {
        most = std::max(most, allocator->GetInUseCount());
        uint8_t* data = nullptr;
        ZRN_VideoFormatInfo format;
        ASSERT_EQ(frame->Lock(data, format), ZRN_STATUS_OK);
        const std::string bytes(reinterpret_cast<char*>(data), frame->GetDataSize());
        frame->Unlock(data);
        frame->Release();
        EXPECT_NE(bytes.find("picture " + std::to_string(collected) + "\xff\xd9"), std::string::npos) << collected;
        ++collected;
    }
    EXPECT_EQ(collected, pictures);
    EXPECT_LE(most, 4u);

    Medium::close(sink);
    Medium::close(session);
    env->reclaim();
    delete scheduler;
    ZRN_VideoFrameAllocator::Retire(allocator);
}

}  // namespace
