// A live stream's RTP packets through the receive path of the RTSP source: the depacketiser of
// the chosen payload (H.264, MPEG-4 or JPEG, from the session's SDP), the memory sink that stamps
// each unit with its time on the stream's clock and frames it, and the decoder, which decodes
// every completed sample into a picture on a memory device. The first byte chooses the payload
// and whether the sink's frames are small (so that units are cut and the buffer grows); then each
// packet comes with a 16-bit length.
#include <string>
#include "platform/rtsp/BasicTaskScheduler.h"
#include "platform/rtsp/BasicUsageEnvironment.h"
#include "platform/rtsp/MediaSession.h"
#include "platform/rtsp/MediaSubsession.h"
#include "platform/rtsp/RTPSource.h"
#include "support/FuzzInput.h"
#include "support/FuzzTarget.h"
#include "video/MemorySink.h"
#include "video/PixelFormat.h"
#include "video/VideoDecoder.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocator.h"
#include "video/VideoFrameAllocatorMemory.h"
#include "video/VideoSourceRTSP.h"
#include "video/VideoTestSupport.h"

namespace {

struct Payload {
    const char* sdp;
    int32_t sampleType;
};
const Payload kPayloads[] = {
    {"v=0\r\ns=h264\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n", ZRN_SAMPLE_H264},
    {"v=0\r\ns=mpeg4\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=control:track1\r\n", ZRN_SAMPLE_MPEG4},
    {"v=0\r\ns=jpeg\r\nm=video 0 RTP/AVP 26\r\na=control:track1\r\n", ZRN_SAMPLE_MJPEG},
};

// An RTSP source that lends the sink its sample format and its pool, and feeds the decoder.
class SampleSource : public ZRN_VideoSourceRTSP {
public:
    SampleSource(ZRN_VideoFrameAllocator* allocator, int32_t sampleType, int32_t bufferSize) : ZRN_VideoSourceRTSP(5) {
        m_outputFormat.m_info.SetCompressed(sampleType, bufferSize);
        SetAllocator(allocator);
    }
};

class PlainScene : public ZRN_VideoScene {
public:
    ZRN_Status OnFrame(ZRN_VideoComponent*, ZRN_VideoFrame*) override { return ZRN_STATUS_OK; }
};

}  // namespace

ZRN_FUZZ_TARGET(RtspSinkFuzz) {
    FuzzInput input(data, size);
    const uint8_t choice = input.Byte();
    const Payload& payload = kPayloads[(choice & 0x7F) % 3];
    BasicTaskScheduler* scheduler = BasicTaskScheduler::createNew();
    BasicUsageEnvironment* env = BasicUsageEnvironment::createNew(*scheduler);
    MediaSession* session = MediaSession::createNew(*env, payload.sdp);
    if (!session || !session->subsession(0) || !session->subsession(0)->initiate()) __builtin_trap();
    MediaSubsession* subsession = session->subsession(0);
    RTPSource* rtp = subsession->rtpSource();
    rtp->setPacketReorderingThresholdTime(0);

    ZRN_VideoDeviceMemory device(320, 240, 320, 240);
    PlainScene scene;
    scene.SetDevice(&device);
    auto* samples = new ZRN_VideoFrameAllocatorMemory;
    samples->SetSurfaceMode(true);
    {
        SampleSource source(samples, payload.sampleType, (choice & 0x80) ? 256 : 65536);
        ZRN_VideoDecoder decoder(5);
        TestSink pictures(5);
        decoder.SetScene(&scene);
        source.ConnectOutput(&decoder);
        decoder.ConnectOutput(&pictures);
        ZRN_VideoFrameAllocator* pool = nullptr;
        if (decoder.CreateAllocator(pool) == ZRN_STATUS_OK) {
            pool->SetSurfaceMode(true);
            decoder.SetAllocator(pool);
        }
        // A decoder that cannot open rests after each sample: none goes to it then.
        const bool decoding = decoder.SetInputFormat(&source, source.GetOutputFormat()) == ZRN_STATUS_OK;

        EventLoopWatchVariable watch{0};
        ZRN_MemorySink* sink = ZRN_MemorySink::createNew(*env, *session, &watch, &source);
        sink->Start(*subsession->readSource());
        for (int packets = 0; packets < 8192 && !input.Empty(); ++packets) {
            const std::string packet = input.Piece(4096);
            rtp->incomingPacket(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
            ZRN_VideoFrame* sample = sink->TakeCompletedFrame();
            if (!sample) continue;
            if (decoding) {
                decoder.ReceiveFrame(&source, sample);
                decoder.Process();
                while (ZRN_VideoFrame* picture = pictures.Pop()) picture->Release();
            }
            sample->Release();
        }
        Medium::close(sink);
        decoder.DrainQueue();
        pictures.DrainQueue();
        if (pool) {
            decoder.SetAllocator(nullptr);
            ZRN_VideoFrameAllocator::Retire(pool);
        }
    }
    ZRN_VideoFrameAllocator::Retire(samples);
    Medium::close(session);
    env->reclaim();
    delete scheduler;
    return 0;
}
