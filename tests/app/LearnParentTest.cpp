// The learn parent: what a finished learn reports, for each way a learn can end.
#include <gtest/gtest.h>
#include <chrono>
#include "AppTestSupport.h"
#include "app/ModelLearnParent.h"
#include "core/Condition.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

// A learn stand-in: it finds the given number of devices and ends with the given status, at once
// or, when told to, only once it was cancelled.
class FakeLearn : public ZRN_Message {
public:
    FakeLearn(ZRN_Status status, int devices, bool waitForCancel)
        : m_status(status), m_devices(devices), m_waitForCancel(waitForCancel) {}
    ~FakeLearn() override {
        for (ZRN_Camera* c : m_found) delete c;
    }
    ZRN_Status Run() override {
        if (m_gate) m_gate->Wait(60000);
        else if (m_waitForCancel) Delay(60000);
        for (int i = 0; i < m_devices; ++i) m_found.push_back(new IdleCamera());
        SetStatus(m_status);
        return Finish();
    }
    static ZRN_Camera* TakeFirst(ZRN_Message* message) {
        auto* learn = static_cast<FakeLearn*>(message);
        if (learn->m_found.empty()) return nullptr;
        ZRN_Camera* c = learn->m_found.front();
        learn->m_found.pop_front();
        return c;
    }

    ZRN_Condition* m_gate = nullptr;  // when set, the learn ends once it is set

private:
    ZRN_Status m_status;
    int m_devices;
    bool m_waitForCancel;
    std::deque<ZRN_Camera*> m_found;
};

struct LearnCase {
    const char* name;
    ZRN_Status status;
    int devices;
    bool cancel;
    std::vector<std::string> events;
    ZRN_Status finalStatus;  // the sequence's own status, as the final event shows it
};

class ThreadsLearnParent : public testing::TestWithParam<LearnCase> {};

}  // namespace

