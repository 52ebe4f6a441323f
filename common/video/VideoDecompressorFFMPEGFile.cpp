// The decompressor's reading of local video files: opening the first video stream of a file and
// decoding it packet by packet.
#include <cstring>
#include "core/CriticalSection.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "video/VideoDecompressorFFMPEG.h"
#include "video/VideoFrame.h"
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

// Opens a local video file and turns its first video stream into timestamped pictures. OpenFile
// sets up the demuxer, the decoder and the picture and packet buffers, and must succeed before
// DecodeFile gives anything. Each DecodeFile call has ReadFilePicture feed packets to the decoder
// until a picture lies in m_picture, then computes its time and hands it to WritePicture. A
// picture that was not taken stays there, marked by m_picturePending, and is offered again at the
// next call.
ZRN_SOURCE_FILE();

namespace {
// One lock shared by all decompressors, so that only one file is being opened at a time. The
// static is made at the first call.
ZRN_CriticalSection& FileOpenLock() {
    static ZRN_CriticalSection lock;
    return lock;
}

// The libraries' words for one of their error codes.
std::wstring ErrorText(int error) {
    // The zeroed buffer holds the library's message; a code it does not know falls back to the
    // bare number.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(error, text, sizeof(text)) < 0) return L"Error " + std::to_wstring(error);
    return ZRN_Utf8ToWide(text);
}
}  // namespace

// A zero denominator would make the later rescaling divide by zero. A numerator given with it is
// dropped as well.
void ZRN_VideoDecompressorFFMPEG::FixTimeBase(int& numerator, int& denominator) {
    if (denominator == 0) {
        numerator = 1;
        denominator = 30000;
    }
}

void ZRN_VideoDecompressorFFMPEG::GetTimeBase(int& numerator, int& denominator) const {
    numerator = m_timeBaseNum;
    denominator = m_timeBaseDen;
}

ZRN_Status ZRN_VideoDecompressorFFMPEG::OpenFile(const std::wstring& path, std::wstring* reason) {
    // Lets go of whatever was open before, so that one object can open several files in turn.
    Close();
    ZRN_Status st = ZRN_STATUS_OK;
    std::wstring why;
    {
        ZRN_Lock lock(FileOpenLock());
        // The path is a local file and nothing else: the "file" protocol alone is allowed, so that
        // a display file cannot make the libraries open network addresses, pipes or concatenations.
        const std::string url = "file:" + ZRN_WideToUtf8(path);
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        AVFormatContext* context = nullptr;
        int r = avformat_open_input(&context, url.c_str(), nullptr, &options);
        // The library leaves the options it did not use in the dictionary, which is therefore
        // freed on success and failure alike.
        av_dict_free(&options);
        if (r < 0) {
            why = ErrorText(r);
            st = ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
        } else {
            // Stored in the member before anything else can fail, so that the Close at the end
            // finds it and frees it.
            m_formatContext = context;
            if ((r = avformat_find_stream_info(m_formatContext, nullptr)) < 0) {
                why = ErrorText(r);
                st = ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
            }
        }
        AVStream* stream = nullptr;
        if (st == ZRN_STATUS_OK) {
            for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
                if (m_formatContext->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                    stream = m_formatContext->streams[i];
                    // ReadFilePicture compares this index with each packet's to pass over sound
                    // and other streams.
                    m_streamIndex = static_cast<int32_t>(i);
                    break;
                }
            }
            if (!stream) {
                why = L"The file holds no video";
                st = ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
            } else if (stream->codecpar->codec_id == AV_CODEC_ID_ANSI) {
                // The libraries draw a text file (.txt, .nfo and the like) as a picture of its
                // characters: that is a text, not a video to show in a cell.
                why = L"The file is text, not video";
                st = ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
            }
        }
        if (st == ZRN_STATUS_OK) {
            m_codec = avcodec_find_decoder(stream->codecpar->codec_id);
            if (!m_codec) {
                why = L"No decoder for its video (" + ZRN_Utf8ToWide(avcodec_get_name(stream->codecpar->codec_id)) +
                      L")";
                st = ZRN_FAIL(ZRN_STATUS_VIDEO_CODEC_OPEN_FAILED);
            }
        }
        if (st == ZRN_STATUS_OK) {
            m_context = avcodec_alloc_context3(m_codec);
            if (!m_context) {
                st = ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            } else if ((r = avcodec_parameters_to_context(m_context, stream->codecpar)) < 0) {
                why = ErrorText(r);
                st = ZRN_FAIL(ZRN_STATUS_VIDEO_CODEC_OPEN_FAILED);
            }
        }
        if (st == ZRN_STATUS_OK) {
            // The options, the thread count and the time base must be in place before
            // avcodec_open2. One thread avoids the delay in pictures that frame threading brings.
            ApplyOptions();
            m_context->thread_count = 1;
            m_context->time_base = stream->time_base;
            FixTimeBase(m_context->time_base.num, m_context->time_base.den);
            m_timeBaseNum = m_context->time_base.num;
            m_timeBaseDen = m_context->time_base.den;
            m_streamTimeBaseNum = stream->time_base.num;
            m_streamTimeBaseDen = stream->time_base.den;
            FixTimeBase(m_streamTimeBaseNum, m_streamTimeBaseDen);
            if ((r = avcodec_open2(m_context, m_codec, nullptr)) < 0) {
                why = L"Its video decoder cannot start: " + ErrorText(r);
                st = ZRN_FAIL(ZRN_STATUS_VIDEO_CODEC_OPEN_FAILED);
            }
        }
        if (st == ZRN_STATUS_OK) {
            m_picture = av_frame_alloc();
            m_packet = av_packet_alloc();
            if (!m_picture || !m_packet) st = ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        }
    }
    if (st != ZRN_STATUS_OK) {
        Close();
        // A failed allocation leaves why empty, and the status name stands in for it.
        if (reason) *reason = why.empty() ? std::wstring(GetStatusName(st)) : why;
        return st;
    }
    if (reason) reason->clear();
    return ZRN_STATUS_OK;
}

