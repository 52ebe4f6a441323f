// Log entries on their way to the UI thread in batches.
#include <gtest/gtest.h>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include "AppTestSupport.h"
#include "app/ModelEventLogCallback.h"
#include "core/Log.h"
#include "core/LogSite.h"
#include "support/TempFolder.h"

ZRN_SOURCE_FILE();

namespace {

class ThreadsLogBatch : public testing::Test {
protected:
    void SetUp() override {
        m_previous = ZRN_Log::GetInstance();
        ZRN_Log::SetInstance(&m_log);
        m_callback.GetLogFile().SetPath(m_folder.WidePath() + L"/text.txt");
        m_callback.GetEventSource()->Add(&m_sink);
        m_log.SetCallback(&m_callback);
    }
    void TearDown() override {
        m_log.SetCallback(nullptr);
        ZRN_Log::SetInstance(m_previous);
    }
    std::string TextLog() {
        std::ifstream in(m_folder.Path() + "/text.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempFolder m_folder;
    UIThreadScope m_ui;
    ZRN_Log* m_previous = nullptr;
    ZRN_Log m_log;
    ZRN_ModelEventLogCallback m_callback;
    RecordingSink m_sink;
};

}  // namespace

TEST_F(ThreadsLogBatch, TwoThreadsWhileTheUIThreadDrainsDeliverEveryEntryOnceInOrder) {
    constexpr int kPerThread = 400;
    std::atomic<bool> done{false};
    auto writer = [](const wchar_t* name) {
        for (int i = 0; i < kPerThread; ++i) ZRN_LOG(ZRN_LOG_INFO, L"%s %d", name, i);
    };
    std::thread a(writer, L"A"), b(writer, L"B");
    std::thread stopper([&] {
        a.join();
        b.join();
        done = true;
    });
    while (!done) m_ui.RunPending();
    stopper.join();
    m_ui.RunPending();
    int nextA = 0, nextB = 0;
    for (const std::wstring& line : m_sink.m_logLines) {
        wchar_t who = 0;
        int n = -1;
        ASSERT_EQ(swscanf(line.c_str(), L"%lc %d", &who, &n), 2);
        if (who == L'A') EXPECT_EQ(n, nextA++);
        else EXPECT_EQ(n, nextB++);
    }
    EXPECT_EQ(nextA, kPerThread);
    EXPECT_EQ(nextB, kPerThread);
    // Batched: fewer events than entries whenever the writers outran the drain; never more.
    EXPECT_LE(m_sink.m_logEvents, 2 * kPerThread);
}

TEST_F(ThreadsLogBatch, LinesASinkLogsWhileHandlingReachTheTextLogOnly) {
    m_sink.m_onEvent = [] {
        ZRN_LOG(ZRN_LOG_INFO, L"from the sink one");
        ZRN_LOG(ZRN_LOG_INFO, L"from the sink two");
    };
    std::thread worker([] { ZRN_LOG(ZRN_LOG_INFO, L"from the worker"); });
    worker.join();
    m_ui.RunPending();
    ZRN_LOG(ZRN_LOG_INFO, L"from the UI thread");  // delivered at once
    m_sink.m_onEvent = nullptr;
    m_ui.RunPending();
    EXPECT_EQ(m_sink.m_logLines, (std::vector<std::wstring>{L"from the worker", L"from the UI thread"}));
    EXPECT_EQ(m_sink.m_logEvents, 2);
    const std::string text = TextLog();
    size_t sinkLines = 0;
    for (size_t p = text.find("from the sink"); p != std::string::npos; p = text.find("from the sink", p + 1)) ++sinkLines;
    EXPECT_EQ(sinkLines, 4u);  // two lines for each of the two events
    EXPECT_NE(text.find("from the worker"), std::string::npos);
}

TEST_F(ThreadsLogBatch, AnEntryLoggedDuringADrainStartsANewBatch) {
    std::vector<size_t> batchSizes;
    bool once = true;
    struct SizeSink : RecordingSink {
        int32_t OnLog(ZRN_ModelLogEvent& e) override {
            if (e.m_batch) m_sizes.push_back(e.m_batch->GetCount());
            return RecordingSink::OnLog(e);
        }
        std::vector<size_t> m_sizes;
    } sizes;
    m_callback.GetEventSource()->Add(&sizes);
    sizes.m_onEvent = [&] {
        if (!once) return;
        once = false;
        std::thread worker([] { ZRN_LOG(ZRN_LOG_INFO, L"during the drain"); });
        worker.join();  // the writer must not wait for the drain
    };
    std::thread first([] {
        ZRN_LOG(ZRN_LOG_INFO, L"one");
        ZRN_LOG(ZRN_LOG_INFO, L"two");
    });
    first.join();
    EXPECT_EQ(m_ui.Pending(), 1u);  // the second entry joined the pending batch
    m_ui.RunPending();
    EXPECT_EQ(sizes.m_sizes, (std::vector<size_t>{2, 1}));
    EXPECT_EQ(sizes.m_logLines, (std::vector<std::wstring>{L"one", L"two", L"during the drain"}));
}
