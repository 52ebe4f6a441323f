/*
 * Feeds compressed samples to an FFmpeg codec and puts the pictures it returns into frames. Open
 * prepares the codec; for each sample BeginSample comes first, then DetermineSize while no size is
 * known, then Decode, which may be repeated with another frame. m_sampleSent and m_picturePending
 * carry the progress between these calls, so a sample is sent once and a picture stays in
 * m_picture until delivered or dropped. Delivery attaches the picture's planes to the surface
 * where possible, and copies or converts them otherwise. The object does not lock this state, so
 * callers must take turns.
 */
#include "video/VideoDecompressorFFMPEG.h"
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include "core/CriticalSection.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"
#include "video/SurfacePlanes.h"
#include "video/VideoFrame.h"
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

ZRN_SOURCE_FILE();

namespace {

// Serialises finding, opening and closing codecs across every decoder of the process.
ZRN_CriticalSection& FfmpegLock() {
    static ZRN_CriticalSection lock;
    return lock;
}

// The libraries' warnings and errors go to the log (video diagnostics).
void LogCallback(void* object, int level, const char* format, va_list args) {
    // FFmpeg's levels rise as messages matter less: a warning is 24 and passes, information is 32
    // and is dropped.
    if (level > AV_LOG_WARNING) return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(object, level, format, args, line, sizeof(line), &printPrefix);
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = 0;
    if (length == 0) return;
    const std::wstring text = ZRN_Utf8ToWide(line);
    ZRN_LOG(ZRN_LOG_DEV, L"VID FFmpeg: %s", text.c_str());
}

// FFmpeg names its 32-bit formats by byte order in memory, so ABGR_8888, 0xAABBGGRR stored with
// the low byte first, pairs with RGBA. NONE makes WritePicture refuse the frame.
AVPixelFormat ToAvPixelFormat(int32_t pixelType) {
    switch (pixelType) {
    case ZRN_PF_BGR_888: return AV_PIX_FMT_BGR24;
    case ZRN_PF_ABGR_8888: return AV_PIX_FMT_RGBA;
    case ZRN_PF_ARGB_8888: return AV_PIX_FMT_BGRA;
    case ZRN_PF_UYVY_422: return AV_PIX_FMT_UYVY422;
    case ZRN_PF_NV12: return AV_PIX_FMT_NV12;
    case ZRN_PF_YUV420P: return AV_PIX_FMT_YUV420P;
    case ZRN_PF_RGB_565: return AV_PIX_FMT_RGB565LE;
    default: return AV_PIX_FMT_NONE;
    }
}

}  // namespace

ZRN_VideoDecompressorFFMPEG::ZRN_VideoDecompressorFFMPEG() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_callback(LogCallback);
        ZRN_LOG(ZRN_LOG_DEV, L"VID Hardware decoding is not offered on this system; pictures are decoded in software");
    });
}

ZRN_VideoDecompressorFFMPEG::~ZRN_VideoDecompressorFFMPEG() { Close(); }

int32_t ZRN_VideoDecompressorFFMPEG::GetCodecId(int32_t sampleType) {
    switch (sampleType) {
    case ZRN_SAMPLE_H264: return AV_CODEC_ID_H264;
    case ZRN_SAMPLE_MJPEG: return AV_CODEC_ID_MJPEG;
    case ZRN_SAMPLE_MPEG4: return AV_CODEC_ID_MPEG4;
    default: return -1;
    }
}

// Needs a context. Low power skips the loop filter and the inverse transform, which saves work at
// the cost of picture quality; both settings are written each time, so switching low power off
// restores them.
void ZRN_VideoDecompressorFFMPEG::ApplyOptions() {
    m_context->flags2 |= AV_CODEC_FLAG2_FAST;
    const bool lowPower = (m_flags & ZRN_FLAG_LOW_POWER) != 0;
    m_context->skip_loop_filter = lowPower ? AVDISCARD_ALL : AVDISCARD_NONE;
    m_context->skip_idct = lowPower ? AVDISCARD_ALL : AVDISCARD_NONE;
}

