#pragma once
#include <cstdint>
#include "core/Status.h"

// Day of week (0 Sunday .. 6 Saturday) of a Gregorian date, by Sakamoto's method. A month
// outside 1-12 sets the weekday to -1 and fails with ZRN_STATUS_INVALID_PARAMETER (logged).
// Years before 1 count astronomically (year 0 is 1 BC) and still give 0-6.
ZRN_Status DayOfWeek(int32_t year, int32_t month, int32_t day, int32_t& weekday);
