#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include "core/Size.h"
#include "core/TickTimer.h"
#include "video/VideoComponent.h"

// The last stage of a pipeline: paces the decoded frames by their timestamps (by their times on
// the stream's own clock while the timestamps are still 0) and hands each to the scene when it is
// due. It drifts its clock towards the stream when it runs late or early,
// skips frames when it is far behind, and after a gap waits for the next I picture (or the queue
// wait) before it shows video again. A gap is a wait of more than 4 s without a frame, or more
// than twice the longest of the last gaps between frames when that is longer: a stream that
// keeps sending at its own slow pace is shown frame by frame.
class ZRN_VideoOutput : public ZRN_VideoComponent {
public:
    explicit ZRN_VideoOutput(uintptr_t identity);
    ~ZRN_VideoOutput() override;

    // Also tells the scene the display format once the input format has a size.
    ZRN_Status SetAllocator(ZRN_VideoFrameAllocator* allocator) override;
    // Also tells the scene the display format.
    ZRN_Status SetInputFormat(ZRN_VideoComponent* sender, const ZRN_VideoComponentFormat& format) override;
    // Moves the output from preparing to paused once its thread runs.
    ZRN_Status OnThreadStarted() override;
    ZRN_Status Process() override;
    ZRN_Status OnStateChange(int32_t newState) override;
    // More than 10 queued frames are cut back to 8 before the new one is queued.
    ZRN_Status ReceiveFrame(ZRN_VideoComponent* sender, ZRN_VideoFrame* frame) override;

    // The size of display space the camera's overlays use (10000 x 10000 when none is configured:
    // the height then follows the picture's aspect).
    void SetNativeDisplaySize(const ZRN_Size& size);
    // Where that size is read from at every format change, in place of the size set (the camera's
    // configuration may change it while the pipeline stands). Called on the thread that changes
    // the format; null goes back to the size set.
    using NativeSizeSource = std::function<ZRN_Size()>;
    void SetNativeDisplaySizeSource(NativeSizeSource source);
    ZRN_Size GetNativeDisplaySize();

    // Pacing state, for diagnostics and tests.
    uint32_t GetQueueWait() const { return m_queueWait; }
    bool IsResynchronising() const { return m_resynchronising; }
    int32_t GetFramesSeen() const { return m_framesSeen; }
    int32_t GetFramesSkipped() const { return m_framesSkipped; }
    int64_t GetExpectedTime() const { return m_expectedTime; }
    int64_t GetFrameDelta() const { return m_frameDelta; }
    // Frames that were never shown: thrown away from a full queue or dropped far behind time
    // (the frames skipped while waiting for an I picture after a gap are not counted).
    int32_t GetFramesDropped() const { return m_framesDropped.load(); }

protected:
    // The pacing clock in microseconds.
    virtual uint64_t GetMicroseconds();
    // Waits until a frame is due; stopping the output ends the wait at once.
    virtual void PacingWait(uint32_t milliseconds);

private:
    void Present(ZRN_VideoFrame* frame);
    ZRN_Status UpdateDisplayFormat(const ZRN_VideoComponentFormat& format);

    ZRN_TickTimer m_presentationTimer;
    bool m_resynchronising = true;
    bool m_restartTimer = true;
    bool m_timestampsSynchronized = false;
    int32_t m_framesSeen = 0;
    uint32_t m_queueWait = 1030;
    int32_t m_consecutiveTimeouts = 0;
    uint64_t m_lastTimestamp = 0;
    uint64_t m_lastStreamTime = 0;
    std::atomic<int32_t> m_framesDropped{0};
    int64_t m_frameDelta = 0;
    uint64_t m_clockBase = 0;
    int64_t m_expectedTime = 0;
    int32_t m_framesSkipped = 0;
    uint32_t m_arrivals[10] = {};
    uint32_t m_arrivalIndex = 0;
    // The last gaps between two frames' arrivals, in clock milliseconds (a ring), and the time
    // since the last arrival: the stall threshold is at least twice the longest of them.
    static constexpr size_t kArrivalGaps = 8;
    uint32_t m_arrivalGaps[kArrivalGaps] = {};
    size_t m_arrivalGapCount = 0;
    size_t m_nextArrivalGap = 0;
    bool m_hasArrival = false;
    ZRN_TickTimer m_arrivalTimer;
    ZRN_Size m_nativeDisplaySize{10000, 10000};
    NativeSizeSource m_nativeSizeSource;
};
