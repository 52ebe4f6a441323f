/*
 * Turns queued compressed samples into decoded frames for the outputs, one sample for each Process
 * call. ReceiveFrame queues samples and cuts an overlong queue; Process takes one, and
 * DecodeSample finds the picture size, negotiates the format, allocates a frame and has the
 * decompressor fill it. m_lock guards the decompressor and the texts, while the atomic m_resync
 * passes a cut on to Process without it. SetInputFormat has to open the codec before samples can
 * be decoded, and a stop closes it.
 */
#include "video/VideoDecoder.h"
#include <new>
#include "core/LogSite.h"
#include "video/PixelFormat.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocatorDevice.h"
#include "video/VideoSceneSink.h"
#include "video/VideoStatistics.h"

ZRN_SOURCE_FILE();

namespace {
constexpr uint32_t kQueueWaitMs = 100;
constexpr uint32_t kFailurePauseMs = 500;
// The limit lies above the keep count so that cuts stay apart: a cut leaves 5, the new sample
// makes 6, and with nothing decoded five more pass before the next cut.
constexpr size_t kQueueLimit = 10;
constexpr size_t kQueueKeep = 5;

// The H.264 units of a sample in start-code form: calls unit(type, payload, bytes) for each until
// it answers true; false when it never does or no start code is found.
template <typename Unit>
bool AnyH264Unit(const uint8_t* data, uint32_t size, Unit unit) {
    // The bound leaves room for the unit's header byte, so data[start] is readable and size -
    // start - 1 is at least 0. A start code that ends the sample has no unit.
    for (uint32_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        const uint32_t start = i + 3;
        // The low five bits are the unit type: 0x65 & 0x1F is 5, 0x41 & 0x1F is 1.
        if (unit(data[start] & 0x1F, data + start + 1, size - start - 1)) return true;
        i = start - 1;
    }
    return false;
}

bool HasStartCode(const uint8_t* data, uint32_t size) {
    for (uint32_t i = 0; i + 2 < size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return true;
    return false;
}
}  // namespace

bool ZRN_VideoDecoder::IsSyncSample(int32_t sampleType, const uint8_t* data, uint32_t size) {
    if (!data || size == 0) return false;
    // Units the decoder cannot find are left to the codec.
    if (!HasStartCode(data, size)) return true;
    if (sampleType == ZRN_SAMPLE_H264) {
        return AnyH264Unit(data, size, [](uint8_t type, const uint8_t* payload, uint32_t bytes) {
            // An IDR slice, or supplemental information whose first message is a recovery point.
            return type == 5 || (type == 6 && bytes > 0 && payload[0] == 6);
        });
    }
    if (sampleType == ZRN_SAMPLE_MPEG4) {
        // A VOP start code followed by the intra coding type.
        for (uint32_t i = 0; i + 4 < size; ++i) {
            // The first VOP decides for the whole sample. Its coding type is the top two bits of
            // the next byte: 0x10 >> 6 is 0, intra, and 0x50 >> 6 is 1, predicted.
            if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0xB6)
                return (data[i + 4] >> 6) == 0;
        }
        return false;
    }
    return true;
}

ZRN_VideoDecoder::ZRN_VideoDecoder(uintptr_t identity) : ZRN_VideoComponent(identity) {}

ZRN_VideoDecoder::~ZRN_VideoDecoder() {
    // The thread goes first and without m_lock, because Process takes that lock and uses the
    // decompressor closed below.
    StopThreadNow();
    ZRN_Lock lock(m_lock);
    m_decompressor.Close();
}

ZRN_Status ZRN_VideoDecoder::CreateAllocator(ZRN_VideoFrameAllocator*& allocator) {
    allocator = nullptr;
    ZRN_VideoSceneSink* scene = GetScene();
    ZRN_VideoDevice* device = scene ? scene->GetDevice() : nullptr;
    if (!device) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    allocator = new (std::nothrow) ZRN_VideoFrameAllocatorDevice(device);
    if (!allocator) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

// Opens the codec under m_lock, then hands the format to the base class and records the result
// outside it. A failure is kept as the last error, which makes Process drop samples and rest
// instead of decoding.
ZRN_Status ZRN_VideoDecoder::SetInputFormat(ZRN_VideoComponent* sender, const ZRN_VideoComponentFormat& format) {
    ZRN_Status result = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(m_lock);
        m_statusText.clear();
        m_codecName = L"Unknown";
        const int32_t sampleType = format.m_info.m_sampleType;
        switch (sampleType) {
        case ZRN_SAMPLE_UNCOMPRESSED:
            ZRN_LOG(ZRN_LOG_ERROR, L"VideoDec - Cannot handle uncompressed sample type %d", sampleType);
            result = ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
            break;
        case ZRN_SAMPLE_H264:
        case ZRN_SAMPLE_MJPEG:
        case ZRN_SAMPLE_MPEG4:
            m_codecName = sampleType == ZRN_SAMPLE_H264 ? L"H.264" : sampleType == ZRN_SAMPLE_MJPEG ? L"MJPEG" : L"MPEG-4";
            result = m_decompressor.Open(ZRN_VideoDecompressorFFMPEG::GetCodecId(sampleType), format.GetExtraData(),
                                         format.GetExtraDataSize());
            if (result != ZRN_STATUS_OK) ZRN_FAIL(result);
            else m_decompressor.SetFlags(ZRN_VideoDecompressorFFMPEG::ZRN_FLAG_LOW_POWER, m_lowPower);
            break;
        default:
            ZRN_LOG(ZRN_LOG_ERROR, L"VideoDec - Cannot handle sample type %d", sampleType);
            result = ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            break;
        }
    }
    ZRN_VideoComponent::SetInputFormat(sender, format);
    SetLastError(result);
    return result;
}

