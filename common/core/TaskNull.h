#pragma once
#include "core/Task.h"

// A task that does nothing; posted to wake a runner that is told to stop.
class ZRN_TaskNull : public ZRN_Task {
public:
    ZRN_Status Run() override { return ZRN_STATUS_OK; }
};
