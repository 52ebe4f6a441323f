/*
 * Ties a sink to one source at a time. Playing ends through stopPlaying, which drops the callback
 * uncalled, or through the closure of the source, which calls it.
 */
#include "platform/rtsp/MediaSink.h"

MediaSink::~MediaSink() {
    stopPlaying();
}

bool MediaSink::startPlaying(FramedSource& source, afterPlayingFunc* afterFunc, void* afterClientData) {
    if (m_source != nullptr) {
        envir().setResultMsg("This sink is already being played");
        return false;
    }
    m_source = &source;
    m_afterFunc = afterFunc;
    m_afterClientData = afterClientData;
    return continuePlaying();
}

void MediaSink::stopPlaying() {
    if (m_source != nullptr) m_source->stopGettingFrames();
    m_source = nullptr;
    m_afterFunc = nullptr;
}

void MediaSink::onSourceClosure(void* clientData) {
    static_cast<MediaSink*>(clientData)->onSourceClosure();
}

void MediaSink::onSourceClosure() {
    // The callback is copied and the members are cleared first, so that it may start the sink
    // again or delete it.
    afterPlayingFunc* afterFunc = m_afterFunc;
    void* afterClientData = m_afterClientData;
    m_source = nullptr;
    m_afterFunc = nullptr;
    if (afterFunc != nullptr) afterFunc(afterClientData);
}
