#include "video/VideoOutput.h"
#include <time.h>
#include <algorithm>
#include "core/Clock.h"
#include "core/LogSite.h"
#include "video/VideoFrame.h"
#include "video/VideoSceneSink.h"

ZRN_SOURCE_FILE();

namespace {
constexpr uint32_t kInitialQueueWaitMs = 1030;
constexpr uint64_t kStallMs = 4000;
// In microseconds, about 30 frames a second; used when neither clock gives a step.
constexpr int64_t kDefaultDelta = 33333;
// A larger step on the stream's clock is a jump (a new sender, a gap), not a frame's duration.
constexpr int64_t kMaxStreamStep = 2000000;
constexpr size_t kQueueLimit = 10;
constexpr size_t kQueueKeep = 8;
}  // namespace

ZRN_VideoOutput::ZRN_VideoOutput(uintptr_t identity) : ZRN_VideoComponent(identity) {
    // Pacing sleeps on the monotonic clock; its resolution is what a sleep can meet.
    struct timespec resolution {};
    clock_getres(CLOCK_MONOTONIC, &resolution);
    ZRN_LOG(ZRN_LOG_INFO, L"VideoOutput - Clock resolution: %ld ns;  Frequency: %lld",
            static_cast<long>(resolution.tv_sec * 1000000000L + resolution.tv_nsec), 1000000LL);
}

// The thread runs overrides and uses members of this class, so it is stopped before they are gone.
ZRN_VideoOutput::~ZRN_VideoOutput() { StopThreadNow(); }

uint64_t ZRN_VideoOutput::GetMicroseconds() { return PerformanceCounterMicroseconds(); }

// Waits for the stop request and not just for time, so stopping cuts a pacing sleep short.
void ZRN_VideoOutput::PacingWait(uint32_t milliseconds) { WaitForStop(milliseconds); }

void ZRN_VideoOutput::SetNativeDisplaySize(const ZRN_Size& size) {
    ZRN_Lock lock(m_lock);
    m_nativeDisplaySize = size;
}

void ZRN_VideoOutput::SetNativeDisplaySizeSource(NativeSizeSource source) {
    ZRN_Lock lock(m_lock);
    m_nativeSizeSource = std::move(source);
}

ZRN_Size ZRN_VideoOutput::GetNativeDisplaySize() {
    NativeSizeSource source;
    {
        ZRN_Lock lock(m_lock);
        if (!m_nativeSizeSource) return m_nativeDisplaySize;
        // The copy stays callable if another thread replaces the source after the lock is left.
        source = m_nativeSizeSource;
    }
    // Outside the output's lock: the source takes the locks of what it reads.
    return source();
}