// Follows libavcodec's send and receive pattern: take a picture if there is one, and send another
// packet only when the decoder answers EAGAIN. With got true, m_picture holds the picture.
ZRN_Status ZRN_VideoDecompressorFFMPEG::ReadFilePicture(bool& got) {
    got = false;
    if (m_picturePending) {
        got = true;
        return ZRN_STATUS_OK;
    }
    while (true) {
        const int r = avcodec_receive_frame(m_context, m_picture);
        if (r == 0) {
            m_picturePending = true;
            got = true;
            return ZRN_STATUS_OK;
        }
        if (r == AVERROR_EOF) {
            m_endOfFile = true;
            return ZRN_STATUS_VIDEO_READ_ERROR;
        }
        // Other errors leave m_endOfFile clear, so a later call can go on with the packets that
        // follow.
        if (r != AVERROR(EAGAIN)) return ZRN_STATUS_VIDEO_READ_ERROR;
        // A decoder that wants more input after the flush has nothing left to give; without this
        // test the loop would go on reading past the end.
        if (m_flushSent) {
            m_endOfFile = true;
            return ZRN_STATUS_VIDEO_READ_ERROR;
        }
        // Frees the packet of a foreign stream that the loop passed over in its last round.
        av_packet_unref(m_packet);
        const int read = av_read_frame(m_formatContext, m_packet);
        if (read < 0) {
            // The end of the file: the pictures still inside the codec come out first.
            m_flushSent = true;
            // A null packet puts the decoder into draining: it gives out its held pictures and
            // then answers AVERROR_EOF. Any failed read comes here, not the end of the file alone.
            avcodec_send_packet(m_context, nullptr);
            continue;
        }
        if (m_packet->stream_index != m_streamIndex) continue;
        const int sent = avcodec_send_packet(m_context, m_packet);
        av_packet_unref(m_packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) return ZRN_STATUS_VIDEO_READ_ERROR;
    }
}

ZRN_Status ZRN_VideoDecompressorFFMPEG::DecodeFile(ZRN_VideoFrame* destination) {
    if (!m_formatContext || !m_context) return ZRN_STATUS_NO_MORE_ITEMS;
    if (m_endOfFile) return ZRN_STATUS_VIDEO_READ_ERROR;
    bool got = false;
    ZRN_Status st = ReadFilePicture(got);
    if (st != ZRN_STATUS_OK) return st;
    // Without a destination the picture stays pending, so the caller can ask for its size and
    // fetch the same picture with the next call.
    if (!got || !destination) return ZRN_STATUS_NO_MORE_ITEMS;
    const AVRational microseconds{1, 1000000};
    const AVRational streamBase{m_streamTimeBaseNum, m_streamTimeBaseDen};
    int64_t time = m_picture->best_effort_timestamp;
    if (time == AV_NOPTS_VALUE) time = m_picture->pts;
    if (time == AV_NOPTS_VALUE) time = m_picture->pkt_dts;
    uint64_t timestamp;
    if (time != AV_NOPTS_VALUE && time >= 0) {
        // Stream ticks to microseconds: with a time base of 1/90000, tick 180000 becomes 2000000.
        timestamp = static_cast<uint64_t>(av_rescale_q(time, streamBase, microseconds));
    } else {
        const AVRational codecBase{m_timeBaseNum, m_timeBaseDen};
        // Without a usable time the pictures are counted in ticks of the time base: at 1/30000,
        // count 3 gives 100 microseconds.
        timestamp = static_cast<uint64_t>(av_rescale_q(m_pictureCount, codecBase, microseconds));
    }
    st = WritePicture(destination, timestamp, timestamp);
    // Counted only once written, so a picture refused for its size keeps its number when it is
    // offered again.
    if (st == ZRN_STATUS_OK) ++m_pictureCount;
    return st;
}
