#include "video/MemorySink.h"
#include <algorithm>
#include <new>
#include "core/Clock.h"
#include "core/LogSite.h"
#include "platform/rtsp/MediaSession.h"
#include "platform/rtsp/MediaSubsession.h"
#include "platform/rtsp/RTPReceptionStats.h"
#include "platform/rtsp/RTPReceptionStatsDB.h"
#include "platform/rtsp/RTPSource.h"
#include "platform/rtsp/SocketHelper.h"
#include "video/PixelFormat.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocator.h"
#include "video/VideoSourceRTSP.h"

ZRN_SOURCE_FILE();

namespace {
// No camera's clock steps this far between two units of one stream.
constexpr uint64_t kMaxStepSeconds = 60;
// Completed samples that may wait for the source to collect them before the sink stops reading.
// Each sample takes a frame of the pool at the full sample size; while they wait, further units
// stay with the depacketiser in packet-sized buffers. Together with the decoder's queue (which
// throws away what goes past ten) the frames of a stream then stay within the pool's maximum,
// however long the source's thread was held up.
constexpr size_t kMaxWaitingSamples = 3;
}  // namespace

ZRN_MemorySink* ZRN_MemorySink::createNew(UsageEnvironment& env, MediaSession& session, EventLoopWatchVariable* watch,
                                          ZRN_VideoSourceRTSP* source) {
    return new (std::nothrow) ZRN_MemorySink(env, session, watch, source);
}

ZRN_MemorySink::ZRN_MemorySink(UsageEnvironment& env, MediaSession& session, EventLoopWatchVariable* watch,
                               ZRN_VideoSourceRTSP* source)
    : MediaSink(env), m_session(session), m_owner(source), m_watch(watch) {
    m_sampleType = source->GetSampleFormat().m_sampleType;
}

ZRN_MemorySink::~ZRN_MemorySink() {
    stopPlaying();
    ReleaseFrames();
}

void ZRN_MemorySink::DropFrames() {
    // A read in progress may hold part of a unit: withdraw it, then read on from the next unit.
    const bool reading = m_source && m_source->isCurrentlyAwaitingData();
    if (reading) m_source->stopGettingFrames();
    ReleaseFrames();
    // Also when reading had stopped for samples that waited: none waits now.
    continuePlaying();
}

void ZRN_MemorySink::ReleaseFilling() {
    if (m_filling) {
        if (m_data) m_filling->Unlock(m_data);
        m_filling->Release();
        m_filling = nullptr;
    }
    m_data = nullptr;
    m_capacity = m_used = m_cut = 0;
}

void ZRN_MemorySink::ReleaseFrames() {
    ReleaseFilling();
    m_hasPicture = m_pictureEnded = false;
    m_trailing = 0;
    for (const Completed& completed : m_completed) completed.frame->Release();
    m_completed.clear();
}

bool ZRN_MemorySink::Start(FramedSource& source) {
    if (m_source) return continuePlaying();
    return startPlaying(source, nullptr, nullptr);
}

uint32_t ZRN_MemorySink::GetReadySize() {
    FinishEndedPicture();
    return m_completed.empty() ? 0 : m_completed.front().size;
}

uint32_t ZRN_MemorySink::GetTruncated() {
    FinishEndedPicture();
    return m_completed.empty() ? 0 : m_completed.front().truncated;
}

ZRN_VideoFrame* ZRN_MemorySink::TakeCompletedFrame() {
    FinishEndedPicture();
    if (m_completed.empty()) return nullptr;
    ZRN_VideoFrame* frame = m_completed.front().frame;
    m_completed.pop_front();
    // Reading stopped while too many samples waited: it goes on now that one was collected.
    if (m_completed.size() < kMaxWaitingSamples) continuePlaying();
    // The source comes back for the next one before it waits for the network again.
    if (!m_completed.empty() && m_watch) m_watch->store(1);
    return frame;
}

void ZRN_MemorySink::RaiseSocketBuffer(unsigned size) {
    MediaSubsession* subsession = m_session.subsession(0);
    RTPSource* rtp = subsession ? subsession->rtpSource() : nullptr;
    const int socket = rtp ? rtp->socketNum() : -1;
    if (socket < 0) return;
    const unsigned current = getReceiveBufferSize(envir(), socket);
    if (current >= size) return;
    const unsigned now = setReceiveBufferTo(envir(), socket, size);
    ZRN_LOG(ZRN_LOG_DEV, L"RTSP - Receive buffer for 0x%08X set from %d to %d", static_cast<unsigned>(socket),
            static_cast<int>(current), static_cast<int>(now));
}

