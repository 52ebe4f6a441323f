/*
 * Gives tests the two ends of a video pipeline and the media to run through it. TestMedia has the
 * ffmpeg tool encode a generated pattern, splits the stream into samples with libavformat, and
 * keeps ffmpeg's decode of the same file as the reference. A test sets the format with
 * TestSource::SetStream and then pushes samples with Send; what comes out is collected by a
 * CaptureScene as pixel copies or by a TestSink as queued frames. Captured YUV420P pictures have
 * the same tight I420 layout as the reference, so Psnr can compare the two byte for byte.
 */
#pragma once
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include "core/CriticalSection.h"
#include "scene/VideoScene.h"
#include "scene/VideoSceneDeviceOverlayText.h"
#include "video/PixelFormat.h"
#include "video/VideoComponent.h"
#include "video/VideoFrame.h"
extern "C" {
#include <libavformat/avformat.h>
}

// One picture the capture scene was given.
struct CapturedPicture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelType = 0;
    int32_t frameType = 0;
    uint64_t timestamp = 0;
    std::vector<uint8_t> pixels;  // tight I420 for YUV420P pictures, the raw rows otherwise
};

// A scene that keeps a copy of every picture the output presents.
class CaptureScene : public ZRN_VideoScene {
public:
    ZRN_Status OnFrame(ZRN_VideoComponent*, ZRN_VideoFrame* frame) override {
        CapturedPicture picture;
        uint8_t* bits = nullptr;
        ZRN_VideoFormatInfo f;
        // A failed lock is reported to the caller and adds no picture, so the picture count covers
        // copied frames alone.
        if (frame->Lock(bits, f) != ZRN_STATUS_OK || !bits) return ZRN_STATUS_OPERATION_FAILED;
        picture.width = f.m_width;
        picture.height = f.m_height;
        picture.pixelType = f.m_pixelType;
        picture.frameType = frame->GetFrameType();
        picture.timestamp = frame->GetTimestamp();
        if (f.m_pixelType == ZRN_PF_YUV420P) {
            // The device layout keeps V before U; the copy is plain I420.
            const int32_t cw = (f.m_width + 1) / 2, ch = (f.m_height + 1) / 2, cp = (f.m_pitch + 1) / 2;
            // The chroma planes start after m_rowCount rows, which can exceed the visible height.
            // With width 5, height 3, pitch 8 and 4 rows, cw is 3, ch is 2 and cp is 4; V starts
            // at byte 32 and U at 32 + 4 * 2 = 40.
            const uint8_t* v = bits + int64_t(f.m_pitch) * f.m_rowCount;
            const uint8_t* u = v + int64_t(cp) * ((f.m_rowCount + 1) / 2);
            for (int32_t y = 0; y < f.m_height; ++y)
                picture.pixels.insert(picture.pixels.end(), bits + int64_t(y) * f.m_pitch, bits + int64_t(y) * f.m_pitch + f.m_width);
            // Taking U first swaps the planes into I420 order, and copying cw of each cp bytes
            // drops the row padding.
            for (const uint8_t* plane : {u, v})
                for (int32_t y = 0; y < ch; ++y)
                    picture.pixels.insert(picture.pixels.end(), plane + int64_t(y) * cp, plane + int64_t(y) * cp + cw);
        } else {
            // Packed formats keep their pixel layout and lose the padding only: 10 pixels of 32
            // bits give 40 bytes per row, whatever the pitch.
            const int32_t rowBytes = f.m_width * ZRN_GetPixelFormatBits(f.m_pixelType) / 8;
            for (int32_t y = 0; y < f.m_height; ++y)
                picture.pixels.insert(picture.pixels.end(), bits + int64_t(y) * f.m_pitch, bits + int64_t(y) * f.m_pitch + rowBytes);
        }
        // The pixels are already copied, so the frame is unlocked before m_mutex is taken and a
        // test reading the list does not prolong the frame's lock.
        frame->Unlock(bits);
        std::lock_guard<std::mutex> guard(m_mutex);
        m_pictures.push_back(std::move(picture));
        m_cv.notify_all();
        return ZRN_STATUS_OK;
    }
    ZRN_Status SetDisplayFormat(const ZRN_Size& size, const ZRN_VideoFormatInfo& format,
                                ZRN_VideoFrameAllocator* allocator) override {
        {
            // The inner scope releases m_mutex before the base class runs. The mutex is not
            // recursive, so a base call that led back into this class's locking methods would
            // otherwise deadlock. The size is recorded whatever status the base returns.
            std::lock_guard<std::mutex> guard(m_mutex);
            m_displaySizes.push_back(size);
        }
        return ZRN_VideoScene::SetDisplayFormat(size, format, allocator);
    }
    bool WaitForPictures(size_t count, int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The count is the total since construction, not the number of new pictures: to wait for
        // two more after five, pass 7. The result is false if the time runs out first.
        return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_pictures.size() >= count; });
    }
    std::vector<CapturedPicture> Pictures() {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Returns a copy made under the lock, so the caller can go through it while further
        // pictures arrive.
        return m_pictures;
    }
    size_t PictureCount() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_pictures.size();
    }
    std::vector<ZRN_Size> DisplaySizes() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_displaySizes;
    }
    // The text of the status element the scene shows (empty when none).
    std::wstring StatusText() {
        for (size_t i = 0; i < GetTextElementCount(); ++i) {
            ZRN_VideoSceneDeviceOverlayText* e = GetTextElement(i);
            if (e && e->IsStatus()) return e->GetText();
        }
        return L"";
    }

