/*
 * Checks the event through the descriptor it exposes: poll must report that descriptor readable
 * while sets are pending and quiet once they are used up. The cases cover counting, waking a
 * waiter from another thread, and the refusals around Open and Close.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include "comm/SelectEvent.h"
#include "support/LogCapture.h"

namespace {

// With ms at 0 this samples the state without waiting; a time-out, a poll error or a hang-up
// without POLLIN gives false.
bool IsReadable(int fd, int ms = 0) {
    struct pollfd p {fd, POLLIN, 0};
    return poll(&p, 1, ms) == 1 && (p.revents & POLLIN);
}

TEST(SelectEvent, EachSetNeedsItsOwnReset) {
    ZRN_SelectEvent event;
    ASSERT_EQ(event.Open(), ZRN_STATUS_OK);
    ASSERT_GE(event.GetSocket(), 0);
    EXPECT_FALSE(IsReadable(event.GetSocket()));
    ASSERT_EQ(event.Set(), ZRN_STATUS_OK);
    ASSERT_EQ(event.Set(), ZRN_STATUS_OK);
    EXPECT_TRUE(IsReadable(event.GetSocket()));
    EXPECT_EQ(event.Reset(), ZRN_STATUS_OK);
    // Two sets less one reset leave one pending, so the descriptor stays readable.
    EXPECT_TRUE(IsReadable(event.GetSocket()));
    EXPECT_EQ(event.Reset(), ZRN_STATUS_OK);
    EXPECT_FALSE(IsReadable(event.GetSocket()));
    // A Reset with nothing pending never blocks.
    EXPECT_EQ(event.Reset(), ZRN_STATUS_OK);
}

TEST(SelectEvent, SetFromAnotherThreadEndsAWait) {
    ZRN_SelectEvent event;
    ASSERT_EQ(event.Open(), ZRN_STATUS_OK);
    std::thread waker([&] { event.Set(); });
    // Without the wake-up this wait would run into the test's time-out.
    EXPECT_TRUE(IsReadable(event.GetSocket(), 60000));
    // The thread uses the local event by reference, so it must end before the event goes.
    waker.join();
    EXPECT_EQ(event.Reset(), ZRN_STATUS_OK);
}

TEST(SelectEvent, ClosedEventRefusesEveryOperation) {
    LogCapture log;
    ZRN_SelectEvent event;
    EXPECT_EQ(event.GetSocket(), -1);
    EXPECT_EQ(event.Set(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(event.Reset(), ZRN_STATUS_INVALID_CALL);
    ASSERT_EQ(event.Open(), ZRN_STATUS_OK);
    EXPECT_EQ(event.Open(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(event.Close(), ZRN_STATUS_OK);
    EXPECT_EQ(event.GetSocket(), -1);
    EXPECT_EQ(event.Set(), ZRN_STATUS_INVALID_CALL);
    // The four are Set and Reset before Open, the second Open, and Set after Close; neither
    // GetSocket that gave -1 adds one.
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_CALL at SelectEvent.cpp("), 4u);
    // Closed objects can be opened again.
    EXPECT_EQ(event.Open(), ZRN_STATUS_OK);
}

}  // namespace
