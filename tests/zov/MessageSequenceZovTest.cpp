#include <gtest/gtest.h>
#include "ZovTestSupport.h"
#include "comm/MessageParent.h"
#include "core/LogSite.h"
#include "support/LogCapture.h"
#include "zov/MessageCallbackPfn.h"
#include "zov/MessageSequenceZov.h"

using namespace zovtest;

namespace {

// A child that completes at once with a status.
class DoneMessage : public ZRN_Message {
public:
    explicit DoneMessage(ZRN_Status status) : m_result(status) {}
    ZRN_Status Run() override {
        SetStatus(m_result);
        return Finish();
    }

private:
    ZRN_Status m_result;
};

// The steps of a maker-protocol sequence: a child, its check, a skipped step, a wait.
class StepSequence : public ZRN_MessageSequenceZov {
public:
    StepSequence(ZRN_Status childStatus, uint32_t waitMs, int32_t jump) : m_childStatus(childStatus), m_waitMs(waitMs), m_jump(jump) {}

    ZRN_Status RunStep() override {
        for (;;) {
            BeginStep(L"Test sequence");
            switch (m_step) {
                case 1:
                    return StartChild(new DoneMessage(m_childStatus));
                case 2: {
                    const ZRN_Status st = GetStatus();
                    if (st != ZRN_STATUS_OK) return Fail(st);
                    GoToStep(m_jump);
                    continue;
                }
                case 3:
                    ADD_FAILURE() << "step 3 is skipped";
                    continue;
                case 4: {
                    const ZRN_Status st = Wait(m_waitMs);
                    if (st != ZRN_STATUS_OK) return Fail(st);
                    return Succeed(L"Test sequence");
                }
                default:
                    return UnknownStep();
            }
        }
    }

private:
    ZRN_Status m_childStatus;
    uint32_t m_waitMs;
    int32_t m_jump;
};

// The root of a sequence: keeps its end status and lets it go.
class Root : public ZRN_MessageParent {
public:
    ZRN_Status OnChildDone(ZRN_Message* child) override {
        m_status = child->GetStatus();
        RemoveChild(child);
        child->Release();
        m_done.Set();
        return ZRN_STATUS_OK;
    }
    ZRN_Status Run(ZRN_MessageSequence* sequence, CodecContext& context) {
        sequence->SetCamera(&context);
        AddChild(sequence);
        sequence->Start(0);
        return m_done.Wait(30000) == ZRN_STATUS_OK ? m_status.load() : ZRN_STATUS_INTERNAL_ERROR;
    }
    std::atomic<ZRN_Status> m_status{ZRN_STATUS_INTERNAL_ERROR};
    ZRN_Condition m_done;
};

TEST(ZovSequenceBase, StepsLogChildStatusSkipsAndEndings) {
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    const struct {
        ZRN_Status child;
        int32_t jump;
        ZRN_Status end;
        const wchar_t* lastLine;
    } cases[] = {
        {ZRN_STATUS_OK, 4, ZRN_STATUS_OK, L"Test sequence step 4. --- Success"},
        {ZRN_STATUS_TIME_OUT, 4, ZRN_STATUS_TIME_OUT, L"Test sequence step 2"},
        {ZRN_STATUS_OK, 9, ZRN_STATUS_NOT_IMPLEMENTED, L"Test sequence step 9"},
    };
    for (const auto& c : cases) {
        log.Clear();
        CodecContext context;
        Root root;
        EXPECT_EQ(c.end, root.Run(new StepSequence(c.child, 1, c.jump), context));
        const auto lines = log.Texts(ZRN_LOG_MSGSEQ);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(c.lastLine, lines.back());
        EXPECT_EQ(L"Test sequence step 1", lines.front());
        EXPECT_EQ(0u, log.Count(L"Test sequence step 3"));
        EXPECT_EQ(0u, context.m_comm.GetLinkHolder());  // the link is free again
    }
}

TEST(ZovSequenceBase, AbortEndsAWaitAtOnce) {
    LogCapture log;
    CodecContext context;
    Root root;
    std::thread aborter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        root.CancelChildren();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ZRN_STATUS_ABORT, root.Run(new StepSequence(ZRN_STATUS_OK, 60000, 4), context));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    aborter.join();
}

TEST(ZovSequenceBase, CallbackHandsTheReportToItsFunction) {
    static uintptr_t s_cookie;
    static uint32_t s_percent;
    ZRN_MessageCallbackPfn callback([](uintptr_t cookie, ZRN_Status, int32_t, uint32_t, uint32_t percent) {
        s_cookie = cookie;
        s_percent = percent;
    });
    callback.OnProgress(42, ZRN_STATUS_OK, 3, 10, 55);
    EXPECT_EQ(42u, s_cookie);
    EXPECT_EQ(55u, s_percent);
    ZRN_MessageCallbackPfn empty;
    empty.OnProgress(1, ZRN_STATUS_OK, 0, 0, 0);  // nothing to call
}

}  // namespace