TEST_P(ThreadsLearnParent, ReportsTheDevicesThenTheEnd) {
    const LearnCase& c = GetParam();
    LogCapture log;
    UIThreadScope ui;
    ZRN_ModelLearnParent parent;
    RecordingSink sink;
    sink.m_keepDevices = c.status == ZRN_STATUS_OK;  // otherwise the events delete them
    parent.GetEventSource()->Add(&sink);
    // The learn stays on the Worker until the test has looked: one that is not cancelled ends
    // once the gate opens. Handed to the parent, it is no longer the test's to touch.
    ZRN_Condition gate;
    auto* learn = new FakeLearn(c.status, c.devices, c.cancel);
    if (!c.cancel) learn->m_gate = &gate;
    ASSERT_EQ(parent.Start(learn, FakeLearn::TakeFirst), ZRN_STATUS_OK);
    EXPECT_TRUE(parent.IsRunning());
    // Another learn is refused while this one runs, and stays the caller's.
    auto* other = new FakeLearn(ZRN_STATUS_OK, 1, false);
    EXPECT_EQ(parent.Start(other, FakeLearn::TakeFirst), ZRN_STATUS_INVALID_CALL);
    other->Release();
    if (c.cancel) {
        EXPECT_EQ(parent.Cancel(), ZRN_STATUS_OK);
        const auto start = std::chrono::steady_clock::now();
        // 201 when the cancelled learn has already finished and let the parent go.
        const ZRN_Status detached = parent.Detach(10000);
        EXPECT_TRUE(detached == ZRN_STATUS_OK || detached == ZRN_STATUS_INVALID_CALL) << detached;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        zrntest::DrainWorker();
    } else {
        gate.Set();
        zrntest::DrainWorker();
        zrntest::DrainWorker();
    }
    EXPECT_FALSE(parent.IsRunning());
    ui.RunPending();
    EXPECT_EQ(sink.m_heard, c.events);
    EXPECT_EQ(sink.m_learnStatus, std::vector<ZRN_Status>{c.finalStatus});
    for (ZRN_Camera* d : sink.m_devices) delete d;
    EXPECT_EQ(parent.Cancel(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(parent.Detach(0), ZRN_STATUS_INVALID_CALL);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadsLearnParent,
    testing::Values(LearnCase{"TimeOutReportsNoDevice", ZRN_STATUS_TIME_OUT, 2, false, {"learn:1"}, ZRN_STATUS_TIME_OUT},
                    LearnCase{"AbortWithDevicesReportsThem", ZRN_STATUS_ABORT, 2, true,
                              {"learn:0", "learn:0", "learn:1"}, ZRN_STATUS_ABORT},
                    LearnCase{"AbortWithoutDevices", ZRN_STATUS_ABORT, 0, true, {"learn:1"}, ZRN_STATUS_ABORT},
                    LearnCase{"SuccessReportsEach", ZRN_STATUS_OK, 3, false,
                              {"learn:0", "learn:0", "learn:0", "learn:1"}, ZRN_STATUS_OK},
                    LearnCase{"OtherFailureDeletesThem", ZRN_STATUS_COM_OPEN_FAILED, 1, false, {"learn:1"},
                              ZRN_STATUS_COM_OPEN_FAILED}),
    [](const testing::TestParamInfo<LearnCase>& info) { return info.param.name; });

TEST(ThreadsLearnParent, DetachGivesUpAfterItsLimit) {
    LogCapture log;
    UIThreadScope ui;
    ZRN_ModelLearnParent parent;
    ZRN_Condition gate;
    auto* learn = new FakeLearn(ZRN_STATUS_OK, 0, false);
    learn->m_gate = &gate;
    ASSERT_EQ(parent.Start(learn, FakeLearn::TakeFirst), ZRN_STATUS_OK);
    // Not cancelled: the learn goes on, and the wait ends at its limit.
    EXPECT_EQ(parent.Detach(50), ZRN_STATUS_TIME_OUT);
    EXPECT_FALSE(parent.IsRunning());
    gate.Set();
    // The implementation outlives the wait: the learn still finishes and reports its end.
    RecordingSink sink;
    parent.GetEventSource()->Add(&sink);
    zrntest::DrainWorker();
    zrntest::DrainWorker();
    ui.RunPending();
    EXPECT_EQ(sink.m_heard, std::vector<std::string>{"learn:1"});
}

// A learn ends on the Worker before the UI thread delivers what it reports: the parent is idle at
// once and takes the next learn while the reports of the first still wait. Each report read
// afterwards tells of its own learn, whose sequence its final report keeps until it is delivered.
TEST(ThreadsLearnParent, ReportsOfEndedLearnsAreDeliveredAfterTheNextStarted) {
    LogCapture log;
    UIThreadScope ui;
    ZRN_ModelLearnParent parent;
    RecordingSink sink;
    sink.m_keepDevices = true;
    parent.GetEventSource()->Add(&sink);
    for (const auto& [status, devices] : {std::pair{ZRN_STATUS_OK, 2}, std::pair{ZRN_STATUS_TIME_OUT, 1}}) {
        ASSERT_EQ(parent.Start(new FakeLearn(status, devices, false), FakeLearn::TakeFirst), ZRN_STATUS_OK);
        zrntest::DrainWorker();
        zrntest::DrainWorker();
        EXPECT_FALSE(parent.IsRunning());
    }
    EXPECT_TRUE(sink.m_heard.empty());
    EXPECT_EQ(ui.RunPending(), 4);
    EXPECT_EQ(sink.m_heard, (std::vector<std::string>{"learn:0", "learn:0", "learn:1", "learn:1"}));
    EXPECT_EQ(sink.m_learnStatus, (std::vector<ZRN_Status>{ZRN_STATUS_OK, ZRN_STATUS_TIME_OUT}));
    for (ZRN_Camera* d : sink.m_devices) delete d;
}
