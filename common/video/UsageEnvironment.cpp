/*
 * Builds the silent RTSP environment on the caller's scheduler with non-throwing new.
 */
#include "video/UsageEnvironment.h"
#include <new>

ZRN_UsageEnvironment* ZRN_UsageEnvironment::createNew(TaskScheduler& scheduler) {
    return new (std::nothrow) ZRN_UsageEnvironment(scheduler);
}
