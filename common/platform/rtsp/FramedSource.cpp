/*
 * Keeps the state of one read request between a reader and a concrete source. getNextFrame()
 * stores the buffer and callbacks and starts the source, which ends the request through
 * afterGetting() or handleClosure().
 */
#include "platform/rtsp/FramedSource.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

void FramedSource::getNextFrame(unsigned char* to, unsigned maxSize, afterGettingFunc* afterGettingFunc,
                                void* afterGettingClientData, onCloseFunc* onCloseFunc, void* onCloseClientData) {
    if (m_isCurrentlyAwaitingData) {
        ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - A unit was asked for while another request was still open");
        ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        return;
    }
    m_to = to;
    m_maxSize = maxSize;
    m_numTruncatedBytes = 0;
    m_durationInMicroseconds = 0;
    m_afterGettingFunc = afterGettingFunc;
    m_afterGettingClientData = afterGettingClientData;
    m_onCloseFunc = onCloseFunc;
    m_onCloseClientData = onCloseClientData;
    // Set before the source starts, because it may deliver inside doGetNextFrame(), and
    // afterGetting() must then be the last to change the flag.
    m_isCurrentlyAwaitingData = true;
    doGetNextFrame();
}

void FramedSource::stopGettingFrames() {
    m_isCurrentlyAwaitingData = false;
    doStopGettingFrames();
}

void FramedSource::afterGetting(FramedSource* source) {
    // Cleared first, so that the reader may ask for the next unit from inside its callback.
    source->m_isCurrentlyAwaitingData = false;
    if (source->m_afterGettingFunc != nullptr) {
        source->m_afterGettingFunc(source->m_afterGettingClientData, source->m_frameSize,
                                   source->m_numTruncatedBytes, source->m_presentationTime,
                                   source->m_durationInMicroseconds);
    }
}

// Has the signature of a task callback; clientData must have been made from a FramedSource
// pointer.
void FramedSource::handleClosure(void* clientData) {
    static_cast<FramedSource*>(clientData)->handleClosure();
}

void FramedSource::handleClosure() {
    m_isCurrentlyAwaitingData = false;
    if (m_onCloseFunc != nullptr) m_onCloseFunc(m_onCloseClientData);
}
