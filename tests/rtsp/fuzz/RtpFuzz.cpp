// RTP packets into the H.264, MPEG-4 and JPEG depacketisers: the first byte chooses the payload
// format, then each packet comes with a 16-bit length. Units go to a reader with a small buffer,
// so that truncation is reached too.
#include <vector>
#include "platform/rtsp/BasicTaskScheduler.h"
#include "platform/rtsp/BasicUsageEnvironment.h"
#include "platform/rtsp/H264VideoRTPSource.h"
#include "platform/rtsp/JPEGVideoRTPSource.h"
#include "platform/rtsp/MPEG4ESVideoRTPSource.h"
#include "platform/rtsp/RTPSource.h"
#include "support/FuzzInput.h"
#include "support/FuzzTarget.h"

namespace {

struct Reader {
    FramedSource* source;
    std::vector<uint8_t> buffer;
    size_t units = 0;
    void Next() { source->getNextFrame(buffer.data(), unsigned(buffer.size()), After, this, nullptr, nullptr); }
    static void After(void* self, unsigned size, unsigned truncated, timeval, unsigned) {
        auto* reader = static_cast<Reader*>(self);
        if (size > reader->buffer.size() || truncated > (1u << 24)) __builtin_trap();
        ++reader->units;
        reader->Next();
    }
};

}  // namespace

ZRN_FUZZ_TARGET(RtpFuzz) {
    FuzzInput input(data, size);
    const uint8_t choice = input.Byte();
    BasicTaskScheduler* scheduler = BasicTaskScheduler::createNew();
    BasicUsageEnvironment* env = BasicUsageEnvironment::createNew(*scheduler);
    RTPSource* source = nullptr;
    switch (choice % 3) {
    case 0: source = H264VideoRTPSource::createNew(*env, -1, 96); break;
    case 1: source = MPEG4ESVideoRTPSource::createNew(*env, -1, 96); break;
    default: source = JPEGVideoRTPSource::createNew(*env, -1, 26); break;
    }
    // Lost packets are given up at once, so that every path of a gap is reached.
    if (choice & 0x80) source->setPacketReorderingThresholdTime(0);
    Reader reader{source, std::vector<uint8_t>((choice & 0x40) ? 512 : 65536)};
    reader.Next();
    for (int packets = 0; packets < 4096 && !input.Empty(); ++packets) {
        const std::string packet = input.Piece(2048);
        source->incomingPacket(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
        if ((packets & 15) == 15) scheduler->singleStep(1);
    }
    Medium::close(source);
    env->reclaim();
    delete scheduler;
    return 0;
}
