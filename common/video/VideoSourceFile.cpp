#include "video/VideoSourceFile.h"
#include <new>
#include "core/Clock.h"
#include "core/LogSite.h"
#include "video/VideoFrame.h"
#include "video/VideoFrameAllocator.h"
#include "video/VideoFrameAllocatorDevice.h"
#include "video/VideoSceneSink.h"

ZRN_SOURCE_FILE();

namespace {
// A frame this far behind its time restarts the pacing from itself instead of racing to catch up.
constexpr uint32_t kResyncMs = 1000;
// The rest between checks for a stop once the file has ended.
constexpr uint32_t kEndWaitMs = 1000;
}  // namespace

ZRN_VideoSourceFile::ZRN_VideoSourceFile(uintptr_t identity) : ZRN_VideoSource(identity) {}

ZRN_VideoSourceFile::~ZRN_VideoSourceFile() {
    StopThreadNow();
    DrainQueue();
    ZRN_Lock lock(m_lock);
    m_decompressor.Close();
}

ZRN_Status ZRN_VideoSourceFile::Open(const std::wstring& path) {
    ZRN_Lock lock(m_lock);
    m_path.clear();
    ZRN_Status st = m_decompressor.OpenFile(path);
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"VideoSourceFile - Failed to open file '%s'", path.c_str());
        return ZRN_FAIL(st);
    }
    m_decompressor.SetFlags(ZRN_VideoDecompressorFFMPEG::ZRN_FLAG_LOW_POWER, m_lowPower);
    m_outputFormat = ZRN_VideoComponentFormat();
    m_outputFormat.m_info.m_pixelType = -1;
    m_endReported = false;
    m_pacing = false;
    m_framesSent = 0;
    m_path = path;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSourceFile::Reset() {
    {
        ZRN_Lock lock(m_lock);
        m_decompressor.Close();
        m_path.clear();
    }
    return ZRN_VideoComponent::Reset();
}

ZRN_Status ZRN_VideoSourceFile::CreateAllocator(ZRN_VideoFrameAllocator*& allocator) {
    allocator = nullptr;
    ZRN_VideoSceneSink* scene = GetScene();
    ZRN_VideoDevice* device = scene ? scene->GetDevice() : nullptr;
    if (!device) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    allocator = new (std::nothrow) ZRN_VideoFrameAllocatorDevice(device);
    if (!allocator) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

bool ZRN_VideoSourceFile::PaceFrame(uint64_t timestamp) {
    const uint32_t now = ZRN_Clock::GetTickCount();
    if (!m_pacing || timestamp < m_startTimestamp) {
        m_pacing = true;
        m_startTick = now;
        m_startTimestamp = timestamp;
        return true;
    }
    const uint64_t due = (timestamp - m_startTimestamp) / 1000;
    const uint32_t elapsed = now - m_startTick;
    if (due <= elapsed) {
        if (elapsed - due > kResyncMs) {
            m_startTick = now;
            m_startTimestamp = timestamp;
        }
        return true;
    }
    const uint64_t wait = due - elapsed;
    if (wait > 0xFFFFFFF0u) return !WaitForStop(kEndWaitMs);
    return !WaitForStop(static_cast<uint32_t>(wait));
}

ZRN_Status ZRN_VideoSourceFile::Process() {
    bool open, ended;
    {
        ZRN_Lock lock(m_lock);
        open = m_decompressor.IsFileOpen();
        ended = m_endReported;
    }
    // Without a file, or after its end, the thread rests until it is stopped.
    if (!open || ended) {
        WaitForStop(kEndWaitMs);
        return ZRN_STATUS_OK;
    }
    ZRN_VideoFrame* frame = nullptr;
    ZRN_Status result = ZRN_STATUS_OK;
    bool reportEnd = false;
    {
        ZRN_Lock lock(m_lock);
        const int32_t width = m_decompressor.GetWidth(), height = m_decompressor.GetHeight();
        if (width != m_outputFormat.m_info.m_width || height != m_outputFormat.m_info.m_height) {
            if (width > 0 && height > 0) {
                m_outputFormat.m_info.SetUncompressed(width, height, 0);
                ZRN_Status st = NegotiateFormat();
                if (st == ZRN_STATUS_OK) {
                    lock.Unlock();
                    PropagateFormat(this);
                } else {
                    ZRN_FAIL(st);
                }
            }
        }
    }
    ZRN_VideoFrameAllocator* allocator = GetAllocator();
    const size_t held = allocator ? allocator->GetInUseCount() + allocator->GetIdleCount() : 0;
    result = AllocateFrame(static_cast<uint32_t>(FRAME_WAIT_MS * (held ? held : 1)), frame);
    if (result != ZRN_STATUS_OK) return ZRN_FAIL(result);
    {
        ZRN_Lock lock(m_lock);
        result = m_decompressor.DecodeFile(frame);
        if (result == ZRN_STATUS_VIDEO_READ_ERROR && m_decompressor.IsEndOfFile()) {
            reportEnd = !m_endReported;
            m_endReported = true;
        }
    }
    if (result == ZRN_STATUS_VIDEO_DIMENSIONS_CHANGED) {
        FlushQueue();
    } else if (result != ZRN_STATUS_OK) {
        // The end of the file is reported once; the source then rests until it is stopped.
        const bool ended = result == ZRN_STATUS_VIDEO_READ_ERROR && !reportEnd && IsAtEnd();
        if (result != ZRN_STATUS_NO_MORE_ITEMS && !ended) {
            NotifyVideoState(0);
            ZRN_FAIL(result);
        }
    } else if (frame) {
        if (PaceFrame(frame->GetTimestamp())) {
            SendFrameToOutputs(frame);
            ZRN_Lock lock(m_lock);
            ++m_framesSent;
        }
    }
    if (frame) frame->Release();
    return result == ZRN_STATUS_NO_MORE_ITEMS ? ZRN_STATUS_OK : result;
}

ZRN_Status ZRN_VideoSourceFile::OnStateChange(int32_t newState) {
    ZRN_Status st = ApplyThreadProtocol(newState);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (newState == ZRN_STATE_STOPPED) {
        DrainQueue();
        ZRN_Lock lock(m_lock);
        m_pacing = false;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSourceFile::OnLowPowerChanged() {
    ZRN_Lock lock(m_lock);
    m_decompressor.SetFlags(ZRN_VideoDecompressorFFMPEG::ZRN_FLAG_LOW_POWER, m_lowPower);
    return ZRN_STATUS_OK;
}

std::wstring ZRN_VideoSourceFile::GetPath() {
    ZRN_Lock lock(m_lock);
    return m_path;
}

bool ZRN_VideoSourceFile::IsAtEnd() {
    ZRN_Lock lock(m_lock);
    return m_endReported;
}

uint64_t ZRN_VideoSourceFile::GetFramesSent() {
    ZRN_Lock lock(m_lock);
    return m_framesSent;
}
