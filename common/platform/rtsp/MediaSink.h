#pragma once
#include "platform/rtsp/FramedSource.h"
#include "platform/rtsp/Medium.h"

// Base of the consumers of a source: continuePlaying asks the source for the next unit into the
// sink's own buffer, and the sink calls it again from its after-getting handler.
class MediaSink : public Medium {
public:
    using afterPlayingFunc = void(void* clientData);

    // Starts reading from the source; false (with a result message) when the sink is already playing.
    bool startPlaying(FramedSource& source, afterPlayingFunc* afterFunc, void* afterClientData);
    // Stops reading: withdraws the open request of the source and forgets the source.
    virtual void stopPlaying();

    // The closure handler to give a source: ends playing and calls the after-playing function.
    static void onSourceClosure(void* clientData);
    void onSourceClosure();

    FramedSource* source() const { return m_source; }

protected:
    explicit MediaSink(UsageEnvironment& env) : Medium(env) {}
    ~MediaSink() override;

    // Asks for the next unit; false when nothing could be started.
    virtual bool continuePlaying() = 0;

    FramedSource* m_source = nullptr;

private:
    afterPlayingFunc* m_afterFunc = nullptr;
    void* m_afterClientData = nullptr;
};