private:
    // Guards both vectors below; m_cv is notified for pictures, not for display sizes.
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<CapturedPicture> m_pictures;
    std::vector<ZRN_Size> m_displaySizes;
};

// A source without a thread: the test sets its stream and sends samples itself.
class TestSource : public ZRN_VideoComponent {
public:
    explicit TestSource(uintptr_t identity = 0) : ZRN_VideoComponent(identity) {}
    // The stream's format, passed down to the outputs.
    void SetStream(int32_t sampleType, const std::vector<uint8_t>& extraData, uint32_t bitRateKbps = 0,
                   int32_t bufferSize = 1 << 20) {
        {
            ZRN_Lock lock(m_lock);
            m_outputFormat.m_info.SetCompressed(sampleType, bufferSize);
            // Appending adds to what is there, so the old extra data is cleared first to let
            // SetStream be called again with another stream.
            m_outputFormat.ClearExtraData();
            m_outputFormat.AppendExtraData(extraData.data(), extraData.size());
            m_outputFormat.m_bitRateKbps = bitRateKbps;
        }
        // Runs after the block above has released its lock on m_lock, once every field of the
        // format is set.
        PropagateFormat(nullptr);
    }
    ZRN_Status Send(const uint8_t* data, size_t size, uint64_t timestamp) {
        ZRN_VideoFrame* frame = nullptr;
        ZRN_Status st = AllocateFrame(0, frame);
        if (st != ZRN_STATUS_OK) return st;
        // An allocation can succeed and still give no frame; that gets its own status, so a test
        // can tell it from a copy that failed.
        if (!frame) return ZRN_STATUS_NO_MORE_ITEMS;
        st = frame->CopyData(data, static_cast<uint32_t>(size), timestamp);
        if (st == ZRN_STATUS_OK) SendFrameToOutputs(frame);
        // Drops the reference obtained from AllocateFrame, on the failed copy as well as after
        // sending.
        frame->Release();
        return st;
    }
};

// A component that only collects what it is sent.
class TestSink : public ZRN_VideoComponent {
public:
    explicit TestSink(uintptr_t identity = 0) : ZRN_VideoComponent(identity) {}
    // The oldest queued frame with its queue reference (the caller releases it), null when none.
    ZRN_VideoFrame* Pop() {
        FramePair* pair = nullptr;
        if (m_queue.WaitPop(0, pair) != ZRN_STATUS_OK || !pair) return nullptr;
        // The frame pointer is read before its pair is deleted; the pair goes, and the reference
        // passes to the caller.
        ZRN_VideoFrame* frame = pair->frame;
        delete pair;
        return frame;
    }
};