// Each step runs only while st is OK. A failure at any of them ends in the single exit below,
// which frees whatever was made; it lies outside the locked block because Close takes FfmpegLock
// too.
ZRN_Status ZRN_VideoDecompressorFFMPEG::Open(int32_t codecId, const uint8_t* configuration, size_t size) {
    Close();
    m_streamIndex = 0;
    ZRN_Status st = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(FfmpegLock());
        m_codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
        if (!m_codec) st = ZRN_FAIL(ZRN_STATUS_VIDEO_CODEC_OPEN_FAILED);
        if (st == ZRN_STATUS_OK) {
            m_context = avcodec_alloc_context3(m_codec);
            if (!m_context) st = ZRN_FAIL(ZRN_STATUS_VIDEO_CODEC_OPEN_FAILED);
        }
        if (st == ZRN_STATUS_OK) {
            ApplyOptions();
            m_context->err_recognition = AV_EF_CAREFUL;
            // The stream is decoded on the decoder's own thread, picture by picture.
            m_context->thread_count = 1;
            // The configuration goes in before the codec opens, so that it reads it there.
            if (configuration && size > 0 && size < 0x10000000) {
                // avcodec_free_context frees this block, so it must come from FFmpeg's allocator.
                // The size limit keeps the cast to int exact, and the zeroed padding is there for
                // reads past the end.
                m_context->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
                if (!m_context->extradata) {
                    st = ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
                } else {
                    std::memcpy(m_context->extradata, configuration, size);
                    m_context->extradata_size = static_cast<int>(size);
                }
            }
        }
        if (st == ZRN_STATUS_OK && avcodec_open2(m_context, m_codec, nullptr) < 0)
            st = ZRN_FAIL(ZRN_STATUS_VIDEO_CODEC_OPEN_FAILED);
        if (st == ZRN_STATUS_OK) {
            m_picture = av_frame_alloc();
            m_packet = av_packet_alloc();
            if (!m_picture || !m_packet) st = ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        }
    }
    if (st != ZRN_STATUS_OK) {
        Close();
        return st;
    }
    return ZRN_STATUS_OK;
}

// Works on a closed or half-opened object too, as the free calls accept null. sws_freeContext does
// not reset its pointer, hence the assignment. m_flags stays, so low power survives a reopening,
// and m_sampleNumber runs on, so times of the former stream match no new picture.
ZRN_Status ZRN_VideoDecompressorFFMPEG::Close() {
    m_codec = nullptr;
    {
        ZRN_Lock lock(FfmpegLock());
        av_frame_free(&m_picture);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_context);
        avformat_close_input(&m_formatContext);
        sws_freeContext(m_scaler);
        m_scaler = nullptr;
    }
    m_sampleSent = false;
    m_picturePending = false;
    m_endOfFile = false;
    m_flushSent = false;
    m_pictureCount = 0;
    m_streamIndex = -1;
    return ZRN_STATUS_OK;
}

// Must precede every new sample. Without it SendSample would take the new data as already sent,
// and ReceivePicture could hand out the former sample's picture.
void ZRN_VideoDecompressorFFMPEG::BeginSample() {
    m_sampleSent = false;
    if (m_picturePending) {
        av_frame_unref(m_picture);
        m_picturePending = false;
    }
}

// Repeatable: a pending picture is reported again without asking the codec. EAGAIN means that the
// codec wants more input first, so the answer is OK with got false; every other code is a read
// error.
ZRN_Status ZRN_VideoDecompressorFFMPEG::ReceivePicture(bool& got) {
    got = false;
    if (m_picturePending) {
        got = true;
        return ZRN_STATUS_OK;
    }
    const int r = avcodec_receive_frame(m_context, m_picture);
    if (r == 0) {
        m_picturePending = true;
        got = true;
        return ZRN_STATUS_OK;
    }
    if (r == AVERROR(EAGAIN)) return ZRN_STATUS_OK;
    ZRN_LOG(ZRN_LOG_DEV, L"VID Decompressor error");
    return ZRN_FAIL(ZRN_STATUS_VIDEO_READ_ERROR);
}

