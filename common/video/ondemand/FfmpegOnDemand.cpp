/*
 * Stands between the program's FFmpeg calls and the real libraries, which it opens with dlopen on
 * first use. A forwarder bears the FFmpeg name, looks its target up through Resolve and Symbol,
 * keeps the pointer in a static and calls through it from then on. Symbol opens the library under
 * one lock and keeps the handle, or the failure, in that library's LibraryState. SetFileName
 * therefore has to come before the calls it is meant to affect. The handles kept here are not
 * closed, and the pointers in the statics rely on that.
 */
#include "video/ondemand/FfmpegOnDemand.h"
#include <dlfcn.h>
#include <cerrno>
#include <cstdarg>
#include <mutex>
#include <string>
#include "core/LogSite.h"
#include "core/TextUtf.h"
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

// AV_STRINGIFY expands the version macro before quoting it, so the name ends in the number, not in
// the macro's name.
#define ZRN_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)

struct LibraryState {
    std::string fileName;
    void* handle = nullptr;
    bool tried = false;
};

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

LibraryState* States() {
    // Indexed by ZRN_Library, so the rows must keep the order of that enumeration.
    static LibraryState states[ZRN_FfmpegOnDemand::ZRN_LIBRARY_COUNT] = {
        {ZRN_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR)},
        {ZRN_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR)},
        {ZRN_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)},
        {ZRN_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR)},
    };
    return states;
}

bool Valid(ZRN_FfmpegOnDemand::ZRN_Library library) {
    return library >= 0 && library < ZRN_FfmpegOnDemand::ZRN_LIBRARY_COUNT;
}

// The function of the library, of the type of the FFmpeg declaration it stands in for.
template <typename Function>
Function Resolve(ZRN_FfmpegOnDemand::ZRN_Library library, const char* name) {
    return reinterpret_cast<Function>(ZRN_FfmpegOnDemand::Symbol(library, name));
}

}  // namespace

// Opens the library under the lock and looks the name up after releasing it. A null answer comes
// from a bad argument, a library that did not load or a name it does not export.
void* ZRN_FfmpegOnDemand::Symbol(ZRN_Library library, const char* name) {
    if (!Valid(library) || !name) return nullptr;
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> guard(Lock());
        LibraryState& state = States()[library];
        if (!state.tried) {
            // Marked before the outcome is known, so a missing library costs one dlopen and one
            // log line, and later calls return null at once.
            state.tried = true;
            state.handle = dlopen(state.fileName.c_str(), RTLD_LAZY | RTLD_LOCAL);
            if (!state.handle) {
                const char* error = dlerror();
                ZRN_LOG(ZRN_LOG_ERROR, L"VID Cannot load the FFmpeg library '%s': %s",
                        ZRN_Utf8ToWide(state.fileName).c_str(), ZRN_Utf8ToWide(error ? error : "").c_str());
            }
        }
        handle = state.handle;
    }
    if (!handle) return nullptr;
    // Clears an older error, so that the text read after a failed dlsym belongs to this lookup.
    dlerror();
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        const char* error = dlerror();
        ZRN_LOG(ZRN_LOG_ERROR, L"VID The FFmpeg library has no function '%s': %s", ZRN_Utf8ToWide(name).c_str(),
                ZRN_Utf8ToWide(error ? error : "").c_str());
    }
    return symbol;
}

