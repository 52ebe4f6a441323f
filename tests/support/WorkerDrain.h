#pragma once
#include "core/Condition.h"
#include "core/Task.h"
#include "core/WorkerThread.h"

namespace zrntest {

// Returns once the Worker has run every task posted before (at most 60 s).
inline void DrainWorker() {
    ZRN_Condition done;
    struct Signal : ZRN_Task {
        explicit Signal(ZRN_Condition& c) : m_c(c) {}
        ZRN_Status Run() override { return m_c.Set(); }
        ZRN_Condition& m_c;
    };
    ZRN_WorkerThread::Post(new Signal(done));
    done.Wait(60000);
}

}  // namespace zrntest
