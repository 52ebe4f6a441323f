// Compound RTCP packets (sender reports, BYE, anything) into an RTCP instance of an H.264 source,
// each with a 16-bit length, mixed with RTP packets of the source (a first byte of 0 makes the
// piece an RTP packet).
#include <vector>
#include "platform/rtsp/BasicTaskScheduler.h"
#include "platform/rtsp/BasicUsageEnvironment.h"
#include "platform/rtsp/H264VideoRTPSource.h"
#include "platform/rtsp/RTCPInstance.h"
#include "support/FuzzInput.h"
#include "support/FuzzTarget.h"

namespace {
void OnBye(void* count) { ++*static_cast<int*>(count); }
}  // namespace

ZRN_FUZZ_TARGET(RtcpFuzz) {
    FuzzInput input(data, size);
    BasicTaskScheduler* scheduler = BasicTaskScheduler::createNew();
    BasicUsageEnvironment* env = BasicUsageEnvironment::createNew(*scheduler);
    H264VideoRTPSource* source = H264VideoRTPSource::createNew(*env, -1, 96);
    RTCPInstance* rtcp = RTCPInstance::createNew(*env, -1, 500, "fuzz", source);
    int byes = 0;
    rtcp->setByeHandler(OnBye, &byes, (input.Byte() & 1) != 0);
    for (int packets = 0; packets < 4096 && !input.Empty(); ++packets) {
        const bool rtp = input.Byte() == 0;
        const std::string packet = input.Piece(2048);
        const auto* bytes = reinterpret_cast<const uint8_t*>(packet.data());
        if (rtp) source->incomingPacket(bytes, packet.size());
        else rtcp->incomingPacket(bytes, packet.size());
        // A presentation time from whatever report came.
        source->presentationTimeOf(static_cast<uint32_t>(packets) * 3000u);
    }
    rtcp->detachSource();
    Medium::close(rtcp);
    Medium::close(source);
    env->reclaim();
    delete scheduler;
    return 0;
}
