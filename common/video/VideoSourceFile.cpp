#include "video/VideoSourceFile.h"
#include <cwctype>
#include <new>
#include <string>
#include "core/Clock.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/TextUtf.h"
#include "platform/rtsp/RTSPURL.h"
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

// The prefix (lower-case ASCII) in any case of ASCII letters only: what a text names must not
// follow the locale, whose case rules may fold other letters onto ASCII ones (a capital dotted I
// onto "i" in a UTF-8 locale).
bool StartsWithNoCase(const std::wstring& text, size_t at, const wchar_t* prefix) {
    for (size_t i = 0; prefix[i]; ++i, ++at) {
        if (at >= text.size()) return false;
        wchar_t c = text[at];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + (L'a' - L'A'));
        if (c != prefix[i]) return false;
    }
    return true;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Whether the text begins with a scheme and "://" (letters, digits, "+", "-", "." after a first
// letter): a URL, where a path would not begin so.
bool IsUrlWithAuthority(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    if (i >= text.size() || !std::iswalpha(static_cast<wint_t>(text[i]))) return false;
    while (i < text.size() && (std::iswalnum(static_cast<wint_t>(text[i])) || text[i] == L'+' || text[i] == L'-' ||
                               text[i] == L'.'))
        ++i;
    return text.compare(i, 3, L"://") == 0;
}

// The text for a log line: a path, and the URL of a file of this computer (no host, or localhost),
// as they are; any other URL as the streaming client logs one, with nothing before its last '@'
// (whatever its password holds, a file URL's host part too).
std::wstring LoggedText(const std::wstring& text) {
    if (!IsUrlWithAuthority(text)) return text;
    const size_t lead = text.find_first_not_of(L" \t\n\v\f\r");
    if (StartsWithNoCase(text, lead, L"file://")) {
        const size_t host = lead + 7;
        const size_t slash = text.find(L'/', host);
        if (slash == host || (slash == host + 9 && StartsWithNoCase(text, host, L"localhost"))) return text;
    }
    return ZRN_Utf8ToWide(RTSPURL(ZRN_WideToUtf8(text).c_str()).forLog());
}
}  // namespace

ZRN_Status ZRN_VideoSourceFile::GetLocalPath(const std::wstring& text, std::wstring& path, std::wstring* reason) {
    path.clear();
    auto refuse = [&](const wchar_t* why) {
        if (reason) *reason = why;
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    };
    if (text.find(L'\0') != std::wstring::npos) return refuse(L"The path holds a zero character");
    if (!StartsWithNoCase(text, 0, L"file:")) {
        path = text;
        return ZRN_STATUS_OK;
    }
    size_t start = 5;
    if (text.compare(start, 2, L"//") == 0) {
        const size_t slash = text.find(L'/', start + 2);
        const size_t hostEnd = slash == std::wstring::npos ? text.size() : slash;
        // Only this computer's files: no host, or "localhost".
        if (hostEnd != start + 2 && !(hostEnd == start + 11 && StartsWithNoCase(text, start + 2, L"localhost")))
            return refuse(L"The URL names a file of another computer");
        start = hostEnd;
    }
    if (start >= text.size() || text[start] != L'/') return refuse(L"The URL names no absolute path");
    if (text.find_first_of(L"?#", start) != std::wstring::npos)
        return refuse(L"The URL has a query or a fragment, which no file has");
    // The escapes stand for bytes of the path's UTF-8 form; other characters stand for themselves.
    std::string raw;
    if (WideToUtf8(text.c_str() + start, raw, ZRN_CONVERT_STRICT) != ZRN_STATUS_OK)
        return refuse(L"The URL holds a character that no path can");
    std::string bytes;
    bytes.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            bytes += raw[i];
            continue;
        }
        const int high = i + 2 < raw.size() ? HexDigit(static_cast<unsigned char>(raw[i + 1])) : -1;
        const int low = high >= 0 ? HexDigit(static_cast<unsigned char>(raw[i + 2])) : -1;
        if (low < 0) return refuse(L"The URL has a malformed %-escape");
        if (high == 0 && low == 0) return refuse(L"The URL names a zero byte, which no path holds");
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    std::wstring decoded;
    if (Utf8ToWide(bytes.c_str(), decoded, ZRN_CONVERT_STRICT) != ZRN_STATUS_OK)
        return refuse(L"The URL's escapes are no UTF-8 text");
    path.swap(decoded);
    return ZRN_STATUS_OK;
}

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
    std::wstring local, reason;
    ZRN_Status st = GetLocalPath(path, local, &reason);
    if (st != ZRN_STATUS_OK) {
        m_decompressor.Close();
        st = ZRN_STATUS_FILE_OPEN_FAILED;
    } else {
        st = m_decompressor.OpenFile(local, &reason);
    }
    m_openStatus = st;
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"VideoSourceFile - Failed to open file '%s': %s", LoggedText(path).c_str(),
                reason.c_str());
        return ZRN_FAIL(st);
    }
    m_decompressor.SetFlags(ZRN_VideoDecompressorFFMPEG::ZRN_FLAG_LOW_POWER, m_lowPower);
    m_outputFormat = ZRN_VideoComponentFormat();
    m_outputFormat.m_info.m_pixelType = -1;
    m_endReported = false;
    m_pacing = false;
    m_framesSent = 0;
    m_path = local;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSourceFile::Reset() {
    {
        ZRN_Lock lock(m_lock);
        m_decompressor.Close();
        m_path.clear();
        m_openStatus = ZRN_STATUS_OK;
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
    ZRN_Status openStatus;
    {
        ZRN_Lock lock(m_lock);
        open = m_decompressor.IsFileOpen();
        ended = m_endReported;
        openStatus = m_openStatus;
    }
    // Without a file, or after its end, the thread rests until it is stopped. A file that did not
    // open is this source's failure while it runs (the pipeline's start forgets the last one).
    if (!open || ended) {
        if (!open && openStatus != ZRN_STATUS_OK) SetLastError(openStatus);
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
            // Until a picture went out, a failure to read or decode is the source's failure; a
            // file that ends without a single picture stays failed.
            if (GetFramesSent() == 0) {
                SetLastError(result);
                if (reportEnd) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"VideoSourceFile - No picture could be decoded from '%s'",
                            GetPath().c_str());
                }
            }
        }
    } else if (frame) {
        if (PaceFrame(frame->GetTimestamp())) {
            SendFrameToOutputs(frame);
            bool first;
            {
                ZRN_Lock lock(m_lock);
                first = m_framesSent++ == 0;
            }
            if (first) SetLastError(ZRN_STATUS_OK);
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
