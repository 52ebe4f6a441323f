/*
 * Makes the RTSP client's scheduler and runs its event loop in bounded slices.
 */
#include "video/TaskScheduler.h"
#include <new>
#include "core/TickTimer.h"

ZRN_TaskScheduler* ZRN_TaskScheduler::createNew(unsigned granularityMicroseconds) {
    ZRN_TaskScheduler* scheduler = new (std::nothrow) ZRN_TaskScheduler(granularityMicroseconds);
    if (scheduler && !scheduler->isValid()) {
        delete scheduler;
        scheduler = nullptr;
    }
    return scheduler;
}

void ZRN_TaskScheduler::doEventLoop(EventLoopWatchVariable* watchVariable) {
    ZRN_TickTimer timer;
    // The watch variable is tested before each step, so a step begun at 999 ms can still run its
    // 250 ms.
    do {
        if (watchVariable && watchVariable->load() != 0) return;
        singleStep(250000);
    } while (timer.ElapsedMilliseconds() < 1000);
}
