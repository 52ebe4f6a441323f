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
}  // namespace

ZRN_MemorySink* ZRN_MemorySink::createNew(UsageEnvironment& env, MediaSession& session, EventLoopWatchVariable* watch,
                                          ZRN_VideoSourceRTSP* source) {
    return new (std::nothrow) ZRN_MemorySink(env, session, watch, source);
}

ZRN_MemorySink::ZRN_MemorySink(UsageEnvironment& env, MediaSession& session, EventLoopWatchVariable* watch,
                               ZRN_VideoSourceRTSP* source)
    : MediaSink(env), m_session(session), m_owner(source), m_watch(watch) {
    m_sampleType = source->GetSampleFormat().m_sampleType;
    // H.264 units get a start code in front of them.
    m_reserve = m_sampleType == ZRN_SAMPLE_H264 ? 3 : 0;
}

ZRN_MemorySink::~ZRN_MemorySink() {
    stopPlaying();
    ReleaseFrames();
}

void ZRN_MemorySink::DropFrames() {
    // The depacketiser writes into the frame being filled until its read is withdrawn: withdraw
    // it before the frame goes back to the pool, then read on into a fresh frame.
    const bool reading = m_source && m_source->isCurrentlyAwaitingData();
    if (reading) m_source->stopGettingFrames();
    ReleaseFrames();
    if (reading) continuePlaying();
}

void ZRN_MemorySink::ReleaseFrames() {
    if (m_filling) {
        if (m_data) m_filling->Unlock(m_data);
        m_filling->Release();
        m_filling = nullptr;
    }
    m_data = nullptr;
    m_capacity = m_used = 0;
    if (m_completed) {
        m_completed->Release();
        m_completed = nullptr;
    }
    m_readySize = 0;
}

bool ZRN_MemorySink::Start(FramedSource& source) {
    if (m_source) return continuePlaying();
    return startPlaying(source, nullptr, nullptr);
}

ZRN_VideoFrame* ZRN_MemorySink::TakeCompletedFrame() {
    ZRN_VideoFrame* frame = m_completed;
    m_completed = nullptr;
    m_readySize = 0;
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
    if (m_truncated > 0) {
        const ZRN_VideoFormatInfo format = m_owner->GetSampleFormat();
        const uint32_t oldSize = static_cast<uint32_t>(format.m_sampleBufferSize);
        const uint64_t wanted = std::max<uint64_t>(2ull * oldSize, 2ull * m_truncated);
        const uint32_t newSize = static_cast<uint32_t>(std::min<uint64_t>(wanted, 0x40000000u));
        ZRN_LOG(ZRN_LOG_DEV, L"RTSP - Truncated %u bytes; buffer size changed from %u to %u", m_truncated, oldSize, newSize);
        m_owner->SetSampleBufferSize(static_cast<int32_t>(newSize));
        RaiseSocketBuffer(newSize);
    }
    if (!m_filling) {
        ZRN_VideoFrameAllocator* allocator = m_owner->GetAllocator();
        if (!allocator) {
            ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
            return true;
        }
        ZRN_VideoFrame* frame = nullptr;
        ZRN_Status st = allocator->Allocate(0, m_owner->GetSampleFormat(), false, frame);
        if (st != ZRN_STATUS_OK || !frame) {
            ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_MALLOC_FAILED);
            return true;
        }
        uint8_t* data = nullptr;
        st = frame->Lock(data, m_lockedFormat);
        if (st != ZRN_STATUS_OK || !data) {
            ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_UNEXPECTED_NULL_POINTER);
            frame->Release();
            return true;
        }
        m_filling = frame;
        m_data = data;
        m_capacity = m_lockedFormat.m_sampleBufferSize > 0 ? static_cast<uint32_t>(m_lockedFormat.m_sampleBufferSize) : 0;
        m_used = 0;
    }
    if (m_capacity <= m_reserve + m_used) {
        ZRN_LOG(ZRN_LOG_INFO, L"MemSink - Not enough space for sample buffer: %u", m_capacity);
        ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        return true;
    }
    m_source->getNextFrame(m_data + m_used + m_reserve, m_capacity - m_reserve - m_used, AfterGettingFrame, this,
                           MediaSink::onSourceClosure, this);
    return true;
}

void ZRN_MemorySink::AfterGettingFrame(void* clientData, unsigned frameSize, unsigned numTruncatedBytes,
                                       struct timeval presentationTime, unsigned) {
    static_cast<ZRN_MemorySink*>(clientData)->OnUnit(frameSize, numTruncatedBytes, presentationTime);
}

void ZRN_MemorySink::OnUnit(unsigned frameSize, unsigned numTruncatedBytes, struct timeval presentationTime) {
    if (m_sampleType == ZRN_SAMPLE_H264 && m_data) {
        static const uint8_t kStartCode[3] = {0, 0, 1};
        std::copy(kStartCode, kStartCode + 3, m_data + m_used);
        m_used += 3;
        const uint8_t nalType = frameSize > 0 ? (m_data[m_used] & 0x1F) : 0;
        if (nalType >= 6 && nalType <= 12) {
            // Units that carry no picture (SEI, parameter sets, delimiters, filler) stay in front
            // of the next picture unit, if they leave room for one: alone, they are no sample the
            // decoder can turn into a picture.
            if (m_used + frameSize + m_reserve < m_capacity && numTruncatedBytes == 0) {
                m_used += frameSize;
                UpdateStatistics();
                continuePlaying();
                return;
            }
            ZRN_LOG(ZRN_LOG_ERROR, L"MemSink - Frame too small to fit additional data: %u / %u", m_capacity, frameSize);
        }
    }
    MediaSubsession* first = m_session.subsession(0);
    RTPSource* rtp = first ? first->rtpSource() : nullptr;
    if (rtp && rtp->hasBeenSynchronizedUsingRTCP())
        m_timestamp = uint64_t(presentationTime.tv_sec) * 1000000u + uint64_t(presentationTime.tv_usec);
    if (uint64_t(m_used) + frameSize > m_capacity) {
        ZRN_LOG(ZRN_LOG_INFO, L"MemSink - Frame too small %u / %u", m_capacity, frameSize);
    } else {
        m_used += frameSize;
    }
    m_truncated = numTruncatedBytes;
    const uint64_t streamTime = rtp ? StreamTime(rtp->curFrameRTPTimestamp(), rtp->timestampFrequency()) : 0;
    if (m_filling && m_data) {
        m_readySize = m_used;
        m_filling->UnlockData(m_data, m_used, m_timestamp);
        m_filling->SetStreamTime(streamTime);
        m_data = nullptr;
        m_capacity = 0;
        m_used = 0;
    }
    // A completed frame the source has not taken yet is dropped for the newer one.
    if (m_completed) m_completed->Release();
    m_completed = m_filling;
    m_filling = nullptr;
    if (m_watch) m_watch->store(1);
    UpdateStatistics();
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
