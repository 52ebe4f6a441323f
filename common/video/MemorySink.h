#pragma once
#include <cstdint>
#include <deque>
#include <vector>
#include "platform/rtsp/MediaSink.h"
#include "platform/rtsp/TaskScheduler.h"
#include "video/VideoFormatInfo.h"

class MediaSession;
class ZRN_VideoFrame;
class ZRN_VideoSourceRTSP;

// The sink of an RTSP source: it turns the received units into samples in frames of the source's
// pool, stamped with their RTCP-synchronised presentation time (0 before the sender's first report)
// and their time on the stream's own clock (from the RTP timestamp), and queues them for the
// source's next steps; none is dropped for a newer one. While a few completed samples wait, the
// sink reads no further units (they wait in the depacketiser) until the source collects one.
//
// An H.264 sample is a whole access unit: every unit of one picture behind a start code, the
// parameter sets and other units in front of its slices included. A picture ends with the packet
// that carries the RTP marker (once every unit of that packet is in), or when a unit starts the
// next one: a new RTP timestamp, a delimiter, or a slice whose first macroblock is 0 (which takes
// the parameter sets and SEI that came after the last slice with it). Other sample types are one
// unit each.
//
// A sample that does not fit its frame is marked truncated and makes the next frames larger.
class ZRN_MemorySink : public MediaSink {
public:
    static ZRN_MemorySink* createNew(UsageEnvironment& env, MediaSession& session, EventLoopWatchVariable* watch,
                                     ZRN_VideoSourceRTSP* source);

    // Starts or resumes reading from the first subsession's source.
    bool Start(FramedSource& source);
    // The oldest completed frame with its reference (the sink forgets it); null when none waits.
    // Reads on if reading had stopped for the samples that waited. On the event loop's thread.
    ZRN_VideoFrame* TakeCompletedFrame();
    // The size of the oldest completed sample; 0 when none waits.
    uint32_t GetReadySize();
    // The bytes the oldest completed sample lacks; not 0 for a sample that did not fit.
    uint32_t GetTruncated();
    // Drops the sample being assembled and the completed ones; a pending read of the source is
    // withdrawn first and asked for again. On the event loop's thread.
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
    // Where the next access unit begins, for an H.264 unit with this RTP timestamp that follows a
    // slice: before the unit (a new timestamp, a delimiter), before the units that trail the last
    // slice (the next picture's first slice), or not yet.
    enum class Boundary { None, Before, Trailing };
    Boundary AccessUnitBoundary(const uint8_t* unit, unsigned size, uint32_t rtpTimestamp) const;
    // Appends bytes to the sample being assembled (a fresh frame when none is); what does not fit
    // marks the sample truncated.
    void Append(const uint8_t* data, uint32_t size);
    // Queues the sample being assembled, if there is one; the bytes from keepFrom on (when not 0)
    // begin the next sample instead.
    void FinishSample(uint32_t keepFrom = 0);
    // Queues a picture whose marker came. Called when the source collects, after the event loop's
    // step: every unit of the packet that carried the marker is in by then.
    void FinishEndedPicture();
    bool OpenFrame();
    // Gives the frame being filled back to the pool, unfinished.
    void ReleaseFilling();
    void UpdateStatistics();
    void ReleaseFrames();
    // Microseconds on the stream's clock for a unit's RTP timestamp (never 0; 0 without a clock
    // rate). A step of a minute or more leaves the clock where it was.
    uint64_t StreamTime(uint32_t rtpTimestamp, unsigned frequency);
    void RaiseSocketBuffer(unsigned size);

    struct Completed {
        ZRN_VideoFrame* frame;
        uint32_t size;
        uint32_t truncated;
    };

    MediaSession& m_session;
    ZRN_VideoSourceRTSP* m_owner;
    // The source's units land here first, so that a sample can be completed while a read waits.
    std::vector<uint8_t> m_unit;
    ZRN_VideoFrame* m_filling = nullptr;
    std::deque<Completed> m_completed;
    // The locked buffer of the frame being filled: address, capacity, bytes used, bytes that did
    // not fit.
    uint8_t* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;
    uint32_t m_cut = 0;
    ZRN_VideoFormatInfo m_lockedFormat;
    EventLoopWatchVariable* m_watch;
    // The size of the sample completed last (receive statistics).
    uint32_t m_readySize = 0;
    uint64_t m_timestamp = 0;
    // Bytes lost lately for want of room: the next frames are made larger.
    uint32_t m_truncated = 0;
    int32_t m_sampleType = 0;
    // The H.264 sample being assembled: whether it holds a slice, the slice's RTP timestamp, and
    // whether the slice's packet carried the marker.
    bool m_hasPicture = false;
    uint32_t m_pictureRtpTimestamp = 0;
    bool m_pictureEnded = false;
    // Where the units after the sample's last slice begin (0: none follow it), and those units
    // on their way into the next sample.
    uint32_t m_trailing = 0;
    std::vector<uint8_t> m_carry;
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
