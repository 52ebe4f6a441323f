// RTP packets through the depacketiser into the RTSP source's memory sink, which assembles H.264
// pictures (or takes JPEG or MPEG-4 units as they are): the first byte chooses the payload format
// and a small or a large sample buffer; then each packet comes after an action byte (collect the
// completed samples, drop everything) and a 16-bit length. Every collected sample must fit its frame.
#include "platform/rtsp/BasicTaskScheduler.h"
#include "platform/rtsp/BasicUsageEnvironment.h"
#include "platform/rtsp/MediaSession.h"
#include "platform/rtsp/MediaSubsession.h"
#include "platform/rtsp/RTPSource.h"
#include "support/FuzzInput.h"
#include "support/FuzzTarget.h"
#include "video/MemorySink.h"
#include "video/PixelFormat.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocatorMemory.h"
#include "video/VideoSourceRTSP.h"

namespace {

class FuzzSampleSource : public ZRN_VideoSourceRTSP {
public:
    FuzzSampleSource(ZRN_VideoFrameAllocator* allocator, int32_t sampleType, int32_t bufferSize) : ZRN_VideoSourceRTSP(7) {
        m_outputFormat.m_info.SetCompressed(sampleType, bufferSize);
        SetAllocator(allocator);
    }
};

void Collect(ZRN_MemorySink& sink) {
    while (sink.GetReadySize() != 0) {
        ZRN_VideoFrame* frame = sink.TakeCompletedFrame();
        if (!frame) __builtin_trap();
        uint8_t* data = nullptr;
        ZRN_VideoFormatInfo format;
        if (frame->Lock(data, format) == ZRN_STATUS_OK) {
            if (frame->GetDataSize() > uint32_t(format.m_sampleBufferSize)) __builtin_trap();
            frame->Unlock(data);
        }
        frame->Release();
    }
}

}  // namespace

ZRN_FUZZ_TARGET(MemorySinkFuzz) {
    FuzzInput input(data, size);
    const uint8_t choice = input.Byte();
    static const char* const kSdp[3] = {
        "v=0\r\ns=h\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n",
        "v=0\r\ns=j\r\nm=video 0 RTP/AVP 26\r\na=control:track1\r\n",
        "v=0\r\ns=m\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=control:track1\r\n"};
    static const int32_t kTypes[3] = {ZRN_SAMPLE_H264, ZRN_SAMPLE_MJPEG, ZRN_SAMPLE_MPEG4};
    const int kind = choice % 3;
    auto* allocator = new ZRN_VideoFrameAllocatorMemory;
    allocator->SetSurfaceMode(true);
    FuzzSampleSource source(allocator, kTypes[kind], (choice & 0x40) ? 64 : 4096);
    BasicTaskScheduler* scheduler = BasicTaskScheduler::createNew();
    BasicUsageEnvironment* env = BasicUsageEnvironment::createNew(*scheduler);
    MediaSession* session = MediaSession::createNew(*env, kSdp[kind]);
    if (session && session->subsession(0) && session->subsession(0)->initiate()) {
        RTPSource* rtp = session->subsession(0)->rtpSource();
        rtp->setPacketReorderingThresholdTime(0);
        EventLoopWatchVariable watch{0};
        ZRN_MemorySink* sink = ZRN_MemorySink::createNew(*env, *session, &watch, &source);
        if (sink && sink->Start(*session->subsession(0)->readSource())) {
            for (int packets = 0; packets < 4096 && !input.Empty(); ++packets) {
                const uint8_t action = input.Byte();
                if (action & 1) Collect(*sink);
                if (action & 2) sink->DropFrames();
                const std::string packet = input.Piece(2048);
                rtp->incomingPacket(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
            }
            Collect(*sink);
        }
        Medium::close(sink);
    }
    Medium::close(session);
    env->reclaim();
    delete scheduler;
    ZRN_VideoFrameAllocator::Retire(allocator);
    return 0;
}