ZRN_Status ZRN_VideoDecompressorFFMPEG::SendSample(const uint8_t* data, uint32_t size, uint64_t timestamp,
                                                   uint64_t streamTime) {
    if (m_sampleSent) return ZRN_STATUS_OK;
    m_sampleSent = true;
    if (!data || size == 0) return ZRN_FAIL(ZRN_STATUS_NO_MORE_ITEMS);
    // The decoder reads a little past the end of its input: the sample goes into a buffer with
    // zeroed padding.
    if (m_input.size() < size + static_cast<size_t>(AV_INPUT_BUFFER_PADDING_SIZE))
        m_input.resize(size + static_cast<size_t>(AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(m_input.data(), data, size);
    std::memset(m_input.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    av_packet_unref(m_packet);
    // The packet borrows m_input without a buffer reference, so the codec copies the data when it
    // accepts the packet, and m_input is free for the next sample.
    m_packet->data = m_input.data();
    m_packet->size = static_cast<int>(size);
    m_packet->stream_index = m_streamIndex;
    // The sample's number goes through the codec with it; its times wait here.
    const int64_t number = m_sampleNumber++;
    // The slots form a ring: number n and n + kSampleTimes share one, and times.number tells which
    // of them it holds now.
    SampleTimes& times = m_sampleTimes[static_cast<size_t>(number) % kSampleTimes];
    times.number = number;
    times.timestamp = timestamp;
    times.streamTime = streamTime;
    m_packet->pts = number;
    m_packet->dts = 0;
    int r = avcodec_send_packet(m_context, m_packet);
    // EAGAIN here means that finished pictures must be taken out before input is accepted. If one
    // removal is not enough, the first picture is dropped and the second becomes pending, and so
    // on for at most four.
    for (int attempt = 0; r == AVERROR(EAGAIN) && attempt < 4; ++attempt) {
        // Pictures of earlier samples wait in the codec: the newest is kept for this sample.
        if (m_picturePending) {
            av_frame_unref(m_picture);
            m_picturePending = false;
        }
        bool got = false;
        ReceivePicture(got);
        r = avcodec_send_packet(m_context, m_packet);
    }
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (r < 0) {
        ZRN_LOG(ZRN_LOG_DEV, L"VID Decompressor error");
        return ZRN_FAIL(ZRN_STATUS_VIDEO_READ_ERROR);
    }
    return ZRN_STATUS_OK;
}

// Answers NO_MORE_ITEMS without ZRN_FAIL when the codec has no picture yet, and passes on
// VIDEO_DIMENSIONS_CHANGED with the picture still pending, so the caller can retry with a fitting
// frame.
ZRN_Status ZRN_VideoDecompressorFFMPEG::Decode(ZRN_VideoFrame* destination, const uint8_t* data, uint32_t size,
                                               uint64_t timestamp, uint64_t streamTime) {
    if (!m_context) return ZRN_FAIL(ZRN_STATUS_NO_MORE_ITEMS);
    ZRN_Status st = SendSample(data, size, timestamp, streamTime);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    bool got = false;
    st = ReceivePicture(got);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!got) {
        if (destination) destination->SetTimes(0, 0);
        return ZRN_STATUS_NO_MORE_ITEMS;
    }
    uint64_t pictureTimestamp = timestamp, pictureStreamTime = streamTime;
    // Pictures may come out later than their samples or in another order. If sample 7 brings out
    // the picture of sample 5, its pts of 5 finds the times stored for 5. When the slot has been
    // reused or pts is absent, the current sample's times are used.
    if (m_picture->pts != AV_NOPTS_VALUE && m_picture->pts >= 0) {
        const SampleTimes& times = m_sampleTimes[static_cast<size_t>(m_picture->pts) % kSampleTimes];
        if (times.number == m_picture->pts) {
            pictureTimestamp = times.timestamp;
            pictureStreamTime = times.streamTime;
        }
    }
    return WritePicture(destination, pictureTimestamp, pictureStreamTime);
}

// Delivers without copying. False means that m_picture still holds the picture, moved back if need
// be, and that WritePicture has to copy it.
bool ZRN_VideoDecompressorFFMPEG::AttachPicture(ZRN_VideoFrame* destination, uint64_t pictureTimestamp,
                                                uint64_t pictureStreamTime) {
    // Only a surface that can show the decoder's own planes, of the picture's format and size.
    if (destination->GetTexture() || m_picture->format != AV_PIX_FMT_YUV420P) return false;
    ZRN_Surface* surface = destination->GetSurface();
    auto* planes = dynamic_cast<ZRN_SurfacePlanes*>(surface);
    ZRN_VideoFormatInfo format;
    if (!planes || surface->GetFormat(format) != ZRN_STATUS_OK || format.m_pixelType != ZRN_PF_YUV420P ||
        format.m_width != m_picture->width || format.m_height != m_picture->height)
        return false;
    // The surface holds a reference of the decoder's picture; the decoder takes new buffers for
    // the next pictures and reuses this one when the surface lets it go.
    AVFrame* held = av_frame_alloc();
    if (!held) return false;
    // Moving leaves m_picture empty and ready for the next receive. The buffers are reference
    // counted, so they outlive even Close for as long as the surface keeps them.
    av_frame_move_ref(held, m_picture);
    // Frees the frame when the last copy of keeper goes. After a move back the frame is empty, so
    // only the shell is freed and not the picture.
    std::shared_ptr<const void> keeper(held, [](const void* frame) {
        AVFrame* owned = static_cast<AVFrame*>(const_cast<void*>(frame));
        av_frame_free(&owned);
    });
    if (!held->data[0]) {
        av_frame_move_ref(m_picture, held);
        return false;
    }
    const uint8_t* const data[3] = {held->data[0], held->data[1], held->data[2]};
    const int32_t lineSizes[3] = {held->linesize[0], held->linesize[1], held->linesize[2]};
    const int pictType = static_cast<int>(held->pict_type);
    if (planes->AttachPlanes(held->width, held->height, data, lineSizes, keeper) != ZRN_STATUS_OK) {
        // Not taken: the picture goes back to be copied.
        av_frame_move_ref(m_picture, held);
        return false;
    }
    destination->SetTimes(static_cast<uint64_t>(m_context->frame_number), pictureTimestamp);
    destination->SetStreamTime(pictureStreamTime);
    destination->SetFrameType(pictType >= 0 && pictType <= 7 ? pictType : 0);
    m_picturePending = false;
    return true;
}

ZRN_Status ZRN_VideoDecompressorFFMPEG::WritePicture(ZRN_VideoFrame* destination, uint64_t pictureTimestamp,
                                                     uint64_t pictureStreamTime) {
    if (!destination) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    if (AttachPicture(destination, pictureTimestamp, pictureStreamTime)) return ZRN_STATUS_OK;
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo format;
    ZRN_Status st = destination->Lock(bits, format);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!bits) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    const int width = m_picture->width, height = m_picture->height;
    // The picture stays pending here: GetWidth and GetHeight then give its size, and the next
    // Decode for this sample writes it into a new frame.
    if (width != format.m_width || height != format.m_height) {
        ZRN_LOG(ZRN_LOG_INFO, L"Video dimension change detected: %d x %d -> %d x %d", format.m_width, format.m_height,
                width, height);
        destination->Unlock(bits);
        return ZRN_STATUS_VIDEO_DIMENSIONS_CHANGED;
    }
    const AVPixelFormat dstFormat = ToAvPixelFormat(format.m_pixelType);
    const AVPixelFormat srcFormat = static_cast<AVPixelFormat>(m_picture->format);
    if (dstFormat == AV_PIX_FMT_NONE || format.m_rowLength < width || format.m_rowCount < height) {
        destination->Unlock(bits);
        return ZRN_FAIL(ZRN_STATUS_VIDEO_INVALID_FORMAT);
    }
    destination->SetTimes(static_cast<uint64_t>(m_context->frame_number), pictureTimestamp);
    destination->SetStreamTime(pictureStreamTime);
    const int pictType = static_cast<int>(m_picture->pict_type);
    destination->SetFrameType(pictType >= 0 && pictType <= 7 ? pictType : 0);
    uint8_t* planes[4] = {};
    int lineSizes[4] = {};
    // The layout follows the buffer's own rows and not the visible picture. For YUV420P with a row
    // length of 1920 and 1088 rows, luma takes 2088960 bytes, the second plane starts there and
    // the third at 2611200.
    int r = av_image_fill_arrays(planes, lineSizes, bits, dstFormat, format.m_rowLength, format.m_rowCount, 1);
    if (r < 0) {
        destination->Unlock(bits);
        return ZRN_FAIL(ZRN_STATUS_VIDEO_INVALID_FORMAT);
    }
    // The device's planar format keeps V before U.
    if (dstFormat == AV_PIX_FMT_YUV420P) {
        // FFmpeg writes U to planes[1] and V to planes[2]; after the swap U goes to the last
        // plane, at 2611200 in the example above, and V to the one at 2088960.
        std::swap(planes[1], planes[2]);
        std::swap(lineSizes[1], lineSizes[2]);
    }
    if (dstFormat == srcFormat) {
        av_image_copy(planes, lineSizes, const_cast<const uint8_t**>(m_picture->data), m_picture->linesize, dstFormat,
                      width, height);
    } else {
        if (!PrepareScaler(width, height, srcFormat, dstFormat)) {
            destination->Unlock(bits);
            return ZRN_FAIL(ZRN_STATUS_VIDEO_INVALID_FORMAT);
        }
        sws_scale(m_scaler, m_picture->data, m_picture->linesize, 0, height, planes, lineSizes);
    }
    // Released only now, since the copy or conversion read from its buffers until here.
    av_frame_unref(m_picture);
    m_picturePending = false;
    destination->Unlock(bits);
    return ZRN_STATUS_OK;
}

// Keeps one converter for as long as size and formats stay the same. The comparison uses source as
// given, before its mapping to plain, so a run of YUVJ420P pictures matches and sets up nothing.
bool ZRN_VideoDecompressorFFMPEG::PrepareScaler(int width, int height, int source, int target) {
    if (m_scaler && width == m_scalerWidth && height == m_scalerHeight && source == m_scalerSource &&
        target == m_scalerTarget)
        return true;
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    // The full-range JPEG formats go to the converter as their plain formats with the full range
    // set on it: handed over as they are, it warns and would be set up again for every picture.
    AVPixelFormat plain = static_cast<AVPixelFormat>(source);
    bool fullRange = true;
    switch (plain) {
    case AV_PIX_FMT_YUVJ420P: plain = AV_PIX_FMT_YUV420P; break;
    case AV_PIX_FMT_YUVJ422P: plain = AV_PIX_FMT_YUV422P; break;
    case AV_PIX_FMT_YUVJ444P: plain = AV_PIX_FMT_YUV444P; break;
    case AV_PIX_FMT_YUVJ440P: plain = AV_PIX_FMT_YUV440P; break;
    case AV_PIX_FMT_YUVJ411P: plain = AV_PIX_FMT_YUV411P; break;
    default: fullRange = false; break;
    }
    // The ranges are known before the converter is set up, so that it chooses its way of
    // converting with them.
    m_scaler = sws_alloc_context();
    if (!m_scaler) return false;
    av_opt_set_int(m_scaler, "srcw", width, 0);
    av_opt_set_int(m_scaler, "srch", height, 0);
    av_opt_set_int(m_scaler, "src_format", plain, 0);
    av_opt_set_int(m_scaler, "dstw", width, 0);
    av_opt_set_int(m_scaler, "dsth", height, 0);
    av_opt_set_int(m_scaler, "dst_format", target, 0);
    av_opt_set_int(m_scaler, "sws_flags", SWS_FAST_BILINEAR, 0);
    // For a YUV target a full-range luma of 255 thus becomes 235, the top of the limited range.
    av_opt_set_int(m_scaler, "src_range", fullRange ? 1 : 0, 0);
    av_opt_set_int(m_scaler, "dst_range", 0, 0);
    if (sws_init_context(m_scaler, nullptr, nullptr) < 0) {
        sws_freeContext(m_scaler);
        m_scaler = nullptr;
        return false;
    }
    m_scalerWidth = width;
    m_scalerHeight = height;
    m_scalerSource = source;
    m_scalerTarget = target;
    return true;
}

// Sends the sample and keeps a resulting picture pending for the Decode that follows. OK does not
// promise a picture: the codec may still be waiting for input.
ZRN_Status ZRN_VideoDecompressorFFMPEG::DetermineSize(const uint8_t* data, uint32_t size, uint64_t timestamp,
                                                      uint64_t streamTime) {
    if (!m_context) return ZRN_FAIL(ZRN_STATUS_NO_MORE_ITEMS);
    if (SendSample(data, size, timestamp, streamTime) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_VIDEO_READ_ERROR);
    bool got = false;
    if (ReceivePicture(got) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_VIDEO_READ_ERROR);
    if (got && (m_picture->width <= 0 || m_picture->height <= 0)) {
        ZRN_LOG(ZRN_LOG_DEV, L"VID Unable to determine video frame size from full frame buffer");
        return ZRN_FAIL(ZRN_STATUS_VIDEO_READ_ERROR);
    }
    if (GetWidth() > 0 && GetHeight() > 0)
        ZRN_LOG(ZRN_LOG_DEV, L"VID Determined video frame size %d x %d", GetWidth(), GetHeight());
    return ZRN_STATUS_OK;
}

// A pending picture goes before the context, as its size is the one WritePicture compares with the
// frame. 0 means that no size is known; GetHeight follows the same rule.
int32_t ZRN_VideoDecompressorFFMPEG::GetWidth() const {
    if (m_picturePending) return m_picture->width;
    return m_context ? m_context->width : 0;
}

int32_t ZRN_VideoDecompressorFFMPEG::GetHeight() const {
    if (m_picturePending) return m_picture->height;
    return m_context ? m_context->height : 0;
}

// Forgets the codec's reference and waiting pictures but keeps it open with its configuration, so
// the next sample should be one that decodes on its own.
void ZRN_VideoDecompressorFFMPEG::Flush() {
    if (!m_context) return;
    avcodec_flush_buffers(m_context);
    if (m_picturePending) av_frame_unref(m_picture);
    m_picturePending = false;
}

// The bits are recorded even with no codec open; the next Open applies them through ApplyOptions.
void ZRN_VideoDecompressorFFMPEG::SetFlags(uint32_t bits, bool on) {
    if (on) m_flags |= bits;
    else m_flags &= ~bits;
    if (m_context) ApplyOptions();
}