// Runs a tool to its end under a time-out, its output discarded; true when it exits with 0.
inline bool RunTool(const std::vector<std::string>& args, unsigned timeoutSeconds) {
    // The tool is asked to stop after timeoutSeconds and killed two seconds later if it still
    // runs. A time-out gives a non-zero exit status, so it reads as failure.
    std::string line = "timeout -k 2 " + std::to_string(timeoutSeconds);
    for (const auto& a : args) {
        line += " '";
        // Inside single quotes the shell takes everything literally except the quote itself, which
        // has to close the string, add an escaped quote and reopen it: it's becomes 'it'\''s'.
        for (char c : a) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += "'";
    }
    line += " </dev/null >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// Compressed test media made with the ffmpeg tool, split into samples, with ffmpeg's own decode.
struct TestMedia {
    int32_t sampleType = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::vector<uint8_t>> samples;
    std::vector<uint8_t> reference;  // ffmpeg's decode as tight I420, picture after picture

    // Chroma sizes round up, so a 5x3 picture takes 15 + 2 * 3 * 2 = 27 bytes. Picture k of the
    // reference starts at k * PictureBytes().
    size_t PictureBytes() const { return size_t(width) * height + 2 * size_t((width + 1) / 2) * ((height + 1) / 2); }

    // Encodes frames of a test pattern (size WxH) into an elementary stream and reads it back.
    static bool Make(const std::string& folder, const std::string& name, int32_t sampleType, int32_t width, int32_t height,
                     int frames, TestMedia& media, const std::string& pattern = "testsrc2") {
        std::string codec, format;
        switch (sampleType) {
        case 1: codec = "libx264"; format = "h264"; break;
        case 2: codec = "mjpeg"; format = "mjpeg"; break;
        default: codec = "mpeg4"; format = "m4v"; break;
        }
        const std::string file = folder + "/" + name + "." + format;
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                         pattern + "=size=" + size + ":rate=25", "-frames:v", std::to_string(frames),
                                         "-pix_fmt", "yuv420p", "-c:v", codec};
        // Without B-frames the coded order is the display order, so sample i corresponds to
        // reference picture i. Key frames are at most ten pictures apart.
        if (sampleType == 1) args.insert(args.end(), {"-bf", "0", "-g", "10", "-preset", "veryfast"});
        if (sampleType == 3) args.insert(args.end(), {"-bf", "0", "-g", "10", "-q:v", "4"});
        if (sampleType == 2) args.insert(args.end(), {"-q:v", "3"});
        args.insert(args.end(), {"-f", format, file});
        if (!RunTool(args, 60)) return false;
        media.sampleType = sampleType;
        media.width = width;
        media.height = height;
        // Both readers append to media, so it should start out empty. The reference is not made if
        // no sample was read.
        return ReadSamples(file, format, media) && ReadReference(file, folder + "/" + name + ".yuv", media);
    }

    static bool ReadSamples(const std::string& file, const std::string& format, TestMedia& media) {
        AVFormatContext* context = nullptr;
        // An elementary stream has no container to describe it, so the demuxer is chosen by name.
        // On failure libavformat frees the context itself and nothing is left to close.
        if (avformat_open_input(&context, file.c_str(), av_find_input_format(format.c_str()), nullptr) < 0) return false;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(context, packet) >= 0) {
            // The bytes are copied because the packet's buffer is given up by the unref that
            // follows.
            media.samples.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&context);
        return !media.samples.empty();
    }

    static bool ReadReference(const std::string& file, const std::string& yuv, TestMedia& media) {
        if (!RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file, "-f", "rawvideo", "-pix_fmt", "yuv420p", yuv}, 60))
            return false;
        FILE* in = std::fopen(yuv.c_str(), "rb");
        if (!in) return false;
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) media.reference.insert(media.reference.end(), chunk, chunk + n);
        std::fclose(in);
        return true;
    }
};

// Peak signal-to-noise ratio of two pictures of 8-bit samples (infinite when equal).
inline double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    // Equal pictures would divide by zero below; the huge finite value passes any sensible "at
    // least" threshold. An empty range (n of 0) ends here too.
    if (sum == 0) return 1e9;
    // This is 255 squared over the mean squared error, in decibels: if every sample is off by 1,
    // sum equals n and the result is 10 * log10(65025), about 48.1.
    return 10.0 * std::log10(255.0 * 255.0 * double(n) / sum);
}