// Runs under the m_lock that Process holds. A second pass follows only when the picture does not
// fit the frame. Say frames are 1280x720 and the picture comes out 1920x1080: Decode reports the
// change and keeps the picture, GetWidth and GetHeight now read 1920x1080 from it, the format is
// negotiated again, and the next Decode writes the same picture into a new frame. The caller
// releases destination on every path.
ZRN_Status ZRN_VideoDecoder::DecodeSample(ZRN_VideoFrame* sample, const uint8_t* data, uint32_t size,
                                          uint64_t timestamp, ZRN_VideoFrame*& destination) {
    m_decompressor.BeginSample();
    ZRN_Status previous = ZRN_STATUS_OK;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int32_t width = m_decompressor.GetWidth(), height = m_decompressor.GetHeight();
        bool changed;
        if (width > 0 && height > 0) {
            changed = width != m_outputFormat.m_info.m_width || height != m_outputFormat.m_info.m_height ||
                      previous == ZRN_STATUS_VIDEO_DIMENSIONS_CHANGED;
        } else {
            // No size yet: this already sends the sample, and Decode below uses the picture it
            // left pending instead of sending again.
            ZRN_Status st = m_decompressor.DetermineSize(data, size, timestamp, sample ? sample->GetStreamTime() : 0);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            width = m_decompressor.GetWidth();
            height = m_decompressor.GetHeight();
            changed = true;
        }
        if (changed) {
            m_outputFormat.m_info.SetUncompressed(width, height, 0);
            ZRN_Status st = NegotiateFormat();
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            m_statusText = m_codecName + L" " + std::to_wstring(width) + L"x" + std::to_wstring(height);
            if (m_inputFormat.m_bitRateKbps != 0)
                m_statusText += L" " + std::to_wstring(m_inputFormat.m_bitRateKbps) + L"Kbps";
            SetStatusText(m_statusText, false, 5000);
            PropagateFormat(this);
            if (destination && (!destination->IsValid() || !destination->MatchesFormat(m_outputFormat.m_info, false))) {
                destination->Release();
                destination = nullptr;
                st = AllocateFrame(0, destination);
                if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
            }
        }
        if (!destination) {
            ZRN_Status st = AllocateFrame(0, destination);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            if (!destination) return ZRN_FAIL(ZRN_STATUS_NO_MORE_ITEMS);
        }
        ZRN_Status st = m_decompressor.Decode(destination, data, size, timestamp, sample ? sample->GetStreamTime() : 0);
        if (st == ZRN_STATUS_OK) {
            ZRN_VideoStatistics::CountDecodedFrame();
            SendFrameToOutputs(destination);
            return ZRN_STATUS_OK;
        }
        if (st == ZRN_STATUS_VIDEO_DIMENSIONS_CHANGED && attempt == 0) {
            previous = st;
            continue;
        }
        // Having no picture yet is ordinary, for instance while the codec waits for more samples,
        // so it is counted as a miss and returned without ZRN_FAIL.
        if (st == ZRN_STATUS_NO_MORE_ITEMS || st == ZRN_STATUS_VIDEO_DIMENSIONS_CHANGED) {
            ZRN_VideoStatistics::CountDecoderMiss();
            return st;
        }
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Once a pair is popped, this method owns it, the reference to its sample and the destination
// frame, and gives up all three at the end whatever the outcome.
ZRN_Status ZRN_VideoDecoder::Process() {
    FramePair* pair = nullptr;
    ZRN_Status st = m_queue.WaitPop(kQueueWaitMs, pair);
    if (st == ZRN_STATUS_TIME_OUT) return st;
    if (st != ZRN_STATUS_OK || !pair) return ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_VideoFrame* sample = pair->frame;
    ZRN_VideoFrame* destination = nullptr;
    ZRN_Status result = ZRN_STATUS_OK;
    bool pause = false;
    {
        ZRN_Lock lock(m_lock);
        // The pause is only marked here. The wait itself comes after the block, so that m_lock is
        // not held for half a second and SetInputFormat can get in.
        if (m_lastError != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_DEV, L"VideoDec - Failed to open decoder");
            pause = true;
        } else if (m_inputFormat.m_info.m_sampleType == ZRN_SAMPLE_NONE) {
            ZRN_LOG(ZRN_LOG_DEV, L"VideoDec - Unknown sample type");
            pause = true;
        } else if (!sample || sample->GetDataSize() == 0) {
            result = ZRN_FAIL(ZRN_STATUS_NO_MORE_ITEMS);
        } else {
            uint8_t* data = nullptr;
            ZRN_VideoFormatInfo format;
            result = sample->Lock(data, format);
            if (result != ZRN_STATUS_OK) {
                ZRN_FAIL(result);
            } else {
                // The recorded size never reaches past the sample's buffer.
                uint32_t size = sample->GetDataSize();
                const uint64_t capacity = format.GetBufferBytes();
                if (capacity < size) size = static_cast<uint32_t>(capacity);
                if (!data) {
                    result = ZRN_FAIL(ZRN_STATUS_NO_MORE_ITEMS);
                } else if (m_resync && !IsSyncSample(m_inputFormat.m_info.m_sampleType, data, size)) {
                    // After a cut the pictures that refer to thrown-away ones would come out
                    // broken: decoding resumes at the next picture that stands on its own.
                    ZRN_VideoStatistics::CountDecoderDrop();
                } else {
                    // exchange clears the mark and tells whether a cut came before; a cut made
                    // after it marks the next sample instead. The flush drops the reference
                    // pictures from before the gap, which the new picture must not build on.
                    if (m_resync.exchange(false)) {
                        ZRN_LOG(ZRN_LOG_DEV, L"VideoDecoder - Resuming at a key picture");
                        m_decompressor.Flush();
                    }
                    result = DecodeSample(sample, data, size, sample->GetTimestamp(), destination);
                }
                sample->Unlock(data);
            }
        }
    }
    // A decoder that cannot decode drops the sample and rests a little (interruptibly).
    if (pause) WaitForStop(kFailurePauseMs);
    if (destination) destination->Release();
    if (sample) sample->Release();
    delete pair;
    return result;
}

