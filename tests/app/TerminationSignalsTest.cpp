// The signals that end a program from outside (SIGTERM, SIGINT, SIGHUP), each turned into a call
// in the event loop: none is lost in a burst, the call never comes inside the handler, one object
// has them at a time, and their earlier handling comes back when it lets them go.
#include <gtest/gtest.h>
#include <signal.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <vector>
#include "app/TerminationSignals.h"
#include "core/Clock.h"
#include "support/TestApplication.h"

namespace {

volatile sig_atomic_t g_earlierHandlerSaw = 0;

// Runs the event loop until the condition holds or the time (on the clock seam) is over.
template <typename Condition>
bool RunEventsUntil(Condition condition, uint32_t ms) {
    const uint32_t start = ZRN_Clock::GetTickCount();
    while (!condition()) {
        if (ZRN_Clock::GetTickCount() - start > ms) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}
void EarlierHandler(int signal) { g_earlierHandlerSaw = signal; }

TEST(TerminationSignals, EachSignalComesToTheEventLoopAndTheEarlierHandlingComesBack) {
    ZrnTestApp();
    struct sigaction earlier {}, kept[3];
    earlier.sa_handler = EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    const int kEnding[] = {SIGTERM, SIGINT, SIGHUP};
    for (size_t i = 0; i < 3; ++i) ASSERT_EQ(sigaction(kEnding[i], &earlier, &kept[i]), 0);
    {
        std::vector<int> seen;
        ZRN_TerminationSignals caught;
        ASSERT_EQ(caught.Install([&](int signal) { seen.push_back(signal); }), ZRN_STATUS_OK);
        ZRN_TerminationSignals second;
        EXPECT_EQ(second.Install([](int) {}), ZRN_STATUS_INVALID_CALL) << "the signals are the first object's";
        for (int signal : kEnding) ASSERT_EQ(raise(signal), 0);
        // Not in the handler: the calls wait for the event loop.
        EXPECT_TRUE(seen.empty());
        EXPECT_TRUE(RunEventsUntil([&] { return seen.size() >= 3; }, 10000));
        EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
        EXPECT_EQ(g_earlierHandlerSaw, 0);
    }
    // The object went: the earlier handler has the signals again.
    for (int signal : kEnding) {
        g_earlierHandlerSaw = 0;
        ASSERT_EQ(raise(signal), 0);
        EXPECT_EQ(g_earlierHandlerSaw, signal);
    }
    for (size_t i = 0; i < 3; ++i) sigaction(kEnding[i], &kept[i], nullptr);
}

}  // namespace
