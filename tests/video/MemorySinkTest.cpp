// The memory sink of the RTSP source between the depacketiser and the frames of the source's pool,
// driven packet by packet without a server.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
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
class SampleSource : public ZRN_VideoSourceRTSP {
public:
    SampleSource(ZRN_VideoFrameAllocator* allocator, int32_t sampleType) : ZRN_VideoSourceRTSP(5) {
        m_outputFormat.m_info.SetCompressed(sampleType, 4096);
        SetAllocator(allocator);
    }
};

std::string Rtp(uint16_t seq, uint32_t timestamp, bool marker, const std::string& payload, int payloadType = 26) {
    std::string packet(12, '\0');
    packet[0] = char(0x80);
    packet[1] = char((marker ? 0x80 : 0) | payloadType);
    packet[2] = char(seq >> 8);
    packet[3] = char(seq);
    for (int i = 0; i < 4; ++i) packet[4 + i] = char(timestamp >> (24 - 8 * i));
    packet[8] = 0x55;
    return packet + payload;
}

// A fragment of a 40x32 JPEG picture with the tables of Q 50.
std::string Fragment(size_t offset, const std::string& data) {
    return std::string{0, char(offset >> 16), char(offset >> 8), char(offset), 1, 50, 5, 4} + data;
}

class VideoMemorySink : public testing::Test {
protected:
    explicit VideoMemorySink(int32_t sampleType = ZRN_SAMPLE_MJPEG) : m_source(m_allocator, sampleType) {}
    void SetUp() override {
        m_allocator->SetSurfaceMode(true);
        m_scheduler = BasicTaskScheduler::createNew();
        m_env = BasicUsageEnvironment::createNew(*m_scheduler);
        m_session = MediaSession::createNew(
            *m_env, m_source.GetSampleFormat().m_sampleType == ZRN_SAMPLE_H264
                        ? "v=0\r\ns=h264\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n"
                        : "v=0\r\ns=jpeg\r\nm=video 0 RTP/AVP 26\r\na=control:track1\r\n");
        ASSERT_NE(m_session, nullptr);
        m_subsession = m_session->subsession(0);
        ASSERT_TRUE(m_subsession->initiate());
        m_rtp = m_subsession->rtpSource();
        m_rtp->setPacketReorderingThresholdTime(0);
        m_sink = ZRN_MemorySink::createNew(*m_env, *m_session, &m_watch, &m_source);
        ASSERT_TRUE(m_sink->Start(*m_subsession->readSource()));
    }
    void TearDown() override {
        Medium::close(m_sink);
        Medium::close(m_session);
        m_env->reclaim();
        delete m_scheduler;
        ZRN_VideoFrameAllocator::Retire(m_allocator);
    }
    void Feed(const std::string& packet) {
        m_rtp->incomingPacket(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
    }
    // The bytes of the completed sample, taken from the sink.
    std::string TakeSample(uint64_t* streamTime = nullptr) {
        ZRN_VideoFrame* frame = m_sink->TakeCompletedFrame();
        if (!frame) return std::string();
        if (streamTime) *streamTime = frame->GetStreamTime();
        uint8_t* data = nullptr;
        ZRN_VideoFormatInfo format;
        frame->Lock(data, format);
        std::string bytes(reinterpret_cast<char*>(data), frame->GetDataSize());
        frame->Unlock(data);
        frame->Release();
        return bytes;
    }

    ZRN_VideoFrameAllocatorMemory* m_allocator = new ZRN_VideoFrameAllocatorMemory;
    SampleSource m_source;
    BasicTaskScheduler* m_scheduler = nullptr;
    BasicUsageEnvironment* m_env = nullptr;
    MediaSession* m_session = nullptr;
    MediaSubsession* m_subsession = nullptr;
    RTPSource* m_rtp = nullptr;
    ZRN_MemorySink* m_sink = nullptr;
    EventLoopWatchVariable m_watch{0};
};

// Dropping the frames while a sample is being received withdraws the depacketiser's pending read
// first: the rest of that sample lands in no frame that went back to the pool, and the next
// sample arrives whole in a frame of its own.
TEST_F(VideoMemorySink, DroppingTheFramesWithdrawsThePendingReadFirst) {
    Feed(Rtp(1, 3000, false, Fragment(0, "first")));
    m_sink->DropFrames();
    EXPECT_EQ(m_allocator->GetInUseCount(), 0u);  // units are read into the sink's own buffer
    // The pool's next frame belongs to someone else now; nothing may write into it.
    ZRN_VideoFrame* other = nullptr;
    ASSERT_EQ(m_allocator->Allocate(0, m_source.GetSampleFormat(), false, other), ZRN_STATUS_OK);
    uint8_t* bytes = nullptr;
    ZRN_VideoFormatInfo format;
    ASSERT_EQ(other->Lock(bytes, format), ZRN_STATUS_OK);
    std::memset(bytes, 0xAA, 4096);
    other->Unlock(bytes);

    Feed(Rtp(2, 3000, true, Fragment(5, "-rest")));
    EXPECT_TRUE(TakeSample().empty());
    Feed(Rtp(3, 6000, false, Fragment(0, "next")));
    Feed(Rtp(4, 6000, true, Fragment(4, "-whole")));
    const std::string sample = TakeSample();
    ASSERT_GT(sample.size(), 12u);
    EXPECT_EQ(sample.substr(sample.size() - 12), std::string("next-whole\xff\xd9", 12));

    ASSERT_EQ(other->Lock(bytes, format), ZRN_STATUS_OK);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4096), std::vector<uint8_t>(4096, 0xAA));
    other->Unlock(bytes);
    other->Release();
}

