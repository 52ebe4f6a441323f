#include <gtest/gtest.h>
#include "comm/MessageTestSupport.h"
#include "javelin/MessageSequenceJavelinModelGet.h"

// A model get on a camera without a link ends with the failure, not as a model found.
TEST(JavelinModelGetWithoutLink, EndsWithTheFailure) {
    commtest::TestCamera bare(3, false);
    bare.Run(new ZRN_MessageSequenceJavelinModelGet());
    ASSERT_TRUE(bare.WaitDone());
    EXPECT_EQ(ZRN_STATUS_UNEXPECTED_NULL_POINTER, bare.Done()[0].second);
}
