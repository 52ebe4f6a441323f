// Event sources, the UI-thread tasks that carry reports, and the purge of one camera's tasks.
#include <gtest/gtest.h>
#include <thread>
#include "AppTestSupport.h"
#include "app/EventSource.h"
#include "app/ModelEventCameraCallback.h"
#include "app/ModelEventTaskBase.h"
#include "app/ModelEventTransportCallback.h"
#include "app/ModelCameraCommDataEvent.h"

using Source = ZRN_EventSourceT<ZRN_ModelEventSink>;

namespace {

struct FireCase {
    const char* name;
    std::vector<int32_t> results;  // one sink per entry, returning that value
    int skip;                      // index of the sink to skip, -1 none
    int32_t expected;
    std::vector<std::string> heard;
};

class EventSourceFire : public testing::TestWithParam<FireCase> {};

}  // namespace

TEST_P(EventSourceFire, DeliversInOrderUntilAResultIsNotZero) {
    const FireCase& c = GetParam();
    std::vector<std::unique_ptr<RecordingSink>> sinks;
    Source source;
    for (size_t i = 0; i < c.results.size(); ++i) {
        sinks.push_back(std::make_unique<RecordingSink>("s" + std::to_string(i), c.results[i]));
        ASSERT_EQ(source.Add(sinks.back().get()), ZRN_STATUS_OK);
    }
    ZRN_ModelApplicationEvent event;
    std::vector<std::string> heard;
    for (auto& s : sinks) s->m_onEvent = [&heard, n = s->m_name] { heard.push_back(n); };
    EXPECT_EQ(source.Fire(event, c.skip >= 0 ? sinks[c.skip].get() : nullptr), c.expected);
    EXPECT_EQ(heard, c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventSourceFire,
    testing::Values(FireCase{"empty", {}, -1, 0, {}},
                    FireCase{"all", {0, 0, 0}, -1, 0, {"s0", "s1", "s2"}},
                    FireCase{"skipped", {0, 0, 0}, 1, 0, {"s0", "s2"}},
                    FireCase{"stops", {0, 7, 9}, -1, 7, {"s0", "s1"}},
                    FireCase{"skippedStopper", {0, 7, 9}, 1, 9, {"s0", "s2"}}),
    [](const testing::TestParamInfo<FireCase>& info) { return info.param.name; });

TEST(EventSource, AddAndRemoveRefuseWhatIsWrong) {
    Source source;
    RecordingSink a;
    EXPECT_EQ(source.Add(nullptr), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(source.Remove(&a), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(source.Add(&a), ZRN_STATUS_OK);
    EXPECT_EQ(source.Add(&a), ZRN_STATUS_INVALID_CALL);
    ZRN_ModelApplicationEvent event;
    source.Fire(event, nullptr);
    EXPECT_EQ(a.m_heard.size(), 1u);
    EXPECT_EQ(source.Remove(&a), ZRN_STATUS_OK);
    EXPECT_EQ(source.Remove(&a), ZRN_STATUS_INVALID_PARAMETER);
}

TEST(EventSource, ASinkMayRemoveItselfOrAnotherWhileHandling) {
    Source source;
    auto a = std::make_unique<RecordingSink>("a");
    auto b = std::make_unique<RecordingSink>("b");
    auto c = std::make_unique<RecordingSink>("c");
    source.Add(a.get());
    source.Add(b.get());
    source.Add(c.get());
    // b removes itself and deletes c, which must then not be called.
    b->m_onEvent = [&] {
        source.Remove(b.get());
        source.Remove(c.get());
        c.reset();
    };
    ZRN_ModelApplicationEvent event;
    EXPECT_EQ(source.Fire(event, nullptr), 0);
    EXPECT_EQ(a->m_heard.size(), 1u);
    EXPECT_EQ(b->m_heard.size(), 1u);
    EXPECT_EQ(source.GetCount(), 1u);
    source.Fire(event, nullptr);
    EXPECT_EQ(a->m_heard.size(), 2u);
    EXPECT_EQ(b->m_heard.size(), 1u);
}

TEST(ThreadsModelEvents, WorkerReportsArriveInOrderOnTheUIThread) {
    UIThreadScope ui;
    ZRN_ModelEventCameraCallback adapter;
    RecordingSink sink;
    adapter.GetEventSource()->Add(&sink);
    IdleCamera camera;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) adapter.OnSettingChanged(&camera, i);
    });
    worker.join();
    EXPECT_TRUE(sink.m_heard.empty());
    EXPECT_EQ(ui.RunPending(), 50);
    ASSERT_EQ(sink.m_heard.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sink.m_heard[i], "setting:" + std::to_string(i));

    // On the UI thread itself the report is delivered before the call returns.
    adapter.OnSettingChanged(&camera, 99);
    EXPECT_EQ(sink.m_heard.back(), "setting:99");
    EXPECT_EQ(ui.Pending(), 0u);
}

TEST(ThreadsModelEvents, PurgingACameraKeepsTheTasksOfOthers) {
    UIThreadScope ui;
    ZRN_ModelEventCameraCallback cameraAdapter;
    ZRN_ModelEventTransportCallback transportAdapter;
    RecordingSink sink;
    cameraAdapter.GetEventSource()->Add(&sink);
    struct CommSink : RecordingSink {
        int32_t OnCameraCommData(ZRN_ModelCameraCommDataEvent& e) override {
            m_kinds.push_back(e.m_kind);
            return 0;
        }
        std::vector<int32_t> m_kinds;
    } commSink;
    transportAdapter.GetEventSource()->Add(&commSink);
    IdleCamera gone, kept;
    std::thread worker([&] {
        cameraAdapter.OnSettingChanged(&gone, 1);
        cameraAdapter.OnSettingChanged(&kept, 2);
        cameraAdapter.OnSettingChanged(&gone, 3);
        transportAdapter.OnReceiveError(nullptr, ZRN_STATUS_TIME_OUT);  // no camera registered
    });
    worker.join();
    ZRN_ModelEventTaskBase::PurgeCamera(&gone);
    EXPECT_EQ(ui.RunPending(), 2);
    EXPECT_EQ(sink.m_heard, std::vector<std::string>{"setting:2"});
    EXPECT_EQ(commSink.m_kinds, std::vector<int32_t>{5});
}