bool ZRN_MemorySink::continuePlaying() {
    if (!m_source || m_source->isCurrentlyAwaitingData()) return m_source != nullptr;
    // Taking the next completed sample reads on.
    if (m_completed.size() >= kMaxWaitingSamples) return true;
    if (m_truncated > 0) {
        const ZRN_VideoFormatInfo format = m_owner->GetSampleFormat();
        const uint32_t oldSize = static_cast<uint32_t>(format.m_sampleBufferSize);
        const uint64_t wanted = std::max<uint64_t>(2ull * oldSize, 2ull * m_truncated);
        const uint32_t newSize = static_cast<uint32_t>(std::min<uint64_t>(wanted, 0x40000000u));
        ZRN_LOG(ZRN_LOG_DEV, L"RTSP - Truncated %u bytes; buffer size changed from %u to %u", m_truncated, oldSize, newSize);
        m_owner->SetSampleBufferSize(static_cast<int32_t>(newSize));
        RaiseSocketBuffer(newSize);
        m_truncated = 0;
    }
    const int32_t sampleSize = m_owner->GetSampleFormat().m_sampleBufferSize;
    const size_t wanted = sampleSize > 0 ? size_t(sampleSize) : size_t(0);
    if (m_unit.size() < wanted) m_unit.resize(wanted);
    if (m_unit.empty()) {
        ZRN_LOG(ZRN_LOG_INFO, L"MemSink - Not enough space for sample buffer: %u", 0u);
        ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        return true;
    }
    m_source->getNextFrame(m_unit.data(), static_cast<unsigned>(m_unit.size()), AfterGettingFrame, this,
                           MediaSink::onSourceClosure, this);
    return true;
}

void ZRN_MemorySink::AfterGettingFrame(void* clientData, unsigned frameSize, unsigned numTruncatedBytes,
                                       struct timeval presentationTime, unsigned) {
    static_cast<ZRN_MemorySink*>(clientData)->OnUnit(frameSize, numTruncatedBytes, presentationTime);
}

bool ZRN_MemorySink::OpenFrame() {
    ZRN_VideoFrameAllocator* allocator = m_owner->GetAllocator();
    if (!allocator) {
        ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        return false;
    }
    ZRN_VideoFrame* frame = nullptr;
    ZRN_Status st = allocator->Allocate(0, m_owner->GetSampleFormat(), false, frame);
    if (st != ZRN_STATUS_OK || !frame) {
        ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_MALLOC_FAILED);
        return false;
    }
    uint8_t* data = nullptr;
    st = frame->Lock(data, m_lockedFormat);
    if (st != ZRN_STATUS_OK || !data) {
        ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        frame->Release();
        return false;
    }
    m_filling = frame;
    m_data = data;
    m_capacity = m_lockedFormat.m_sampleBufferSize > 0 ? static_cast<uint32_t>(m_lockedFormat.m_sampleBufferSize) : 0;
    m_used = m_cut = 0;
    return true;
}

void ZRN_MemorySink::Append(const uint8_t* data, uint32_t size) {
    if (!m_filling && !OpenFrame()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"MemSink - No frame for a unit of %u bytes", size);
        return;
    }
    const uint32_t room = m_capacity - m_used;
    const uint32_t take = m_cut == 0 ? std::min(room, size) : 0;
    std::copy(data, data + take, m_data + m_used);
    m_used += take;
    if (take < size) {
        if (m_cut == 0) ZRN_LOG(ZRN_LOG_INFO, L"MemSink - Frame too small %u / %u", m_capacity, m_used + size - take);
        m_cut += size - take;
    }
}

