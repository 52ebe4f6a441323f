// A compressed sample as a peer sends it, checked for whether it decodes on its own: the first
// byte chooses the sample type (H.264, Motion JPEG, MPEG-4 or another), the rest is the sample,
// in a buffer of its exact size so that a read past its end is caught.
#include <vector>
#include "support/FuzzTarget.h"
#include "video/PixelFormat.h"
#include "video/VideoDecoder.h"

ZRN_FUZZ_TARGET(SyncSampleFuzz) {
    if (size == 0) return 0;
    static const int32_t types[] = {ZRN_SAMPLE_H264, ZRN_SAMPLE_MJPEG, ZRN_SAMPLE_MPEG4, ZRN_SAMPLE_UNCOMPRESSED};
    const int32_t type = types[data[0] % 4];
    const std::vector<uint8_t> sample(data + 1, data + size);
    const bool sync = ZRN_VideoDecoder::IsSyncSample(type, sample.empty() ? nullptr : sample.data(),
                                                     static_cast<uint32_t>(sample.size()));
    // A sample the decoder cannot read units in (no start code) is always left to the codec.
    if (!sample.empty() && type != ZRN_SAMPLE_H264 && type != ZRN_SAMPLE_MPEG4 && !sync) __builtin_trap();
    return 0;
}
