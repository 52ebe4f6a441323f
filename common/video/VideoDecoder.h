#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include "video/VideoComponent.h"
#include "video/VideoDecompressorFFMPEG.h"

// The stage between source and output: decodes the queued samples (H.264, Motion JPEG, MPEG-4
// part 2) straight into frames on the rendering device of its scene, learns the picture size from
// the stream, negotiates the device format and tells the output, and shows codec, size and bit
// rate as a status text. It drops samples when it falls behind.
class ZRN_VideoDecoder : public ZRN_VideoComponent {
public:
    explicit ZRN_VideoDecoder(uintptr_t identity);
    ~ZRN_VideoDecoder() override;

    // A device pool on the device of the decoder's scene.
    ZRN_Status CreateAllocator(ZRN_VideoFrameAllocator*& allocator) override;
    // Opens the codec of the format's sample type with its configuration bytes.
    ZRN_Status SetInputFormat(ZRN_VideoComponent* sender, const ZRN_VideoComponentFormat& format) override;
    ZRN_Status Process() override;
    // Flushes the codec's buffers; the queue stays.
    ZRN_Status FlushQueue() override;
    ZRN_Status OnStateChange(int32_t newState) override;
    ZRN_Status OnLowPowerChanged() override;
    // More than 10 queued samples are cut back to the 5 newest before the new one is queued; the
    // decoder then skips samples up to the next one that decodes on its own (IsSyncSample) and
    // starts the codec afresh there.
    ZRN_Status ReceiveFrame(ZRN_VideoComponent* sender, ZRN_VideoFrame* frame) override;

    // Whether a sample of the type decodes without the pictures before it: an H.264 sample with an
    // IDR slice or a recovery point, an MPEG-4 intra VOP, any other type's sample. A sample in
    // which no start code is found counts as one (the codec then decides).
    static bool IsSyncSample(int32_t sampleType, const uint8_t* data, uint32_t size);

    std::wstring GetCodecName();
    std::wstring GetStatusText();

private:
    ZRN_Status DecodeSample(ZRN_VideoFrame* sample, const uint8_t* data, uint32_t size, uint64_t timestamp,
                            ZRN_VideoFrame*& destination);

    ZRN_VideoDecompressorFFMPEG m_decompressor;
    std::wstring m_codecName = L"Unknown";
    std::wstring m_statusText;
    // Set by a cut: samples are skipped up to the next sync sample.
    std::atomic<bool> m_resync{false};
};