void ZRN_MemorySink::FinishSample(uint32_t keepFrom) {
    m_hasPicture = m_pictureEnded = false;
    m_trailing = 0;
    if (!m_filling) return;
    // The units from keepFrom on go on into the next sample.
    m_carry.clear();
    if (keepFrom > 0 && keepFrom < m_used && m_cut == 0) {
        m_carry.assign(m_data + keepFrom, m_data + m_used);
        m_used = keepFrom;
    }
    if (m_used == 0) {
        // Nothing arrived that could be decoded: no sample.
        ReleaseFilling();
        return;
    }
    MediaSubsession* first = m_session.subsession(0);
    RTPSource* rtp = first ? first->rtpSource() : nullptr;
    const uint32_t rtpTimestamp = m_sampleType == ZRN_SAMPLE_H264 ? m_pictureRtpTimestamp
                                                                   : (rtp ? rtp->curFrameRTPTimestamp() : 0);
    const uint64_t streamTime = rtp ? StreamTime(rtpTimestamp, rtp->timestampFrequency()) : 0;
    if (m_data) m_filling->UnlockData(m_data, m_used, m_timestamp);
    m_filling->SetStreamTime(streamTime);
    m_completed.push_back({m_filling, m_used, m_cut});
    m_readySize = m_used;
    UpdateStatistics();
    if (m_cut > 0) m_truncated = std::max(m_truncated, m_cut);
    m_filling = nullptr;
    m_data = nullptr;
    m_capacity = m_used = m_cut = 0;
    if (m_watch) m_watch->store(1);
    if (!m_carry.empty()) Append(m_carry.data(), static_cast<uint32_t>(m_carry.size()));
}

void ZRN_MemorySink::FinishEndedPicture() {
    if (m_pictureEnded) FinishSample();
}

ZRN_MemorySink::Boundary ZRN_MemorySink::AccessUnitBoundary(const uint8_t* unit, unsigned size,
                                                             uint32_t rtpTimestamp) const {
    if (rtpTimestamp != m_pictureRtpTimestamp) return Boundary::Before;
    const uint8_t type = unit[0] & 0x1F;
    // A slice whose first macroblock is 0: first_mb_in_slice, the first field of the header after
    // the unit's own byte, is the single bit 1 in Exp-Golomb code.
    if (type >= 1 && type <= 5) return size >= 2 && (unit[1] & 0x80) != 0 ? Boundary::Trailing : Boundary::None;
    return type == 9 ? Boundary::Before : Boundary::None;
}

void ZRN_MemorySink::OnUnit(unsigned frameSize, unsigned numTruncatedBytes, struct timeval presentationTime) {
    MediaSubsession* first = m_session.subsession(0);
    RTPSource* rtp = first ? first->rtpSource() : nullptr;
    const uint32_t rtpTimestamp = rtp ? rtp->curFrameRTPTimestamp() : 0;
    if (numTruncatedBytes > 0) {
        ZRN_LOG(ZRN_LOG_INFO, L"MemSink - Frame too small %u / %u", static_cast<unsigned>(m_unit.size()),
                frameSize + numTruncatedBytes);
        m_truncated = std::max(m_truncated, numTruncatedBytes);
    }
    const uint8_t* unit = m_unit.data();
    if (m_sampleType != ZRN_SAMPLE_H264) {
        if (rtp && rtp->hasBeenSynchronizedUsingRTCP())
            m_timestamp = uint64_t(presentationTime.tv_sec) * 1000000u + uint64_t(presentationTime.tv_usec);
        Append(unit, frameSize);
        if (m_filling) m_cut += numTruncatedBytes;
        FinishSample();
    } else if (frameSize > 0) {
        if (m_hasPicture) {
            switch (AccessUnitBoundary(unit, frameSize, rtpTimestamp)) {
            case Boundary::Before: FinishSample(); break;
            case Boundary::Trailing: FinishSample(m_trailing); break;
            case Boundary::None: break;
            }
        }
        const uint8_t type = unit[0] & 0x1F;
        const bool slice = type >= 1 && type <= 5;
        // SEI, parameter sets and prefix units after a slice of the same picture may belong in front
        // of the next picture's first slice instead (some senders repeat the parameter sets before
        // every intra slice): where they begin is kept until that is known.
        if (m_hasPicture && m_trailing == 0 && ((type >= 6 && type <= 8) || (type >= 14 && type <= 18)))
            m_trailing = m_used;
        if (slice) m_trailing = 0;
        static const uint8_t kStartCode[3] = {0, 0, 1};
        Append(kStartCode, 3);
        Append(unit, frameSize);
        if (m_filling) m_cut += numTruncatedBytes;
        if (slice) {
            m_hasPicture = true;
            m_pictureRtpTimestamp = rtpTimestamp;
            if (rtp && rtp->hasBeenSynchronizedUsingRTCP())
                m_timestamp = uint64_t(presentationTime.tv_sec) * 1000000u + uint64_t(presentationTime.tv_usec);
            // The marker ends the picture with its packet, which may still hold units.
            m_pictureEnded = rtp && rtp->curPacketMarkerBit();
            if (m_pictureEnded && m_watch) m_watch->store(1);
        }
    }
    continuePlaying();
}

