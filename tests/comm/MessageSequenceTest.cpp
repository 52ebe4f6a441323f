/*
 * Checks how a message sequence works through its children, holds the camera's link under a key
 * meanwhile, and reports progress. A scripted sequence makes each child from a function and passes
 * it to StepDone; when the child finishes, RunStep is called again for the next one. Steps, runs
 * and ends go into one shared journal, which a test empties before it compares their order. To
 * look at a half-done state, a test keeps a child open with Held, lets the worker settle, and
 * later calls Finish itself.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include "MessageTestSupport.h"
#include "comm/MessageCallback.h"
#include "core/Clock.h"
#include "support/LogCapture.h"

using namespace commtest;

namespace {

// A sequence whose steps are given as functions: each makes the next child (null ends the
// sequence with the step's status).
class ScriptSequence : public ZRN_MessageSequence {
public:
    struct Step {
        std::function<ZRN_Message*()> make;
        ZRN_Status status = ZRN_STATUS_OK;
        bool rawReturn = false;  // answer the status without StepDone
    };
    ScriptSequence(uint32_t id, std::vector<Step> steps) : m_script(std::move(steps)) { SetMessageId(id); }

    // The journal entry is written before m_step moves on, so it shows the step about to be taken.
    // A call past the last step ends the sequence with OK, which means a script of two steps logs
    // three entries: 0, 1 and 2.
    ZRN_Status RunStep() override {
        Journal::Get().Add("step " + std::to_string(GetMessageId()) + "." + std::to_string(m_step) + " key " +
                           std::to_string(GetLinkKey()));
        if (m_step >= static_cast<int32_t>(m_script.size())) return StepDone(nullptr, true, ZRN_STATUS_OK);
        const Step& step = m_script[m_step++];
        if (step.rawReturn) return step.status;
        ZRN_Message* next = step.make ? step.make() : nullptr;
        return StepDone(next, false, step.status);
    }

private:
    std::vector<Step> m_script;
};

// Makes a child that stays open until the test calls Finish on it. keep is filled only when the
// step runs, so the worker has to settle before the pointer is used.
ZRN_Message* Held(ImmediateMessage*& keep, uint32_t id) {
    keep = new ImmediateMessage(id, ZRN_STATUS_OK, true);
    return keep;
}

// The distance from the match to rend is one more than its forward index, hence the 1 taken off: a
// match on the first entry gives 1 - 1 = 0. A missing entry gives the journal's size, as it does
// in IndexOf.
size_t LastIndexOf(const std::vector<std::string>& journal, const std::string& entry) {
    auto it = std::find(journal.rbegin(), journal.rend(), entry);
    return it == journal.rend() ? journal.size() : static_cast<size_t>(journal.rend() - it - 1);
}

size_t IndexOf(const std::vector<std::string>& journal, const std::string& entry) {
    return static_cast<size_t>(std::find(journal.begin(), journal.end(), entry) - journal.begin());
}

TEST(MessageSequenceLink, TakesTheFreeLinkAndReleasesItAtTheEnd) {
    TestCamera camera;
    Journal::Get().Take();
    auto* sequence = new ScriptSequence(16, {{[] { return new ImmediateMessage(30); }}, {[] { return new ImmediateMessage(31); }}});
    camera.Run(sequence);
    ASSERT_TRUE(camera.WaitDone());
    EXPECT_EQ(ZRN_STATUS_OK, camera.Done()[0].second);
    EXPECT_EQ(0u, camera.m_params.GetLinkHolder());
    const auto journal = Journal::Get().Take();
    // Step 16.2 has no run behind it, because it is the call that finds the script used up and
    // ends the sequence. Each step shows key 1, so the link was taken once and kept.
    EXPECT_EQ((std::vector<std::string>{"step 16.0 key 1", "run 30", "step 16.1 key 1", "run 31", "step 16.2 key 1",
                                        "done 16"}),
              journal);
    // The link is free again, and the next key counts on to 2 instead of using 1 a second time.
    uint32_t key = 0;
    EXPECT_TRUE(camera.m_params.TryAcquireLink(key));
    EXPECT_EQ(2u, key);
}

TEST(MessageSequenceLink, HeldOffMessagesComeBackAtTheHeadOfTheWorkerQueueInOrder) {
    LogCapture log;
    TestCamera camera;
    Journal::Get().Take();
    ImmediateMessage* child = nullptr;
    // The open child keeps the sequence alive, and with it the hold on the link, while other
    // messages are sent.
    camera.Run(new ScriptSequence(16, {{[&] { return Held(child, 50); }}}));
    ASSERT_TRUE(SettleWorker());
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(1u, camera.m_params.GetLinkHolder());

    // A pan read and a second sequence, both without a key: held off, in that order.
    ZRN_Message* read = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, TestCodec::Create(0x4001, read));
    read->SetMessageId(33);
    camera.Run(read);
    camera.Run(new ScriptSequence(17, {{[] { return new ImmediateMessage(60); }}}));
    ASSERT_TRUE(SettleWorker());
    EXPECT_EQ(2u, camera.m_params.GetCount());
    EXPECT_EQ(1u, log.Count(L"ZRN_MessagePhysical::Run is being Held off"));
    EXPECT_EQ(1u, log.Count(L"ZRN_MessageSequence::Run is being held off; 0 / 0"));

    // Hold the Worker, queue the end of the sequence and a task behind it.
    ZRN_Condition open, entered;
    // The gate task stops the worker, and entered tells that it has got there. The end of the
    // sequence and the record task then queue up in that order, so the held-off messages can only
    // come before the record task if they are put at the head of the queue.
    ZRN_WorkerThread::Post(new GateTask(open, entered));
    ASSERT_EQ(ZRN_STATUS_OK, entered.Wait(30000));
    child->Finish();
    ZRN_WorkerThread::Post(new RecordTask("waiting task"));
    open.Set();
    // Three messages end here: sequence 16, the read and sequence 17.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(camera.WaitDone());
    ASSERT_TRUE(SettleWorker());

    const auto journal = Journal::Get().Take();
    const size_t end = IndexOf(journal, "done 16");
    // A message that is held off goes through Run more than once, so the last entry is the one
    // that counts.
    const size_t readRun = LastIndexOf(journal, "run 33");
    const size_t second = IndexOf(journal, "step 17.0 key 2");
    const size_t waiting = IndexOf(journal, "waiting task");
    // A missing entry would give the journal's size. This check and the chain of comparisons below
    // therefore also prove that all four entries are present.
    ASSERT_LT(waiting, journal.size());
    EXPECT_LT(end, readRun);
    EXPECT_LT(readRun, second);  // in the order in which they were held off
    EXPECT_LT(second, waiting);  // ahead of what was already waiting
    EXPECT_EQ(2u, log.Count(L"ZRN_MessageSequence::Run is being restored"));
    EXPECT_EQ(0u, camera.m_params.GetLinkHolder());
    EXPECT_EQ(0u, camera.m_params.GetCount());
}

TEST(MessageSequenceLink, InnerSequenceUsesTheOuterKeyAndLeavesTheLinkHeld) {
    LogCapture log;
    TestCamera camera;
    Journal::Get().Take();
    ImmediateMessage* inner = nullptr;
    ImmediateMessage* later = nullptr;
    // Sequence 16 first runs sequence 18, which waits for child 40, and then waits for child 41
    // itself. This gives one moment with the inner sequence open and one after its end.
    camera.Run(new ScriptSequence(
        16, {{[&] { return new ScriptSequence(18, {{[&] { return Held(inner, 40); }}}); }}, {[&] { return Held(later, 41); }}}));
    ASSERT_TRUE(SettleWorker());
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(1u, camera.m_params.GetLinkHolder());

    ZRN_Message* read = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, TestCodec::Create(0x4001, read));
    read->SetMessageId(33);
    camera.Run(read);
    ASSERT_TRUE(SettleWorker());
    EXPECT_EQ(1u, camera.m_params.GetCount());

    inner->Finish();  // the inner sequence ends: the link stays the outer one's
    ASSERT_TRUE(SettleWorker());
    ASSERT_NE(nullptr, later);
    EXPECT_EQ(1u, camera.m_params.GetLinkHolder());
    // The second line shows that the read tried again when the inner sequence ended, and was
    // turned away because 16 still held the link.
    EXPECT_EQ(2u, log.Count(L"ZRN_MessagePhysical::Run is being Held off"));  // held off again
    EXPECT_EQ(1u, camera.m_params.GetCount());

    later->Finish();
    ASSERT_TRUE(camera.WaitDone());
    ASSERT_TRUE(camera.WaitDone());
    EXPECT_EQ(0u, camera.m_params.GetLinkHolder());
    const auto journal = Journal::Get().Take();
    // An index below the size means that the entry exists: sequence 18 took its first step under
    // the outer key 1.
    EXPECT_LT(IndexOf(journal, "step 18.0 key 1"), journal.size());
    EXPECT_LT(IndexOf(journal, "done 16"), IndexOf(journal, "done 33"));
}

TEST(MessageSequenceEnd, CancelledTreeEndsWithAbortAndReleasesNext) {
    LogCapture log;
    TestCamera camera;
    ImmediateMessage* child = nullptr;
    // Static because a local struct can't use the automatic variables of the function around it.
    // It keeps its value between runs of the test, so it is set to 0 below.
    static int destroyed = 0;
    struct Counted : ImmediateMessage {
        Counted() : ImmediateMessage(70) {}
        ~Counted() override { ++destroyed; }
    };
    destroyed = 0;
    camera.Run(new ScriptSequence(16, {{[&] { return Held(child, 50); }}, {[] { return new Counted; }}}));
    ASSERT_TRUE(SettleWorker());
    // The tree is cancelled while child 50 is still open. When that child finishes, the Counted
    // message of the second step is made and must be destroyed again, and the sequence ends with
    // ZRN_STATUS_ABORT.
    camera.CancelChildren();
    child->Finish();
    ASSERT_TRUE(camera.WaitDone());
    EXPECT_EQ(ZRN_STATUS_ABORT, camera.Done()[0].second);
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(0u, camera.m_params.GetLinkHolder());
    EXPECT_EQ(ZRN_STATUS_OK, camera.WaitIdle(30000));
}

TEST(MessageSequenceEnd, EveryEndingReleasesTheLink) {
    LogCapture log;
    // A step's failure becomes the result, even when it is returned without StepDone. OK without a
    // child would leave nothing to wake the sequence, so it ends as an invalid call. A failed
    // child doesn't fail the sequence: the script goes on to its end and answers OK.
    struct Case {
        const char* name;
        ScriptSequence::Step step;
        ZRN_Status expected;
    } cases[] = {
        {"failed step", {nullptr, ZRN_STATUS_COM_MESSAGE_NOT_SENT}, ZRN_STATUS_COM_MESSAGE_NOT_SENT},
        {"failure answered without ending", {nullptr, ZRN_STATUS_TIME_OUT, true}, ZRN_STATUS_TIME_OUT},
        {"nothing to wait for", {nullptr, ZRN_STATUS_OK}, ZRN_STATUS_INVALID_CALL},
        {"failed child", {[] { return new ImmediateMessage(80, ZRN_STATUS_COM_MESSAGE_BAD); }}, ZRN_STATUS_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestCamera camera;
        camera.Run(new ScriptSequence(16, {c.step}));
        ASSERT_TRUE(camera.WaitDone());
        EXPECT_EQ(c.expected, camera.Done()[0].second);
        ASSERT_TRUE(SettleWorker());
        EXPECT_EQ(0u, camera.m_params.GetLinkHolder());
    }
    // Without a link the sequence still ends, with 102.
    TestCamera bare(3, false);
    // An empty script ends with OK at its first step, so the failure here can only come from the
    // missing link.
    bare.Run(new ScriptSequence(16, {}));
    ASSERT_TRUE(bare.WaitDone());
    EXPECT_EQ(ZRN_STATUS_UNEXPECTED_NULL_POINTER, bare.Done()[0].second);
}

class ProgressLog : public ZRN_MessageCallback {
public:
    void OnProgress(uintptr_t, ZRN_Status status, int32_t phase, uint32_t, uint32_t percent) override {
        calls.push_back({status, phase, static_cast<int32_t>(percent)});
    }
    std::vector<std::vector<int32_t>> calls;
};

TEST(MessageSequenceProgress, ThrottledByIntervalAndStep) {
    // The test moves the clock by hand and resets it at both ends, so the added time doesn't reach
    // other tests.
    ZRN_Clock::Reset();
    ProgressLog progress;
    ScriptSequence s(16, {});
    // 500 is the least time between reports in milliseconds and 5 the least rise in percent. A
    // report needs both, unless the phase is new or the call is forced.
    s.SetCallback(&progress, 0, 500, 5, false);
    s.NotifyProgress(ZRN_STATUS_OK, false);  // same phase (-1), no time passed
    EXPECT_TRUE(progress.calls.empty());
    s.SetPhase(1);
    s.SetPercent(10);
    s.NotifyProgress(ZRN_STATUS_OK, false);  // a new phase reports at once
    ASSERT_EQ(1u, progress.calls.size());
    ZRN_Clock::AdvanceTick(200);
    s.SetPercent(20);
    s.NotifyProgress(ZRN_STATUS_OK, false);  // 200 ms after the last report: too soon
    EXPECT_EQ(1u, progress.calls.size());
    s.NotifyProgress(ZRN_STATUS_OK, true);  // forced
    ASSERT_EQ(2u, progress.calls.size());
    ZRN_Clock::AdvanceTick(600);
    s.SetPercent(23);
    s.NotifyProgress(ZRN_STATUS_OK, false);  // long enough, but only 3 % more
    EXPECT_EQ(2u, progress.calls.size());
    // The last report gave 20, and the refused 23 didn't change that, so 25 is exactly 5 more and
    // enough.
    s.SetPercent(25);
    s.NotifyProgress(ZRN_STATUS_BUSY, false);
    ASSERT_EQ(3u, progress.calls.size());
    EXPECT_EQ((std::vector<int32_t>{ZRN_STATUS_BUSY, 1, 25}), progress.calls[2]);
    // No time has passed and the percent is still 25; the new phase alone brings the report.
    s.SetPhase(2);
    s.NotifyProgress(ZRN_STATUS_OK, false);
    EXPECT_EQ(4u, progress.calls.size());
    ZRN_Clock::Reset();
}

TEST(MessageSequenceProgress, EndReportsAtOnceWithHundredPercent) {
    ProgressLog progress;
    TestCamera camera;
    auto* s = new ScriptSequence(16, {{[] { return new ImmediateMessage(30); }}});
    // An interval of 60000 ms and a step of 50 % hold back ordinary reports within a phase, so the
    // final report has to pass both limits.
    s->SetCallback(&progress, 0, 60000, 50, false);
    s->SetPhase(3);
    camera.Run(s);
    ASSERT_TRUE(camera.WaitDone());
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ((std::vector<int32_t>{0, 3, 100}), progress.calls.back());
}

TEST(CameraCommParamsLink, KeysNeverZeroAndOnlyTheHolderReleases) {
    LogCapture log;
    ZRN_CameraCommParams params;
    // The start values 5 and 9 show that a key is written when the link is taken and set to 0 when
    // it is refused.
    uint32_t key = 5;
    ASSERT_TRUE(params.TryAcquireLink(key));
    EXPECT_EQ(1u, key);
    uint32_t second = 9;
    EXPECT_FALSE(params.TryAcquireLink(second));
    EXPECT_EQ(0u, second);
    // The link counts as available to the key that holds it. 0 stands for a caller without a key,
    // who has to wait until the link is free.
    EXPECT_TRUE(params.IsLinkAvailable(1));
    EXPECT_FALSE(params.IsLinkAvailable(0));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, params.ReleaseLink(2));
    EXPECT_EQ(1u, params.GetLinkHolder());
    EXPECT_EQ(ZRN_STATUS_OK, params.ReleaseLink(1));
    EXPECT_TRUE(params.IsLinkAvailable(0));
    // The link is free by now, so even the key that held it can't release it a second time.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, params.ReleaseLink(1));
    // Counting on from 0xFFFFFFFF wraps to 0, which already means that nobody holds the link, so
    // the next key has to be 1.
    params.SetLastLinkKey(0xFFFFFFFFu);
    ASSERT_TRUE(params.TryAcquireLink(key));
    EXPECT_EQ(1u, key);
}

}  // namespace
