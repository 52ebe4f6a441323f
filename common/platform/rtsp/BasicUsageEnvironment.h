#pragma once
#include "platform/rtsp/UsageEnvironment.h"

// The environment over a scheduler whose console output goes to the standard error stream.
// Subclasses may discard it instead.
class BasicUsageEnvironment : public UsageEnvironment {
public:
    static BasicUsageEnvironment* createNew(TaskScheduler& scheduler);
    // Deletes the environment (the scheduler is the caller's).
    bool reclaim();

    UsageEnvironment& operator<<(const char* str) override;
    UsageEnvironment& operator<<(int i) override;
    UsageEnvironment& operator<<(unsigned u) override;
    UsageEnvironment& operator<<(double d) override;
    UsageEnvironment& operator<<(void* p) override;

protected:
    explicit BasicUsageEnvironment(TaskScheduler& scheduler) : UsageEnvironment(scheduler) {}
};
