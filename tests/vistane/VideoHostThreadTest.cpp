// The video host thread: tasks run on it in order, start and stop are bounded.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "display/VideoHostThread.h"
#include "vistane/VistaneTestSupport.h"

namespace {
TEST(ThreadsVideoHost, TasksRunOnTheThreadInOrder) {
    ZrnTestApp();
    ZRN_VideoHostThread thread;
    EXPECT_EQ(thread.RunAndWait([] {}), ZRN_STATUS_INVALID_CALL);
    ASSERT_EQ(thread.Start(), ZRN_STATUS_OK);
    EXPECT_EQ(thread.Start(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(thread.objectName(), QStringLiteral("Video Window Host Thread"));
    std::vector<int> order;
    std::atomic<bool> onThread{true};
    // Posted from several threads at once: each poster's tasks keep their order.
    std::vector<std::thread> posters;
    std::mutex lock;
    for (int p = 0; p < 4; ++p)
        posters.emplace_back([&, p] {
            for (int i = 0; i < 50; ++i)
                thread.Post([&, p, i] {
                    if (QThread::currentThread() != &thread) onThread = false;
                    std::lock_guard<std::mutex> guard(lock);
                    order.push_back(p * 1000 + i);
                });
        });
    for (std::thread& t : posters) t.join();
    ASSERT_EQ(thread.RunAndWait([] {}), ZRN_STATUS_OK);
    EXPECT_TRUE(onThread);
    ASSERT_EQ(order.size(), 200u);
    int last[4] = {-1, -1, -1, -1};
    for (int v : order) {
        EXPECT_GT(v % 1000, last[v / 1000]);
        last[v / 1000] = v % 1000;
    }
    EXPECT_EQ(thread.Stop(), ZRN_STATUS_OK);
    EXPECT_FALSE(thread.Post([] {}));
}

TEST(ThreadsVideoHost, WaitsAreBounded) {
    ZrnTestApp();
    ZRN_VideoHostThread thread;
    ASSERT_EQ(thread.Start(), ZRN_STATUS_OK);
    std::atomic<bool> release{false};
    thread.Post([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_EQ(thread.RunAndWait([] {}, 50), ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(thread.Stop(50), ZRN_STATUS_TIME_OUT);
    release = true;
    EXPECT_EQ(thread.Stop(), ZRN_STATUS_OK);
}
}  // namespace
