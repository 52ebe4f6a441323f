#pragma once
#include "platform/rtsp/BasicUsageEnvironment.h"

// The streaming client's environment of an RTSP source: everything the client would print is
// discarded; the source logs what it needs itself.
class ZRN_UsageEnvironment : public BasicUsageEnvironment {
public:
    // Null when it cannot be made.
    static ZRN_UsageEnvironment* createNew(TaskScheduler& scheduler);

    UsageEnvironment& operator<<(const char*) override { return *this; }
    UsageEnvironment& operator<<(int) override { return *this; }
    UsageEnvironment& operator<<(unsigned) override { return *this; }
    UsageEnvironment& operator<<(double) override { return *this; }
    UsageEnvironment& operator<<(void*) override { return *this; }

protected:
    explicit ZRN_UsageEnvironment(TaskScheduler& scheduler) : BasicUsageEnvironment(scheduler) {}
};
