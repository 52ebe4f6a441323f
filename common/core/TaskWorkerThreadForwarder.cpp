/*
 * Running passes the held task to ZRN_WorkerThread; the destructor releases a task that was not
 * passed on.
 */
#include "core/TaskWorkerThreadForwarder.h"
#include "core/WorkerThread.h"

ZRN_TaskWorkerThreadForwarder::~ZRN_TaskWorkerThreadForwarder() {
    if (m_task) m_task->Release();
}

ZRN_Status ZRN_TaskWorkerThreadForwarder::Run() {
    ZRN_Task* task = m_task;
    // Cleared before Post, so that the destructor cannot release a task already handed over.
    m_task = nullptr;
    if (task) ZRN_WorkerThread::Post(task);
    return ZRN_STATUS_OK;
}
