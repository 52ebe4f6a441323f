#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "core/Status.h"

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class ZRN_VideoFrame;

// Decodes compressed samples with libavcodec straight into a frame's locked buffer, converting
// the pixel format with libswscale when the frame's differs from the decoder's.
//
// A sample is handed to the decoder once: the decoder step calls BeginSample for each sample and
// may then call DetermineSize and Decode (again after a size change) for it; a picture that the
// sample produced waits in the decompressor until a Decode with a frame of its size takes it.
class ZRN_VideoDecompressorFFMPEG {
public:
    enum : uint32_t { ZRN_FLAG_LOW_POWER = 1 };

    ZRN_VideoDecompressorFFMPEG();
    virtual ~ZRN_VideoDecompressorFFMPEG();
    ZRN_VideoDecompressorFFMPEG(const ZRN_VideoDecompressorFFMPEG&) = delete;
    ZRN_VideoDecompressorFFMPEG& operator=(const ZRN_VideoDecompressorFFMPEG&) = delete;

    // The libavcodec codec id of a sample type (1 H.264, 2 Motion JPEG, 3 MPEG-4 part 2); -1 for
    // others.
    static int32_t GetCodecId(int32_t sampleType);

    // Opens the codec with its configuration bytes (the H.264 parameter sets, the MPEG-4 decoder
    // configuration); ZRN_STATUS_VIDEO_CODEC_OPEN_FAILED when it cannot be opened.
    ZRN_Status Open(int32_t codecId, const uint8_t* configuration, size_t size);
    ZRN_Status Close();
    bool IsOpen() const { return m_context != nullptr; }
    // A new sample follows: a picture still waiting from the previous one is dropped.
    void BeginSample();
    // Decodes the current sample into the frame: 0 with a picture written, ZRN_STATUS_NO_MORE_ITEMS
    // without one, ZRN_STATUS_VIDEO_DIMENSIONS_CHANGED when the picture's size is not the frame's
    // (the picture keeps waiting), ZRN_STATUS_VIDEO_READ_ERROR when decoding fails.
    // The picture gets the timestamp and stream time of the sample it was decoded from (pictures
    // may come out in another order than their samples went in).
    ZRN_Status Decode(ZRN_VideoFrame* destination, const uint8_t* data, uint32_t size, uint64_t timestamp,
                      uint64_t streamTime = 0);
    // Decodes the current sample until the picture size is known (0; the size may still be 0 when
    // the sample tells nothing); ZRN_STATUS_VIDEO_READ_ERROR when decoding fails.
    ZRN_Status DetermineSize(const uint8_t* data, uint32_t size, uint64_t timestamp = 0, uint64_t streamTime = 0);
    // The size of the waiting picture, else the codec's; 0 without a codec.
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    void Flush();
    // Opens the first video stream of a local file (UTF-8 path, read through the "file" protocol
    // alone): ZRN_STATUS_FILE_OPEN_FAILED when the file cannot be opened or holds no video stream,
    // ZRN_STATUS_VIDEO_CODEC_OPEN_FAILED when its codec is missing. Everything opened is closed
    // again on failure, and the reason, when asked for, says why in words.
    ZRN_Status OpenFile(const std::wstring& path, std::wstring* reason = nullptr);
    bool IsFileOpen() const { return m_formatContext != nullptr; }
    // Reads packets of the file's video stream and decodes until a picture comes out, then writes
    // it into the frame (none: only the size is learnt, the picture waits) stamped in microseconds
    // from its presentation time, else its decoding time, else the picture count times the time
    // base. 0 with a picture written; ZRN_STATUS_VIDEO_DIMENSIONS_CHANGED when the frame's size is
    // not the picture's (the picture waits); ZRN_STATUS_VIDEO_READ_ERROR at the end of the file or
    // when reading or decoding fails.
    ZRN_Status DecodeFile(ZRN_VideoFrame* destination);
    bool IsEndOfFile() const { return m_endOfFile; }
    // A codec time base with the denominator 0 becomes 1/30000.
    static void FixTimeBase(int& numerator, int& denominator);
    // The time base in which the file's pictures are counted, for tests.
    void GetTimeBase(int& numerator, int& denominator) const;
    // Sets or clears flag bits; with an open codec the decoding options follow at once.
    void SetFlags(uint32_t bits, bool on);
    uint32_t GetFlags() const { return m_flags; }

private:
    ZRN_Status SendSample(const uint8_t* data, uint32_t size, uint64_t timestamp, uint64_t streamTime);
    ZRN_Status ReceivePicture(bool& got);
    void ApplyOptions();
    // Writes the decoded picture into the frame with the times given.
    ZRN_Status WritePicture(ZRN_VideoFrame* destination, uint64_t timestamp, uint64_t streamTime);
    // Hands the picture to a surface that shows it in place (no copy); false when the destination
    // cannot take it, and the picture is still there to be copied.
    bool AttachPicture(ZRN_VideoFrame* destination, uint64_t timestamp, uint64_t streamTime);
    // The next picture of the file into m_picture; got tells whether one came.
    ZRN_Status ReadFilePicture(bool& got);
    // The pixel converter for the size and the two libavutil formats, set up when they change.
    bool PrepareScaler(int width, int height, int source, int target);

    AVFormatContext* m_formatContext = nullptr;
    AVCodecContext* m_context = nullptr;
    const AVCodec* m_codec = nullptr;
    int32_t m_streamIndex = -1;
    AVFrame* m_picture = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    int m_scalerWidth = 0;
    int m_scalerHeight = 0;
    int m_scalerSource = -1;
    int m_scalerTarget = -1;
    uint32_t m_flags = 0;
    std::vector<uint8_t> m_input;
    bool m_sampleSent = false;
    // The times of the samples sent lately, by the number each sample carries through the codec.
    struct SampleTimes {
        int64_t number = -1;
        uint64_t timestamp = 0;
        uint64_t streamTime = 0;
    };
    static constexpr size_t kSampleTimes = 64;
    SampleTimes m_sampleTimes[kSampleTimes];
    int64_t m_sampleNumber = 0;
    bool m_picturePending = false;
    bool m_endOfFile = false;
    bool m_flushSent = false;
    int64_t m_pictureCount = 0;
    int m_timeBaseNum = 1;
    int m_timeBaseDen = 30000;
    int m_streamTimeBaseNum = 1;
    int m_streamTimeBaseDen = 30000;
};
