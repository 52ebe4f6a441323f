/*
 * Feeds coded units one at a time to an FFmpeg decoder and drains the pictures each one yields.
 * Errors come from three sources: failed calls, error flags on finished frames and messages in
 * FFmpeg's log. The log counter is shared by the whole process, so a decoder reports only its
 * growth since opening, and two decoders working at once would count each other's messages.
 */
#include "FrameDecoder.h"
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace {

std::atomic<unsigned> g_logErrors{0};

void CountErrors(void*, int level, const char* format, va_list args) {
    // FFmpeg's levels fall as severity rises, so this also takes fatal and panic messages.
    if (level <= AV_LOG_ERROR) {
        ++g_logErrors;
        char line[512];
        std::vsnprintf(line, sizeof line, format, args);
        std::fprintf(stderr, "decoder: %s", line);
    }
}

}  // namespace

FrameDecoder::FrameDecoder(const std::string& codec, const std::vector<uint8_t>& extradata) {
    av_log_set_callback(CountErrors);
    AVCodecID id = codec == "H264" ? AV_CODEC_ID_H264 : codec == "MP4V-ES" ? AV_CODEC_ID_MPEG4 : AV_CODEC_ID_MJPEG;
    const AVCodec* decoder = avcodec_find_decoder(id);
    if (decoder == nullptr) return;
    m_context = avcodec_alloc_context3(decoder);
    if (!extradata.empty()) {
        // The context owns this buffer and frees it with itself, so it must come from FFmpeg's
        // allocator. The zeroed padding is there because bitstream readers may read past the end.
        m_context->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(m_context->extradata, extradata.data(), extradata.size());
        m_context->extradata_size = static_cast<int>(extradata.size());
    }
    m_context->err_recognition = AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_BUFFER;
    if (avcodec_open2(m_context, decoder, nullptr) < 0) {
        avcodec_free_context(&m_context);
        return;
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    m_logErrorsAtStart = g_logErrors.load();
}

FrameDecoder::~FrameDecoder() {
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_context);
}

unsigned FrameDecoder::Errors() const {
    return m_errors + (g_logErrors.load() - m_logErrorsAtStart);
}

bool FrameDecoder::Decode(const uint8_t* data, size_t size) {
    if (m_context == nullptr) return false;
    if (av_new_packet(m_packet, static_cast<int>(size)) < 0) return false;
    std::memcpy(m_packet->data, data, size);
    int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0) {
        ++m_errors;
        return false;
    }
    for (;;) {
        int received = avcodec_receive_frame(m_context, m_frame);
        // EAGAIN only means that more input is needed: a unit may give no picture and still count
        // as accepted.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
        if (received < 0) {
            ++m_errors;
            return false;
        }
        if (m_frame->decode_error_flags != 0) ++m_errors;
        ++m_pictures;
        m_width = m_frame->width;
        m_height = m_frame->height;
        av_frame_unref(m_frame);
    }
    return true;
}
