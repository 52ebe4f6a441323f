#pragma once
#include "platform/rtsp/BasicTaskScheduler.h"

// The streaming client's scheduler as the RTSP source runs it: one call of the event loop is a
// slice of about a second at most, made of single steps of at most 250 ms, and it returns early
// once the watch variable is set.
class ZRN_TaskScheduler : public BasicTaskScheduler {
public:
    // Null when the scheduler cannot be made.
    static ZRN_TaskScheduler* createNew(unsigned granularityMicroseconds = 10000);
    void doEventLoop(EventLoopWatchVariable* watchVariable) override;

protected:
    explicit ZRN_TaskScheduler(unsigned granularityMicroseconds) : BasicTaskScheduler(granularityMicroseconds) {}
};