// Samples carry their time on the stream's own clock from the first one on (the timestamp stays 0
// until the sender's first report): RTP timestamps over the clock rate, wraps included.
TEST_F(VideoMemorySink, SamplesCarryTheirTimeOnTheStreamsClock) {
    const uint32_t start = 0xFFFFF000u;
    uint64_t times[3] = {};
    for (int i = 0; i < 3; ++i) {
        const uint32_t rtp = start + uint32_t(i) * 1500;  // the second step wraps
        Feed(Rtp(uint16_t(1 + 2 * i), rtp, false, Fragment(0, "ab")));
        Feed(Rtp(uint16_t(2 + 2 * i), rtp, true, Fragment(2, "cd")));
        ZRN_VideoFrame* frame = m_sink->TakeCompletedFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetTimestamp(), 0u);
        times[i] = frame->GetStreamTime();
        frame->Release();
    }
    EXPECT_EQ(times[0], 10000000u);
    EXPECT_EQ(times[1], 10016666u);
    EXPECT_EQ(times[2], 10033333u);
}

// Timestamps from the network step by any amount: a step of a minute or more, or one back past
// the clock's start, is a break after which the clock goes on from where it was, and a stream of
// such steps never carries the arithmetic out of its range.
TEST_F(VideoMemorySink, StepsNoCameraMakesAreBreaksInTheStreamsClock) {
    uint16_t seq = 1;
    uint32_t rtp = 0x10000000u;
    auto sample = [&](int64_t step) {
        rtp += static_cast<uint32_t>(step);
        Feed(Rtp(seq++, rtp, false, Fragment(0, "ab")));
        Feed(Rtp(seq++, rtp, true, Fragment(2, "cd")));
        uint64_t time = 0;
        EXPECT_FALSE(TakeSample(&time).empty());
        return time;
    };
    EXPECT_EQ(sample(0), 10000000u);
    EXPECT_EQ(sample(0x7FFFFFFF), 10000000u);
    EXPECT_EQ(sample(1500), 10016666u);
    EXPECT_EQ(sample(-1000000), 10016666u);  // 11 s back from 10 s
    EXPECT_EQ(sample(-1500), 10000000u);
    EXPECT_EQ(sample(60 * 90000 - 1), 69999988u);
    EXPECT_EQ(sample(60 * 90000), 69999988u);
    EXPECT_EQ(sample(-60 * 90000), 69999988u);
    for (int i = 0; i < 5000; ++i) sample(0x7FFFFFFF);
    EXPECT_EQ(sample(3000), 70033322u);
}

// H.264 units of two slices per picture: parameter sets, the first slice (first macroblock 0)
// and a second one of an intra picture, and the same of a predicted picture.
const std::string kSps("\x67\x42\xc0\x1e", 4), kPps("\x68\xce\x3c\x80", 4), kDelimiter("\x09\xf0", 2);
const std::string kIntra0("\x65\x88\x84\x11", 4), kIntra1("\x65\x40\x22\x33", 4);
const std::string kPredicted0("\x41\x9a\x44\x55", 4), kPredicted1("\x41\x20\x66\x77", 4);

std::string Stap(const std::vector<std::string>& units) {
    std::string payload(1, '\x18');
    for (const auto& unit : units) payload += std::string{char(unit.size() >> 8), char(unit.size())} + unit;
    return payload;
}

