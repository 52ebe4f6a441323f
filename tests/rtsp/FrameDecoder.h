#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// FFmpeg's decoder for the units a test receives; counts the pictures it makes and every error,
// including the ones the decoder only logs.
class FrameDecoder {
public:
    // codec: "H264", "MP4V-ES" or "JPEG"; extradata: the codec configuration (may be empty).
    FrameDecoder(const std::string& codec, const std::vector<uint8_t>& extradata);
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    bool IsOpen() const { return m_context != nullptr; }
    // Decodes one unit; false when the decoder refused it.
    bool Decode(const uint8_t* data, size_t size);
    unsigned Pictures() const { return m_pictures; }
    unsigned Errors() const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    unsigned m_pictures = 0;
    unsigned m_errors = 0;
    unsigned m_logErrorsAtStart = 0;
    int m_width = 0;
    int m_height = 0;
};
