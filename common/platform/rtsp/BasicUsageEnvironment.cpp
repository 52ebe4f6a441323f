/*
 * Prints diagnostic values to the standard error stream; the operators return the environment so
 * that calls can be chained.
 */
#include "platform/rtsp/BasicUsageEnvironment.h"
#include <cstdio>
#include <new>

BasicUsageEnvironment* BasicUsageEnvironment::createNew(TaskScheduler& scheduler) {
    return new (std::nothrow) BasicUsageEnvironment(scheduler);
}

// The object must come from new, as in createNew(), and must not be touched after this call.
bool BasicUsageEnvironment::reclaim() {
    delete this;
    return true;
}

UsageEnvironment& BasicUsageEnvironment::operator<<(const char* str) {
    // fputs needs a real string, so null is printed as text.
    std::fputs(str != nullptr ? str : "(null)", stderr);
    return *this;
}

UsageEnvironment& BasicUsageEnvironment::operator<<(int i) {
    std::fprintf(stderr, "%d", i);
    return *this;
}

UsageEnvironment& BasicUsageEnvironment::operator<<(unsigned u) {
    std::fprintf(stderr, "%u", u);
    return *this;
}

UsageEnvironment& BasicUsageEnvironment::operator<<(double d) {
    std::fprintf(stderr, "%f", d);
    return *this;
}

UsageEnvironment& BasicUsageEnvironment::operator<<(void* p) {
    std::fprintf(stderr, "%p", p);
    return *this;
}