bool ZRN_FfmpegOnDemand::IsLoaded(ZRN_Library library) {
    if (!Valid(library)) return false;
    std::string fileName;
    {
        std::lock_guard<std::mutex> guard(Lock());
        fileName = States()[library].fileName;
    }
    // RTLD_NOLOAD only asks: it gives a handle when the library is already mapped and loads
    // nothing. That also finds one mapped as a dependency, as libavutil is by libavcodec.
    void* handle = dlopen(fileName.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return false;
    // The successful dlopen added a reference, which is given back here; the library stays mapped
    // through its other holders.
    dlclose(handle);
    return true;
}

// The pointer belongs to the stored string and holds until SetFileName changes that name.
const char* ZRN_FfmpegOnDemand::FileName(ZRN_Library library) {
    if (!Valid(library)) return "";
    std::lock_guard<std::mutex> guard(Lock());
    return States()[library].fileName.c_str();
}

void ZRN_FfmpegOnDemand::SetFileName(ZRN_Library library, const char* fileName) {
    if (!Valid(library) || !fileName) return;
    std::lock_guard<std::mutex> guard(Lock());
    LibraryState& state = States()[library];
    state.fileName = fileName;
    // Forgetting the handle and the attempt makes the next Symbol call open the new file;
    // forwarders that already found their function keep the old pointer.
    state.handle = nullptr;
    state.tried = false;
}

// The FFmpeg functions that the program calls. Each finds its real function once; without it,
// it answers as FFmpeg answers a failure. Freeing nothing loads no library. They stay inside the
// program (hidden), so that the libraries, once loaded, still call each other directly.
#define ZRN_REAL(library, name) \
    static const auto real = Resolve<decltype(&name)>(ZRN_FfmpegOnDemand::library, #name)
#define ZRN_FORWARDER extern "C" __attribute__((visibility("hidden")))

ZRN_FORWARDER AVFrame* av_frame_alloc(void) {
    // The static is initialised once, also with several threads calling, and a null result is kept
    // too, so a failed lookup is not repeated by this forwarder.
    ZRN_REAL(ZRN_AVUTIL, av_frame_alloc);
    return real ? real() : nullptr;
}

ZRN_FORWARDER void av_frame_free(AVFrame** frame) {
    // With nothing to free the call ends before the lookup, so a cleanup path does not load a
    // library just for that.
    if (!frame || !*frame) return;
    ZRN_REAL(ZRN_AVUTIL, av_frame_free);
    if (real) real(frame);
}

ZRN_FORWARDER void av_frame_unref(AVFrame* frame) {
    ZRN_REAL(ZRN_AVUTIL, av_frame_unref);
    if (real) real(frame);
}

ZRN_FORWARDER void av_frame_move_ref(AVFrame* dst, AVFrame* src) {
    ZRN_REAL(ZRN_AVUTIL, av_frame_move_ref);
    if (real) real(dst, src);
}

ZRN_FORWARDER void av_image_copy(uint8_t* dst_data[4], int dst_linesizes[4], const uint8_t* src_data[4],
                                 const int src_linesizes[4], enum AVPixelFormat pix_fmt, int width, int height) {
    ZRN_REAL(ZRN_AVUTIL, av_image_copy);
    if (real) real(dst_data, dst_linesizes, src_data, src_linesizes, pix_fmt, width, height);
}

ZRN_FORWARDER int av_image_fill_arrays(uint8_t* dst_data[4], int dst_linesize[4], const uint8_t* src,
                                       enum AVPixelFormat pix_fmt, int width, int height, int align) {
    ZRN_REAL(ZRN_AVUTIL, av_image_fill_arrays);
    // ENOSYS becomes a negative code through AVERROR, so callers that test for a result below 0
    // see a failure.
    return real ? real(dst_data, dst_linesize, src, pix_fmt, width, height, align) : AVERROR(ENOSYS);
}

ZRN_FORWARDER int av_log_format_line2(void* ptr, int level, const char* fmt, va_list vl, char* line, int line_size,
                                      int* print_prefix) {
    ZRN_REAL(ZRN_AVUTIL, av_log_format_line2);
    if (real) return real(ptr, level, fmt, vl, line, line_size, print_prefix);
    // Leaves an empty, terminated string, so a caller that prints the buffer without checking the
    // result reads no stale bytes.
    if (line && line_size > 0) line[0] = 0;
    return AVERROR(ENOSYS);
}

ZRN_FORWARDER void av_log_set_callback(void (*callback)(void*, int, const char*, va_list)) {
    ZRN_REAL(ZRN_AVUTIL, av_log_set_callback);
    if (real) real(callback);
}

ZRN_FORWARDER void* av_mallocz(size_t size) {
    ZRN_REAL(ZRN_AVUTIL, av_mallocz);
    return real ? real(size) : nullptr;
}

ZRN_FORWARDER int av_opt_set_int(void* obj, const char* name, int64_t val, int search_flags) {
    ZRN_REAL(ZRN_AVUTIL, av_opt_set_int);
    return real ? real(obj, name, val, search_flags) : AVERROR(ENOSYS);
}

ZRN_FORWARDER AVPacket* av_packet_alloc(void) {
    ZRN_REAL(ZRN_AVCODEC, av_packet_alloc);
    return real ? real() : nullptr;
}

ZRN_FORWARDER void av_packet_free(AVPacket** pkt) {
    if (!pkt || !*pkt) return;
    ZRN_REAL(ZRN_AVCODEC, av_packet_free);
    if (real) real(pkt);
}

ZRN_FORWARDER void av_packet_unref(AVPacket* pkt) {
    ZRN_REAL(ZRN_AVCODEC, av_packet_unref);
    if (real) real(pkt);
}

ZRN_FORWARDER AVCodecContext* avcodec_alloc_context3(const AVCodec* codec) {
    ZRN_REAL(ZRN_AVCODEC, avcodec_alloc_context3);
    return real ? real(codec) : nullptr;
}

ZRN_FORWARDER const char* avcodec_configuration(void) {
    ZRN_REAL(ZRN_AVCODEC, avcodec_configuration);
    // An empty string rather than null, so the text can be printed or converted without a check.
    return real ? real() : "";
}

ZRN_FORWARDER const char* avcodec_license(void) {
    ZRN_REAL(ZRN_AVCODEC, avcodec_license);
    return real ? real() : "";
}

ZRN_FORWARDER const AVCodec* avcodec_find_decoder(enum AVCodecID id) {
    ZRN_REAL(ZRN_AVCODEC, avcodec_find_decoder);
    return real ? real(id) : nullptr;
}

ZRN_FORWARDER void avcodec_flush_buffers(AVCodecContext* avctx) {
    ZRN_REAL(ZRN_AVCODEC, avcodec_flush_buffers);
    if (real) real(avctx);
}

ZRN_FORWARDER void avcodec_free_context(AVCodecContext** avctx) {
    if (!avctx || !*avctx) return;
    ZRN_REAL(ZRN_AVCODEC, avcodec_free_context);
    if (real) real(avctx);
}

ZRN_FORWARDER int avcodec_open2(AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options) {
    ZRN_REAL(ZRN_AVCODEC, avcodec_open2);
    return real ? real(avctx, codec, options) : AVERROR(ENOSYS);
}

ZRN_FORWARDER int avcodec_receive_frame(AVCodecContext* avctx, AVFrame* frame) {
    ZRN_REAL(ZRN_AVCODEC, avcodec_receive_frame);
    // This code differs from AVERROR(EAGAIN) and AVERROR_EOF, so a decoding loop can tell a
    // missing library from a need of more input or the end of the stream.
    return real ? real(avctx, frame) : AVERROR(ENOSYS);
}

ZRN_FORWARDER int avcodec_send_packet(AVCodecContext* avctx, const AVPacket* avpkt) {
    ZRN_REAL(ZRN_AVCODEC, avcodec_send_packet);
    return real ? real(avctx, avpkt) : AVERROR(ENOSYS);
}

ZRN_FORWARDER void avformat_close_input(AVFormatContext** s) {
    if (!s || !*s) return;
    ZRN_REAL(ZRN_AVFORMAT, avformat_close_input);
    if (real) real(s);
}

ZRN_FORWARDER SwsContext* sws_alloc_context(void) {
    ZRN_REAL(ZRN_SWSCALE, sws_alloc_context);
    return real ? real() : nullptr;
}

ZRN_FORWARDER void sws_freeContext(SwsContext* swsContext) {
    // The context comes by value, unlike in the freeing calls above, so the caller's own pointer
    // is not cleared.
    if (!swsContext) return;
    ZRN_REAL(ZRN_SWSCALE, sws_freeContext);
    if (real) real(swsContext);
}

ZRN_FORWARDER int sws_init_context(SwsContext* sws_context, SwsFilter* srcFilter, SwsFilter* dstFilter) {
    ZRN_REAL(ZRN_SWSCALE, sws_init_context);
    return real ? real(sws_context, srcFilter, dstFilter) : AVERROR(ENOSYS);
}

ZRN_FORWARDER int sws_scale(SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
                            int srcSliceH, uint8_t* const dst[], const int dstStride[]) {
    ZRN_REAL(ZRN_SWSCALE, sws_scale);
    return real ? real(c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride) : AVERROR(ENOSYS);
}
