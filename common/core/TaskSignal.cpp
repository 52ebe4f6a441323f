/*
 * Running the task sets the shared condition; without a condition it just succeeds.
 */
#include "core/TaskSignal.h"
#include <utility>

ZRN_TaskSignal::ZRN_TaskSignal(std::shared_ptr<ZRN_Condition> condition) : m_condition(std::move(condition)) {}

ZRN_Status ZRN_TaskSignal::Run() { return m_condition ? m_condition->Set() : ZRN_STATUS_OK; }
