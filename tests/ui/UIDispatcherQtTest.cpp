/*
 * Checks when tasks posted to the UI thread object run through the Qt dispatcher: those from
 * another thread wait until the GUI thread processes events, while one posted on the GUI thread
 * runs within Post. The tasks record runs and releases separately, which tells a purged task from
 * one that ran.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include "support/TestApplication.h"
#include <atomic>
#include <thread>
#include <vector>
#include "core/LogSite.h"
#include "core/Task.h"
#include "core/UIThread.h"
#include "platform/ui/UIDispatcherQt.h"
#include "support/LogCapture.h"

namespace {

// Holds references to the test's locals, so these must outlive every posted task.
struct CountingTask : ZRN_Task {
    CountingTask(std::vector<int>& ran, std::atomic<int>& released, int id) : ran(ran), released(released), id(id) {}
    ZRN_Status Run() override {
        ran.push_back(id);  // only ever on the GUI thread
        return ZRN_STATUS_OK;
    }
    // The task deletes itself, so it must be created with new and not touched after its release.
    void Release() override {
        released++;
        delete this;
    }
    std::vector<int>& ran;
    std::atomic<int>& released;
    int id;
};

}  // namespace

TEST(ThreadsUIQt, TasksFromOtherThreadsRunOnTheGuiThreadAndPurgeReleasesTheRest) {
    ZrnTestApp();
    LogCapture log;
    std::vector<int> ran;
    std::atomic<int> released{0};

    ZRN_UIDispatcherQt dispatcher;
    ZRN_UIThread* ui = ZRN_UIThread::GetInstance();
    ASSERT_EQ(ui->Create(&dispatcher), ZRN_STATUS_OK);

    std::thread other([&] {
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(ui->Post(new CountingTask(ran, released, i)), ZRN_STATUS_OK);
    });
    other.join();
    EXPECT_TRUE(ran.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(released.load(), 3);

    // Inline on the GUI thread.
    EXPECT_EQ(ui->Post(new CountingTask(ran, released, 4)), ZRN_STATUS_OK);
    EXPECT_EQ(ran.back(), 4);

    std::thread late([&] {
        ui->Post(new CountingTask(ran, released, 5));
        ui->Post(new CountingTask(ran, released, 6));
    });
    late.join();
    log.Clear();
    // Purge releases tasks 5 and 6 without running them: four runs, but 4 + 2 = 6 releases.
    // Processing events afterwards shows that nothing left in Qt's queue still reaches them.
    EXPECT_EQ(ui->Purge(), ZRN_STATUS_OK);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.size(), 4u);
    EXPECT_EQ(released.load(), 6);
    EXPECT_EQ(log.Count(L"UIThread - Purging task 0x"), 2u);
    EXPECT_EQ(ui->Destroy(), ZRN_STATUS_OK);
}