uint64_t ZRN_MemorySink::StreamTime(uint32_t rtpTimestamp, unsigned frequency) {
    if (frequency == 0) return 0;
    if (!m_haveRtpTimestamp) {
        // The stream clock starts ten seconds above 0, so that units sent before the first one
        // (B pictures) still have a time.
        m_haveRtpTimestamp = true;
        m_streamTicks = uint64_t(frequency) * 10;
    } else {
        // The step from the last unit, across the wrap of the 32-bit timestamp either way. A
        // step no camera makes (a minute or more, or back past the clock's start) is a break in
        // the stream: the clock goes on from where it was.
        const int64_t step = static_cast<int32_t>(rtpTimestamp - m_lastRtpTimestamp);
        const uint64_t size = static_cast<uint64_t>(step < 0 ? -step : step);
        if (size >= uint64_t(frequency) * kMaxStepSeconds || (step < 0 && size > m_streamTicks)) {
            ZRN_LOG(ZRN_LOG_DEV, L"MemSink - RTP timestamp jumped by %lld ticks; stream time goes on",
                    static_cast<long long>(step));
        } else {
            m_streamTicks = step < 0 ? m_streamTicks - size : m_streamTicks + size;
        }
    }
    m_lastRtpTimestamp = rtpTimestamp;
    // Whole seconds and the rest apart, so that no product leaves 64 bits.
    const uint64_t microseconds =
        m_streamTicks / frequency * 1000000u + m_streamTicks % frequency * 1000000u / frequency;
    return microseconds > 0 ? microseconds : 1;
}

void ZRN_MemorySink::UpdateStatistics() {
    const uint64_t now = PerformanceCounterMicroseconds();
    if (m_sizeCount > 0) {
        m_intervals[m_intervalIndex] = now - m_lastUnitTime;
        m_intervalIndex = (m_intervalIndex + 1) % 150;
        if (m_intervalCount < 150) ++m_intervalCount;
        m_intervalsChanged = true;
    }
    m_sizes[m_sizeIndex] = m_readySize;
    m_sizeIndex = (m_sizeIndex + 1) % 150;
    if (m_sizeCount < 150) ++m_sizeCount;
    m_sizesChanged = true;
    m_lastUnitTime = now;
    if (now - m_lastReportTime < 1000000) return;
    if (m_sizesChanged) {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < m_sizeCount; ++i) sum += m_sizes[i];
        m_sizeAverage = static_cast<uint32_t>(sum / m_sizeCount);
        m_sizesChanged = false;
    }
    if (m_intervalsChanged && m_intervalCount > 0) {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < m_intervalCount; ++i) sum += m_intervals[i];
        m_intervalAverage = sum / m_intervalCount;
        m_intervalsChanged = false;
    }
    double lost = 0.0;
    MediaSubsession* first = m_session.subsession(0);
    RTPSource* rtp = first ? first->rtpSource() : nullptr;
    RTPReceptionStats* stats = rtp ? RTPReceptionStatsDB::Iterator(rtp->receptionStatsDB()).next(true) : nullptr;
    if (stats) {
        const unsigned received = stats->totNumPacketsReceived();
        const unsigned expected = stats->highestExtSeqNumReceived() - stats->baseExtSeqNumReceived() + 1;
        const unsigned receivedDelta = received - m_lastReceived, expectedDelta = expected - m_lastExpected;
        m_lastReceived = received;
        m_lastExpected = expected;
        if (expectedDelta != 0) lost = 100.0 - receivedDelta * 100.0 / expectedDelta;
    }
    if (m_intervalAverage != 0)
        ZRN_LOG(ZRN_LOG_DEV, L"VideoSource - %d Bytes/%dus (%.2f Kbits/sec); Lost %.2f percent",
                static_cast<int>(m_sizeAverage), static_cast<int>(m_intervalAverage),
                m_sizeAverage * 8000.0 / double(m_intervalAverage), lost);
    m_lastReportTime = m_lastUnitTime;
}
