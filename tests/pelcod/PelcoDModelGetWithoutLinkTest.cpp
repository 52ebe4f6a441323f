#include <gtest/gtest.h>
#include "comm/MessageTestSupport.h"
#include "pelcod/MessageSequencePelcoDModelGet.h"

// A model get on a camera without a link ends with the failure, not as a model found.
TEST(PelcoDModelGetWithoutLink, EndsWithTheFailure) {
    commtest::TestCamera bare(3, false);
    bare.Run(new ZRN_MessageSequencePelcoDModelGet());
    ASSERT_TRUE(bare.WaitDone());
    EXPECT_EQ(ZRN_STATUS_UNEXPECTED_NULL_POINTER, bare.Done()[0].second);
}
