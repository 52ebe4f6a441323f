#pragma once
#include "core/Status.h"

// A unit of work handed to a runner (the UI thread, the Worker or a delay queue). A runner calls
// Release exactly once for every task it accepted, whether it ran the task or not.
class ZRN_Task {
public:
    virtual void Release() { delete this; }
    virtual ZRN_Status Reset() { return ZRN_STATUS_OK; }
    virtual ZRN_Status Run() = 0;
    virtual ~ZRN_Task() = default;
};
