#pragma once
#include <memory>
#include "core/Condition.h"
#include "core/Task.h"

// Sets a condition when it runs. The condition is shared: a waiter that gave up may be gone
// before the task runs.
class ZRN_TaskSignal : public ZRN_Task {
public:
    explicit ZRN_TaskSignal(std::shared_ptr<ZRN_Condition> condition);
    ZRN_Status Run() override;

private:
    std::shared_ptr<ZRN_Condition> m_condition;
};