// A unit in two fragmentation units: its header, then the rest split after one byte.
std::vector<std::string> Fragments(const std::string& unit) {
    const char indicator = char((unit[0] & 0x60) | 28), type = char(unit[0] & 0x1F);
    return {std::string{indicator, char(0x80 | type)} + unit.substr(1, 1),
            std::string{indicator, char(0x40 | type)} + unit.substr(2)};
}

std::string Sample(const std::vector<std::string>& units) {
    std::string bytes;
    for (const auto& unit : units) bytes += std::string("\0\0\1", 3) + unit;
    return bytes;
}

struct Packet {
    uint32_t timestamp;
    bool marker;
    std::string payload;
};

class VideoMemorySinkH264 : public VideoMemorySink {
protected:
    VideoMemorySinkH264() : VideoMemorySink(ZRN_SAMPLE_H264) {}
};

// Every slice of a picture goes into one sample, however the picture ends: with the marker (once
// every unit of its packet is in), with the first unit of the next picture, or with a new RTP
// timestamp. Samples the source has not collected yet wait for it: none is dropped for a newer one.
TEST_F(VideoMemorySinkH264, SlicesOfAPictureMakeOneSampleAndNoneIsDropped) {
    const std::vector<std::string> fu0 = Fragments(kIntra0), fu1 = Fragments(kIntra1);
    struct Case {
        const char* name;
        std::vector<Packet> packets;
        std::vector<std::string> samples;  // every sample completed once all packets are in
    } cases[] = {
        {"single units with markers",
         {{3000, false, kSps}, {3000, false, kPps}, {3000, false, kIntra0}, {3000, true, kIntra1},
          {6000, false, kPredicted0}, {6000, true, kPredicted1}},
         {Sample({kSps, kPps, kIntra0, kIntra1}), Sample({kPredicted0, kPredicted1})}},
        {"aggregated, the marker on the packet",
         {{3000, true, Stap({kSps, kPps, kIntra0, kIntra1})}, {6000, true, Stap({kPredicted0, kPredicted1})}},
         {Sample({kSps, kPps, kIntra0, kIntra1}), Sample({kPredicted0, kPredicted1})}},
        {"fragmented",
         {{3000, false, Stap({kSps, kPps})}, {3000, false, fu0[0]}, {3000, false, fu0[1]}, {3000, false, fu1[0]},
          {3000, true, fu1[1]}},
         {Sample({kSps, kPps, kIntra0, kIntra1})}},
        {"no markers: the next picture's first slice ends one",
         {{3000, false, kIntra0}, {3000, false, kIntra1}, {6000, false, kPredicted0}, {6000, false, kPredicted1},
          {9000, false, kPredicted0}},
         {Sample({kIntra0, kIntra1}), Sample({kPredicted0, kPredicted1})}},
        {"no markers: a delimiter ends one, parameter sets after a slice go with the next first slice",
         {{3000, false, kDelimiter}, {3000, false, kIntra0}, {3000, false, kIntra1}, {3000, false, kDelimiter},
          {3000, false, kPredicted0}, {3000, false, kSps}, {3000, false, kPps}, {3000, false, kIntra0},
          {3000, false, kDelimiter}},
         {Sample({kDelimiter, kIntra0, kIntra1}), Sample({kDelimiter, kPredicted0}), Sample({kSps, kPps, kIntra0})}},
        {"parameter sets between the slices of a picture stay in it",
         {{3000, false, kSps}, {3000, false, kPps}, {3000, false, kIntra0}, {3000, false, kSps}, {3000, false, kPps},
          {3000, true, kIntra1}},
         {Sample({kSps, kPps, kIntra0, kSps, kPps, kIntra1})}},
        {"a lost first slice: the new timestamp ends the picture before",
         {{3000, false, kIntra0}, {3000, false, kIntra1}, {6000, false, kPredicted1}, {9000, false, kPredicted0}},
         {Sample({kIntra0, kIntra1}), Sample({kPredicted1})}},
    };
    uint16_t seq = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Packet& p : c.packets) Feed(Rtp(seq++, p.timestamp, p.marker, p.payload, 96));
        for (const std::string& expected : c.samples) EXPECT_EQ(TakeSample(), expected);
        EXPECT_EQ(TakeSample(), "");
        m_sink->DropFrames();
    }
    EXPECT_EQ(m_allocator->GetInUseCount(), 0u);
}

}  // namespace

