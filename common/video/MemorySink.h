#pragma once
#include <cstdint>
#include "platform/rtsp/MediaSink.h"
#include "platform/rtsp/TaskScheduler.h"
#include "video/VideoFormatInfo.h"

class MediaSession;
class ZRN_VideoFrame;
class ZRN_VideoSourceRTSP;

// The sink of an RTSP source: every received unit is written straight into a frame of the source's
// pool, H.264 units behind a start code (parameter sets travel in front of the next picture unit),
// stamped with its RTCP-synchronised presentation time (0 before the sender's first report) and
// its time on the stream's own clock (from its RTP timestamp), and left for the source's next
// step. Units that do not fit are marked truncated and make the next frames larger.
class ZRN_MemorySink : public MediaSink {
public:
    static ZRN_MemorySink* createNew(UsageEnvironment& env, MediaSession& session, EventLoopWatchVariable* watch,
                                     ZRN_VideoSourceRTSP* source);

    // Starts or resumes reading from the first subsession's source.
    bool Start(FramedSource& source);
    // The completed frame with its reference (the sink forgets it); null when none waits.
    ZRN_VideoFrame* TakeCompletedFrame();
    uint32_t GetReadySize() const { return m_readySize; }
    uint32_t GetTruncated() const { return m_truncated; }
    // Drops the frame being filled and the completed one; a pending read of the source is
    // withdrawn first and asked for again into a fresh frame. On the event loop's thread.
    void DropFrames();

protected:
    ZRN_MemorySink(UsageEnvironment& env, MediaSession& session, EventLoopWatchVariable* watch,
                   ZRN_VideoSourceRTSP* source);
    // Releases both frames (the one being filled unlocked first).
    ~ZRN_MemorySink() override;
    bool continuePlaying() override;

private:
    static void AfterGettingFrame(void* clientData, unsigned frameSize, unsigned numTruncatedBytes,
                                  struct timeval presentationTime, unsigned durationInMicroseconds);
    void OnUnit(unsigned frameSize, unsigned numTruncatedBytes, struct timeval presentationTime);
    void UpdateStatistics();
    void ReleaseFrames();
    // Microseconds on the stream's clock for a unit's RTP timestamp (never 0; 0 without a clock
    // rate). A step of a minute or more leaves the clock where it was.
    uint64_t StreamTime(uint32_t rtpTimestamp, unsigned frequency);
    void RaiseSocketBuffer(unsigned size);

    MediaSession& m_session;
    ZRN_VideoSourceRTSP* m_owner;
    ZRN_VideoFrame* m_filling = nullptr;
    ZRN_VideoFrame* m_completed = nullptr;
    // The locked buffer of the frame being filled: address, capacity, bytes used.
    uint8_t* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;
    ZRN_VideoFormatInfo m_lockedFormat;
    EventLoopWatchVariable* m_watch;
    uint32_t m_readySize = 0;
    uint64_t m_timestamp = 0;
    uint32_t m_truncated = 0;
    uint32_t m_reserve = 0;
    int32_t m_sampleType = 0;
    bool m_haveRtpTimestamp = false;
    uint32_t m_lastRtpTimestamp = 0;
    // Ticks of the stream's clock since ten seconds before its first unit.
    uint64_t m_streamTicks = 0;
    // Receive statistics.
    uint32_t m_sizes[150] = {};
    uint32_t m_sizeIndex = 0, m_sizeCount = 0;
    bool m_sizesChanged = false;
    uint32_t m_sizeAverage = 0;
    uint64_t m_intervals[150] = {};
    uint32_t m_intervalIndex = 0, m_intervalCount = 0;
    bool m_intervalsChanged = false;
    uint64_t m_intervalAverage = 0;
    uint64_t m_lastUnitTime = 0;
    uint64_t m_lastReportTime = 0;
    unsigned m_lastReceived = 0;
    unsigned m_lastExpected = 0;
};