ZRN_Status ZRN_VideoDecoder::FlushQueue() {
    // Waits for a sample being decoded, so the codec is not flushed between its send and its
    // receive.
    ZRN_Lock lock(m_lock);
    m_decompressor.Flush();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDecoder::OnStateChange(int32_t newState) {
    // Comes before m_lock is taken, since Process needs that lock to finish its sample.
    ZRN_Status st = ApplyThreadProtocol(newState);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // After a stop the codec stays closed until SetInputFormat opens it again; a sample decoded
    // before then finds no context and yields no picture.
    if (newState == ZRN_STATE_STOPPED) {
        DrainQueue();
        ZRN_Lock lock(m_lock);
        m_decompressor.Close();
        m_hasStatusElement = false;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDecoder::OnLowPowerChanged() {
    ZRN_Lock lock(m_lock);
    m_decompressor.SetFlags(ZRN_VideoDecompressorFFMPEG::ZRN_FLAG_LOW_POWER, m_lowPower);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoDecoder::ReceiveFrame(ZRN_VideoComponent* sender, ZRN_VideoFrame* frame) {
    const size_t count = m_queue.GetCount();
    if (count > kQueueLimit) {
        // Before the first sample goes: the decoder thread may take the next one at any time.
        m_resync = true;
        ZRN_LOG(ZRN_LOG_DEV, L"VideoDecoder - Throwing away %d frames", static_cast<int>(count - kQueueKeep));
        // With 11 queued the 6 oldest go and 5 stay. The wait of 0 ends the loop early if the
        // decoder thread has emptied the queue meanwhile. Popped pairs are released here because
        // Process will not see them.
        for (size_t i = 0; i < count - kQueueKeep; ++i) {
            FramePair* pair = nullptr;
            if (m_queue.WaitPop(0, pair) != ZRN_STATUS_OK || !pair) break;
            if (pair->frame) pair->frame->Release();
            delete pair;
            ZRN_VideoStatistics::CountDecoderDrop();
        }
    }
    return ZRN_VideoComponent::ReceiveFrame(sender, frame);
}

std::wstring ZRN_VideoDecoder::GetCodecName() {
    ZRN_Lock lock(m_lock);
    return m_codecName;
}

// The text is cleared by SetInputFormat and set again when DecodeSample negotiates a size, so it
// is empty in between.
std::wstring ZRN_VideoDecoder::GetStatusText() {
    ZRN_Lock lock(m_lock);
    return m_statusText;
}
