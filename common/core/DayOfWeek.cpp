/*
 * Sums the year, its leap days, a month offset and the day, and takes the remainder by 7.
 */
#include "core/DayOfWeek.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// Division rounded towards minus infinity, so that years before 1 keep the 400-year cycle.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // C++ division truncates towards zero: -1 / 4 gives 0 and is corrected to -1.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

ZRN_Status DayOfWeek(int32_t year, int32_t month, int32_t day, int32_t& weekday) {
    static const int32_t monthOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) {
        weekday = -1;
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    int64_t y = year;
    // January and February count as part of the year before, so the leap day comes last. For 29
    // February 2024: 2023 + 505 - 20 + 5 + 3 + 29 = 2545, remainder 4, Thursday.
    if (month < 3) y -= 1;
    const int64_t sum = y + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400) + monthOffset[month - 1] + day;
    int64_t w = sum % 7;
    if (w < 0) w += 7;
    weekday = static_cast<int32_t>(w);
    return ZRN_STATUS_OK;
}
