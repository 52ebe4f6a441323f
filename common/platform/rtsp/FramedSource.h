#pragma once
#include <sys/time.h>
#include <cstdint>
#include "platform/rtsp/Medium.h"

// A source of whole units (frames) that a reader asks for one at a time into its own buffer.
class FramedSource : public Medium {
public:
    // Called when a unit is in the reader's buffer: its size, the bytes that did not fit, its
    // presentation time and its duration.
    using afterGettingFunc = void(void* clientData, unsigned frameSize, unsigned numTruncatedBytes,
                                  struct timeval presentationTime, unsigned durationInMicroseconds);
    // Called when the source has ended.
    using onCloseFunc = void(void* clientData);

    // Asks for the next unit into to (room for maxSize bytes). Only one request may be open at a time;
    // a second one is refused (logged) and changes nothing.
    void getNextFrame(unsigned char* to, unsigned maxSize, afterGettingFunc* afterGettingFunc,
                      void* afterGettingClientData, onCloseFunc* onCloseFunc, void* onCloseClientData);
    // Withdraws an open request.
    void stopGettingFrames();
    bool isCurrentlyAwaitingData() const { return m_isCurrentlyAwaitingData; }

    // Tells the reader that the source has ended (the request is withdrawn first).
    static void handleClosure(void* clientData);
    void handleClosure();

protected:
    explicit FramedSource(UsageEnvironment& env) : Medium(env) {}
    ~FramedSource() override = default;

    // Starts delivering the requested unit; called with the request fields set.
    virtual void doGetNextFrame() = 0;
    virtual void doStopGettingFrames() {}
    // Ends the open request with the unit described by the fields below.
    static void afterGetting(FramedSource* source);

    unsigned char* m_to = nullptr;
    unsigned m_maxSize = 0;
    unsigned m_frameSize = 0;
    unsigned m_numTruncatedBytes = 0;
    struct timeval m_presentationTime {};
    unsigned m_durationInMicroseconds = 0;

private:
    afterGettingFunc* m_afterGettingFunc = nullptr;
    void* m_afterGettingClientData = nullptr;
    onCloseFunc* m_onCloseFunc = nullptr;
    void* m_onCloseClientData = nullptr;
    bool m_isCurrentlyAwaitingData = false;
};