ZRN_Status ZRN_VideoOutput::UpdateDisplayFormat(const ZRN_VideoComponentFormat& format) {
    ZRN_Size display = GetNativeDisplaySize();
    // A display of 10000 by 10000 keeps its width and gets the height that matches the picture:
    // 1920 by 1080 gives 1080 * 10000 / 1920 = 5625. The width test prevents a division by zero.
    if (display.m_cx == 10000 && display.m_cy == 10000 && format.m_info.m_width != 0)
        display.m_cy = static_cast<int32_t>(int64_t(format.m_info.m_height) * 10000 / format.m_info.m_width);
    ZRN_VideoSceneSink* scene = GetScene();
    if (!scene) return ZRN_STATUS_OK;
    ZRN_Status st = scene->SetDisplayFormat(display, format.m_info, GetAllocator());
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoOutput::SetAllocator(ZRN_VideoFrameAllocator* allocator) {
    ZRN_Status st = ZRN_VideoComponent::SetAllocator(allocator);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const ZRN_VideoComponentFormat input = GetInputFormat();
    // Without a picture size there is nothing to tell the scene yet; SetInputFormat does it later.
    if (input.m_info.m_width == 0 || input.m_info.m_height == 0) return ZRN_STATUS_OK;
    st = UpdateDisplayFormat(input);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoOutput::SetInputFormat(ZRN_VideoComponent* sender, const ZRN_VideoComponentFormat& format) {
    ZRN_Status st = ZRN_VideoComponent::SetInputFormat(sender, format);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = UpdateDisplayFormat(format);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoOutput::OnThreadStarted() {
    ZRN_VideoComponent::OnThreadStarted();
    // The owner records the preparing state only once starting this thread has returned: wait
    // for it rather than miss it.
    while (!WaitForStop(0)) {
        const int32_t state = GetState();
        if (state == ZRN_STATE_PREPARING) {
            ChangeState(ZRN_STATE_PAUSED);
            break;
        }
        // Stopped means the owner has not recorded its state yet. Any other state is already a
        // later decision, which this thread must not overwrite.
        if (state != ZRN_STATE_STOPPED) break;
        WaitForStop(1);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoOutput::OnStateChange(int32_t newState) {
    // The thread may wait on the queue for a second: wake it so that it sees the stop at once.
    if ((newState == ZRN_STATE_STOPPING || newState == ZRN_STATE_STOPPED) && HasThread()) {
        // The request comes before the wake-up; the other way round, the thread could wake, see no
        // stop and wait on the queue again.
        RequestThreadStop();
        WakeQueue();
    }
    ApplyThreadProtocol(newState);
    if (newState == ZRN_STATE_STOPPED) {
        ZRN_Lock lock(m_lock);
        m_framesSeen = 0;
        m_resynchronising = true;
        m_hasArrival = false;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoOutput::ReceiveFrame(ZRN_VideoComponent* sender, ZRN_VideoFrame* frame) {
    const size_t count = m_queue.GetCount();
    // 10 waiting frames are left alone; 11 are cut to 8, so the queue has room again and is not
    // trimmed for each new frame.
    if (count > kQueueLimit) {
        ZRN_LOG(ZRN_LOG_DEV, L"VideoOutput - Throwing away %d frames", static_cast<int>(count - 9));
        while (m_queue.GetCount() > kQueueKeep) {
            FramePair* pair = nullptr;
            // The output's thread pops from the same queue, so it may be empty by now; a time-out
            // of 0 keeps the sender from blocking.
            if (m_queue.WaitPop(0, pair) != ZRN_STATUS_OK || !pair) break;
            // A pair without a frame is a wake-up and does not count as dropped.
            if (pair->frame) {
                pair->frame->Release();
                m_framesDropped.fetch_add(1);
            }
            delete pair;
        }
    }
    return ZRN_VideoComponent::ReceiveFrame(sender, frame);
}

void ZRN_VideoOutput::Present(ZRN_VideoFrame* frame) {
    // The scene gets no reference of its own here; Process releases the frame after the call.
    if (ZRN_VideoSceneSink* scene = GetScene()) scene->OnFrame(this, frame);
}

ZRN_Status ZRN_VideoOutput::Process() {
    FramePair* pair = nullptr;
    ZRN_Status st = m_queue.WaitPop(m_queueWait, pair);
    if (st == ZRN_STATUS_TIME_OUT) {
        // A stream that keeps sending at its own slow pace has not stalled between its frames.
        uint64_t threshold = std::max<uint64_t>(uint64_t(m_queueWait) * 3 / 2, kStallMs);
        // The threshold is at least 4000 ms, and a remembered gap of 3000 ms raises it to 6000.
        for (size_t i = 0; i < m_arrivalGapCount; ++i)
            threshold = std::max<uint64_t>(threshold, 2 * uint64_t(m_arrivalGaps[i]));
        // Before the first frame there is no stream that could stall, so only a time-out is
        // reported.
        if (m_framesSeen != 0 && m_presentationTimer.ElapsedMilliseconds() > threshold) {
            // The stream stalled: from the second empty wait on, start over.
            if (++m_consecutiveTimeouts >= 2) {
                FlushQueue();
                m_queueWait = kInitialQueueWaitMs;
                m_resynchronising = true;
                m_restartTimer = true;
            }
            return ZRN_STATUS_OK;
        }
        return ZRN_STATUS_TIME_OUT;
    }
    if (st != ZRN_STATUS_OK || !pair) return ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_VideoFrame* frame = pair->frame;
    delete pair;
    if (!frame) return ZRN_STATUS_OK;  // a wake-up
    // The first frame after a start has no predecessor to measure from. The gaps fill a ring of
    // kArrivalGaps entries, where new ones replace the oldest.
    if (m_hasArrival) {
        m_arrivalGaps[m_nextArrivalGap] = m_arrivalTimer.ElapsedMilliseconds32();
        m_nextArrivalGap = (m_nextArrivalGap + 1) % kArrivalGaps;
        m_arrivalGapCount = std::min(m_arrivalGapCount + 1, kArrivalGaps);
    }
    m_hasArrival = true;
    m_arrivalTimer.Start();

    if (m_restartTimer) {
        m_presentationTimer.Start();
        m_restartTimer = false;
    } else if (!m_resynchronising) {
        // The time from the last presentation to this arrival, averaged into the queue wait.
        const uint32_t arrival = static_cast<uint32_t>(m_presentationTimer.ElapsedMilliseconds());
        m_arrivals[m_arrivalIndex] = arrival;
        uint64_t sum = 0;
        uint32_t count = 0;
        for (uint32_t i = 0; i < 9 && m_arrivals[i] != 0; ++i, ++count) sum += m_arrivals[i];
        // An average of 40 ms gives a wait of 70. An average of 10 would give 40 and is raised to
        // 60; the upper bound is 2000. With nothing summed, the latest value is used and no
        // division by zero happens.
        const uint64_t wait = (count ? sum / count : arrival) + 30;
        m_queueWait = static_cast<uint32_t>(std::clamp<uint64_t>(wait, 60, 2000));
        m_arrivalIndex = (m_arrivalIndex + 1) % 10;
    }
    m_consecutiveTimeouts = 0;

    if (m_resynchronising) {
        const uint64_t elapsed = m_presentationTimer.ElapsedMilliseconds();
        if (frame->GetFrameType() == ZRN_VideoFrame::ZRN_FRAME_TYPE_I || elapsed >= m_queueWait) {
            ZRN_LOG(ZRN_LOG_DEV, L"VideoOutput - Skipped %d frames / %d ms", m_framesSkipped, static_cast<int>(elapsed));
            m_resynchronising = false;
            m_restartTimer = false;
            m_presentationTimer.Start();
            Present(frame);
            m_clockBase = GetMicroseconds();
            m_lastTimestamp = frame->GetTimestamp();
            m_lastStreamTime = frame->GetStreamTime();
            // Pacing starts afresh from this presentation; the next frame is due one step after
            // it.
            m_expectedTime = static_cast<int64_t>(m_clockBase);
            m_frameDelta = 0;
        } else {
            ++m_framesSkipped;
        }
    } else {
        const int64_t now = static_cast<int64_t>(GetMicroseconds());
        m_framesSkipped = 0;
        int64_t delta = kDefaultDelta;
        bool detail = false;
        const uint64_t timestamp = frame->GetTimestamp();
        const uint64_t streamTime = frame->GetStreamTime();
        // The step on the stream's own clock: what paces frames that have no timestamp yet, and
        // the frame with which the timestamps begin.
        int64_t streamDelta = -1;
        if (streamTime != 0 && m_lastStreamTime != 0) {
            // The unsigned difference is read as signed: a clock going from 5000000 back to
            // 4900000 gives -100000, which is refused, and streamDelta stays at -1 for no usable
            // step.
            const int64_t step = static_cast<int64_t>(streamTime - m_lastStreamTime);
            if (step >= 0 && step <= kMaxStreamStep) streamDelta = step;
        }
        if (timestamp == 0) {
            if (streamDelta >= 0) delta = streamDelta;
        } else {
            if (!m_timestampsSynchronized) {
                ZRN_LOG(ZRN_LOG_DEV, L"VideoOutput - Timestamps are now synchronized");
                m_timestampsSynchronized = true;
                if (streamDelta >= 0) {
                    // Paced by the stream's clock so far: the pace goes on without a jump.
                    delta = streamDelta;
                } else {
                    // There is no earlier step to continue from, so this frame becomes due one
                    // default step, 33333 microseconds, from now.
                    m_expectedTime = now;
                    m_frameDelta = kDefaultDelta;
                }
                detail = true;
            } else {
                delta = static_cast<int64_t>(timestamp - m_lastTimestamp);
                if (delta < 0) {
                    ZRN_LOG(ZRN_LOG_DEV, L"VideoOutput - Ignoring negative frame delta; using %llu",
                            static_cast<unsigned long long>(m_frameDelta));
                    // A timestamp that runs backwards repeats the previous step, so the expected
                    // time does not move back.
                    delta = m_frameDelta;
                    if (delta < 0) detail = true;
                }
            }
        }
        // This affects only the log line. After a step of 33333 the limit is 60605, so a step of
        // 66666 is logged.
        if (delta > m_frameDelta * 100 / 55) detail = true;
        // Steps are added to the previous expected time and not to the current time, so uneven
        // arrivals do not shift the schedule.
        m_expectedTime += delta;
        m_frameDelta = delta;
        int64_t wait = m_expectedTime - now;
        if (detail)
            ZRN_LOG(ZRN_LOG_DEV, L"FD: % 6lld   AD: % 6lld   Queue: %d   EXP: %lld   ACT: %lld",
                    static_cast<long long>(delta), static_cast<long long>(wait), static_cast<int>(m_queue.GetCount()),
                    static_cast<long long>(m_expectedTime), static_cast<long long>(now));
        if (wait < 0) {
            // For steps of 33333 the limit is half a second; for steps of one second it is two
            // seconds. A frame 80000 microseconds late stays within it, is shown at once and moves
            // the expected time 10000 later.
            const int64_t limit = std::max<int64_t>(2 * delta, 500000);
            if (wait < -limit) {
                // Far behind: drop the frame and wait for an I picture.
                m_resynchronising = true;
                m_presentationTimer.Start();
                m_clockBase = static_cast<uint64_t>(now);
                m_lastTimestamp = timestamp;
                m_lastStreamTime = streamTime;
                // This path returns early, so it does the counting and the release that otherwise
                // happen at the end. The expected time is left alone, because the end of
                // resynchronising sets it anew.
                ++m_framesSeen;
                ++m_framesSkipped;
                m_framesDropped.fetch_add(1);
                frame->Release();
                return ZRN_STATUS_OK;
            }
            // Late: drift an eighth of the lateness towards the stream and show it now.
            m_expectedTime += -wait / 8;
        } else {
            int64_t sleep = wait * 95 / 100;
            const int64_t queued = static_cast<int64_t>(m_queue.GetCount());
            // A backlog speeds up presentation. With a wait of 40000 the sleep is 38000; three
            // queued frames bring the expected time 4750 forward and shorten the sleep by 12000 to
            // 26000.
            if (queued > 2) {
                m_expectedTime -= sleep / 8;
                sleep -= queued * 4000;
                if (sleep < 0) sleep = 0;
            }
            // A sleep of 2400000 is skipped: the frame is shown at once, and the expected time
            // moves back by 600000, so the following frames wait less.
            if (sleep > 2000000) {
                ZRN_LOG(ZRN_LOG_DEV, L"VideoOutput - Skipping large wait: %dms", static_cast<int>(sleep / 1000));
                m_expectedTime -= sleep / 4;
                sleep = 0;
            }
            // Sleeps below four steps are kept, in whole milliseconds; less than 1000 microseconds
            // is not slept at all. With steps of 33333 the bound is 133332, so a sleep of 200000
            // is dropped and the expected time moves back by 100000.
            if (sleep < 4 * delta) {
                if (sleep >= 1000) PacingWait(static_cast<uint32_t>(sleep / 1000));
            } else {
                ZRN_LOG(ZRN_LOG_DEV, L"VideoOutput - Adjusting wait by %dms", static_cast<int>(sleep / 2000));
                m_expectedTime -= sleep / 2;
            }
        }
        // Started before the frame is shown, so the measured time includes what the scene spends
        // on it.
        m_presentationTimer.Start();
        Present(frame);
        m_clockBase = GetMicroseconds();
        // The frame's real timestamp is kept even when its step was replaced, so the next step is
        // measured from it.
        m_lastTimestamp = timestamp;
        m_lastStreamTime = streamTime;
    }
    // Frames skipped while resynchronising come here as well; the reference that came with the
    // queue entry is given up for shown and skipped frames alike.
    ++m_framesSeen;
    frame->Release();
    return ZRN_STATUS_OK;
}
