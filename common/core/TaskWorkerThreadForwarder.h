#pragma once
#include "core/Task.h"

// Holds one task; running it hands the task to the Worker. A forwarder released before it ran
// releases the task it holds.
class ZRN_TaskWorkerThreadForwarder : public ZRN_Task {
public:
    explicit ZRN_TaskWorkerThreadForwarder(ZRN_Task* task) : m_task(task) {}
    ~ZRN_TaskWorkerThreadForwarder() override;
    ZRN_Status Run() override;

private:
    ZRN_Task* m_task;
};
