#pragma once
#include <cstdint>
#include <string>
#include "video/VideoDecompressorFFMPEG.h"
#include "video/VideoSource.h"

// Plays the first video stream of a local file into a pipeline: it is its own decoder and sends
// the decoded frames straight to its outputs, paced by their presentation times on the clock seam.
// At the end of the file it reports once and then rests until it is stopped; the file is not
// rewound, so its cell keeps the last picture.
class ZRN_VideoSourceFile : public ZRN_VideoSource {
public:
    // The longest wait for one frame of the pool, per frame the pool holds.
    static constexpr uint32_t FRAME_WAIT_MS = 5;

    explicit ZRN_VideoSourceFile(uintptr_t identity);
    ~ZRN_VideoSourceFile() override;

    // Opens a local file (never a network address or another protocol), named by its path or by
    // a "file" URL of this computer. On failure the path is cleared, the source sends nothing and,
    // while it runs, reports the failure as its last error, so that its cell shows it.
    ZRN_Status Open(const std::wstring& path);
    // The local path a cell's text names: any text but a "file" URL is the path itself; a "file"
    // URL ("file:///p", "file://localhost/p" or "file:/p") names the path after its host, with
    // its %XX escapes decoded as UTF-8. ZRN_STATUS_INVALID_PARAMETER, with the reason in words,
    // for a "file" URL of another host, without an absolute path, with a query or a fragment (no
    // local file has them), with a malformed escape or with an escaped zero byte.
    static ZRN_Status GetLocalPath(const std::wstring& text, std::wstring& path, std::wstring* reason = nullptr);
    // Closes the file, releases the queued frames and forgets the connections.
    ZRN_Status Reset() override;
    // A device pool on the device of the source's scene.
    ZRN_Status CreateAllocator(ZRN_VideoFrameAllocator*& allocator) override;
    ZRN_Status Process() override;
    ZRN_Status OnStateChange(int32_t newState) override;
    ZRN_Status OnLowPowerChanged() override;

    std::wstring GetPath();
    bool IsAtEnd();
    uint64_t GetFramesSent();

private:
    // Waits until the frame's presentation time has come; false when a stop was asked for.
    bool PaceFrame(uint64_t timestamp);

    ZRN_VideoDecompressorFFMPEG m_decompressor;
    std::wstring m_path;
    // Why the last Open failed (0 when it did not, or before any).
    ZRN_Status m_openStatus = ZRN_STATUS_OK;
    bool m_endReported = false;
    bool m_pacing = false;
    uint32_t m_startTick = 0;
    uint64_t m_startTimestamp = 0;
    uint64_t m_framesSent = 0;
};
