// The video host thread: tasks run on it in order, start and stop are bounded; the view's paints
// on it.
#include <gtest/gtest.h>
#include <QScreen>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include "display/VideoHostThread.h"
#include "display/VideoHostView.h"
#include "platform/gfx/VideoDisplayGL.h"
#include "scene/VideoSceneMultiChannel.h"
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
// The scene's repaints (a channel's new picture, on the output's thread) reach the host thread
// without the GUI thread, which does not turn here, and come at most once a refresh of the screen
// however often they are asked for.
TEST(ThreadsVideoHostGui, RepaintsGoStraightToTheHostThreadAtMostOnceARefresh) {
    ZrnTestApp();
    ASSERT_TRUE(ZrnOnX11()) << "needs the X display of the test run";
    QWidget window;
    window.resize(320, 240);
    window.show();
    ZRN_VideoHostThread thread;
    ASSERT_EQ(thread.Start(), ZRN_STATUS_OK);
    ZRN_VideoDisplayGL display;
    ASSERT_EQ(display.Open(), ZRN_STATUS_OK);
    ZRN_VideoHostView host;
    ASSERT_EQ(host.Attach(&window), ZRN_STATUS_OK);
    ASSERT_EQ(host.CreateDevice(&display, &thread), ZRN_STATUS_OK);
    ZRN_VideoSceneMultiChannel scene;
    scene.SetGrid(2, 2);
    host.BindScene(&scene);
    ASSERT_TRUE(Until([&] { return host.GetPresentCount() > 0; }, kPresentWaitMs));
    host.Flush();
    const double hertz = window.screen() && window.screen()->refreshRate() >= 1.0 ? window.screen()->refreshRate() : 60.0;
    const uint32_t before = host.GetPresentCount();
    const auto start = std::chrono::steady_clock::now();
    std::thread output([&] {
        for (int i = 0; i < 300; ++i) {
            scene.Invalidate(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    output.join();
    host.Flush();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint32_t presents = host.GetPresentCount() - before;
    EXPECT_GE(presents, 1u);
    EXPECT_LE(double(presents), seconds * hertz + 2.0) << presents << " presents in " << seconds << " s";
    host.ClearScene();
    EXPECT_EQ(host.ReleaseDevice(), ZRN_STATUS_OK);
    host.Detach();
    display.Close();
    EXPECT_EQ(thread.Stop(), ZRN_STATUS_OK);
}

}  // namespace
