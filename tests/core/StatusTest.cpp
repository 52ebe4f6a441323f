/*
 * Checks that the OK status gives its own identifier as text.
 */
#include <gtest/gtest.h>
#include "core/Status.h"

TEST(CoreStatus, NamesOfTheTable) {
    EXPECT_STREQ(GetStatusName(ZRN_STATUS_OK), L"ZRN_STATUS_OK");
}
