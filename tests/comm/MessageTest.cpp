/*
 * Exercises messages, the parents that adopt them, the pools that recycle them and the tasks that
 * report a finished child. Tests of plain data call a message directly on the test thread. Those
 * that start one through TestCamera::Run get their results from the Worker, so they wait with
 * WaitDone, WaitIdle or DrainWorker before they look. Ownership runs through the whole suite: a
 * heap message left with a TestCamera is released by that camera, while one taken back, or refused
 * by a pool, must be released or deleted by the test. Pools reached through a static accessor
 * outlive a test, so their counters are compared before and after.
 */
#include <gtest/gtest.h>
#include "MessageTestSupport.h"
#include "comm/MessageCallback.h"
#include "comm/TaskMessageNotifyParent.h"
#include "comm/TaskMessageRun.h"
#include "core/LogSite.h"
#include "support/LogCapture.h"

using namespace commtest;

namespace {

// Records the arguments of each OnProgress and adds one to the caller's counter when destroyed,
// which lets a test see whether a message deleted the callback it was given. The counter must
// outlive the callback; a null pointer turns the counting off.
class CountingCallback : public ZRN_MessageCallback {
public:
    explicit CountingCallback(int* deleted = nullptr) : m_deleted(deleted) {}
    ~CountingCallback() override {
        if (m_deleted) ++*m_deleted;
    }
    void OnProgress(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsed, uint32_t percent) override {
        calls.push_back({cookie, status, phase, elapsed, percent});
    }
    struct Call {
        uintptr_t cookie;
        ZRN_Status status;
        int32_t phase;
        uint32_t elapsed, percent;
    };
    std::vector<Call> calls;

private:
    int* m_deleted;
};

// Fills the argument and result lists to their limits and checks what a refused call leaves
// behind, which differs by method: a refused add keeps the list, a refused list setter empties it.
TEST(MessageArguments, LimitsOfArgumentsAndResults) {
    LogCapture log;
    ImmediateMessage m(16);
    // ASSERT ends the test at the first refusal, so the count read below is exactly MAX_ARGS, 191,
    // and the two refused adds have not changed it.
    for (uint32_t i = 0; i < ZRN_Message::MAX_ARGS; ++i) ASSERT_EQ(ZRN_STATUS_OK, m.AddArgUint(i));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.AddArgUint(191));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.AddArgWString(L"x"));
    uint32_t count = 0;
    m.GetArgCount(count);
    EXPECT_EQ(191u, count);

    // The list setter has its own limit: 192 values pass here, although adding one at a time stops
    // at 191. With 193 it fails and the old 192 are gone too.
    std::vector<uint32_t> values(192, 7);
    EXPECT_EQ(ZRN_STATUS_OK, m.SetUintArgList(values));
    m.GetArgCount(count);
    EXPECT_EQ(192u, count);
    values.push_back(8);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.SetUintArgList(values));
    m.GetArgCount(count);
    EXPECT_EQ(0u, count);  // cleared
    // The first parameter is the number of values, not a value itself, so index 2 is the third
    // one, 30.
    EXPECT_EQ(ZRN_STATUS_OK, m.SetUintArgs(3, 10u, 20u, 30u));
    uint32_t v = 0;
    EXPECT_EQ(ZRN_STATUS_OK, m.GetArgUint(2, v));
    EXPECT_EQ(30u, v);
    // No values follow the count, so this relies on 193 being refused before the first of them is
    // read.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.SetUintArgs(193));

    TestCamera camera;
    // A count of 4 is more than the three values passed. The call fails but is not undone: camera
    // and message id are already set, and only the arguments are empty.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.SetRequest(&camera, 129, 4, 1, 2, 3));
    EXPECT_EQ(&camera, m.GetCamera());
    EXPECT_EQ(129u, m.GetMessageId());
    m.GetArgCount(count);
    EXPECT_EQ(0u, count);
    // The count decides, not the number of values passed: 5 and 6 are stored and 7 is ignored.
    EXPECT_EQ(ZRN_STATUS_OK, m.SetRequest(&camera, 130, 2, 5, 6, 7));
    m.GetArgCount(count);
    EXPECT_EQ(2u, count);

    for (uint32_t i = 0; i < ZRN_Message::MAX_RESULTS; ++i) ASSERT_EQ(ZRN_STATUS_OK, m.AddResultUint(i));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.AddResultWString(L"x"));
    m.GetResultCount(count);
    EXPECT_EQ(191u, count);
}

// Reads each slot with matching and mismatched readers. The outputs start with old values, since a
// failed read may either clear its output or leave it alone, and callers see the difference.
TEST(MessageArguments, TypedReadersAnswerTheirTags) {
    LogCapture log;
    ImmediateMessage m(16);
    int object = 0;
    m.AddArgUint(5);
    m.AddArgWString(L"text");
    m.AddArgObject(&object);
    m.AddArgString("bytes");
    // The five arguments are now 0 uint, 1 wide text, 2 object, 3 byte text and 4 a signed -2. The
    // indexes below refer to this order.
    m.AddArg(ZRN_Variant(int32_t(-2)));
    uint32_t u = 99;
    std::wstring w = L"old";
    void* p = &u;
    // A slot of another type clears the output: u goes from 99 to 0, so a caller cannot count on a
    // default it put there.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.GetArgUint(1, u));
    EXPECT_EQ(0u, u);
    // A signed value is accepted by the unsigned reader with its bits unchanged, so -2 arrives as
    // 0xFFFFFFFE.
    EXPECT_EQ(ZRN_STATUS_OK, m.GetArgUint(4, u));
    EXPECT_EQ(0xFFFFFFFEu, u);
    EXPECT_EQ(ZRN_STATUS_OK, m.GetArgWString(1, w));
    EXPECT_EQ(L"text", w);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.GetArgWString(0, w));
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(ZRN_STATUS_OK, m.GetArgObject(2, p));
    EXPECT_EQ(&object, p);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.GetArgObject(0, p));
    EXPECT_EQ(nullptr, p);
    ZRN_Variant any = 3u;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.GetArg(9, any));
    EXPECT_EQ(ZRN_VARIANT_TYPE_UNSET, any.GetType());

    // Results of each kind, and a null result that reads as empty.
    ZRN_Variant null;
    null.SetNull();
    m.AddResult(null);
    m.AddResultString("ab");
    m.AddResultWString(L"cd");
    std::string s = "x";
    EXPECT_EQ(ZRN_STATUS_OK, m.GetResultString(0, s));
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(ZRN_STATUS_OK, m.GetResultString(1, s));
    EXPECT_EQ("ab", s);
    // A result of another type is the far end's answer that cannot be used, not a wrong index.
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE, m.GetResultString(2, s));
    EXPECT_EQ(ZRN_STATUS_OK, m.GetResultWString(0, w));
    EXPECT_TRUE(w.empty());
    w = L"kept";
    // So is an answer with fewer results than the reader asks for.
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE, m.GetResultWString(7, w));
    EXPECT_EQ(L"kept", w);  // out of range leaves the text as given
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE, m.GetResultWString(1, w));
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(ZRN_STATUS_OK, m.GetResultObject(0, p));
    EXPECT_EQ(nullptr, p);
    // Replaces the wide text in slot 2 with a status. It only overwrites existing slots: with
    // three results, index 3 is refused rather than appended.
    EXPECT_EQ(ZRN_STATUS_OK, m.SetResultStatus(2, ZRN_STATUS_TIME_OUT));
    ZRN_Status rs;
    EXPECT_EQ(ZRN_STATUS_OK, m.GetResultStatus(2, rs));
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, rs);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.SetResultStatus(3, ZRN_STATUS_OK));
    // Replaces the whole list instead of adding to it, so the count is 2 and not 5.
    m.SetResultUint2(4, 5);
    uint32_t count;
    m.GetResultCount(count);
    EXPECT_EQ(2u, count);
}

// A request with a child answers result reads from that child, its response. A failed status,
// whether the child's or its own, is returned in place of a result.
TEST(MessageResults, ReadThroughTheFirstChildAndStopAtAFailedStatus) {
    LogCapture log;
    ImmediateMessage request(64);
    auto* response = new ImmediateMessage(64);
    response->SetResultUint(7);
    ASSERT_EQ(ZRN_STATUS_OK, request.AddChild(response));
    uint32_t value = 0;
    EXPECT_EQ(ZRN_STATUS_OK, request.GetResultUint(0, value));
    EXPECT_EQ(7u, value);
    // The result 7 is still stored in the response, but the failed status now hides it, and the
    // request reports that status as its own.
    response->SetStatus(ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM);
    uint32_t count = 42;
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM, request.GetResultCount(count));
    EXPECT_EQ(42u, count);  // untouched
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM, request.GetStatus());
    // Removal hands the response back to the test, which is why it is released at the end. From
    // here on the request reads its own result list.
    EXPECT_EQ(response, request.RemoveChild(response));
    EXPECT_EQ(nullptr, response->GetParent());
    // Its own list, empty: no result to read.
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE, request.GetResultUint(0, value));
    request.SetStatus(ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, request.GetResultUint(0, value));
    response->Release();
}

// Reset must refuse while a parent holds the message, and do so before touching anything: id,
// argument and callback are all checked to be intact after the failure.
TEST(MessageState, ResetOfAnAdoptedMessageChangesNothing) {
    LogCapture log;
    TestCamera camera;
    int deleted = 0;
    auto* m = new ImmediateMessage(33);
    m->SetArgs1(9);
    // The last argument hands the callback over to the message, so the successful Reset further
    // down deletes it and the counter becomes 1.
    m->SetCallback(new CountingCallback(&deleted), 1, 0, 0, true);
    camera.AddChild(m);
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, m->Reset());
    EXPECT_EQ(1u, log.Count(L"still owned by parent"));
    EXPECT_EQ(33u, m->GetMessageId());
    uint32_t count;
    m->GetArgCount(count);
    EXPECT_EQ(1u, count);
    EXPECT_NE(nullptr, m->GetCallback());
    // Reset succeeds only after the message has left its parent. The address and the counted try
    // give it more state to clear.
    camera.RemoveChild(m);
    m->SetAddress(ZRN_Address());
    m->CountTry();
    EXPECT_EQ(ZRN_STATUS_OK, m->Reset());
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(0u, m->GetMessageId());
    EXPECT_EQ(0, m->GetTries());
    EXPECT_EQ(3, m->GetMaxTries());
    EXPECT_EQ(1, m->GetResponseCount());
    EXPECT_EQ(nullptr, m->GetCallback());
    m->Release();
}

TEST(MessageState, TriesCallbacksAndTrace) {
    LogCapture log;
    ImmediateMessage m(1);
    // With a limit of 2 the third CountTry is refused, so a caller may check either HasTriesLeft
    // beforehand or the returned status.
    m.SetMaxTries(2);
    EXPECT_TRUE(m.HasTriesLeft());
    EXPECT_EQ(ZRN_STATUS_OK, m.CountTry());
    EXPECT_EQ(ZRN_STATUS_OK, m.CountTry());
    EXPECT_FALSE(m.HasTriesLeft());
    EXPECT_EQ(ZRN_STATUS_NO_MORE_ITEMS, m.CountTry());

    int deleted = 0;
    auto* callback = new CountingCallback(&deleted);
    ImmediateMessage source(2), target(3);
    source.SetCallback(callback, 77, 10, 5, true);
    // Moves the callback together with its cookie 77 and the duty to delete it. If the source kept
    // that duty, the two Resets below would delete the callback twice.
    target.TakeCallback(source);
    EXPECT_EQ(nullptr, source.GetCallback());
    target.NotifyCallback(0, 100, ZRN_STATUS_OK);
    ASSERT_EQ(1u, callback->calls.size());
    EXPECT_EQ(77u, callback->calls[0].cookie);
    EXPECT_EQ(100u, callback->calls[0].percent);
    source.Reset();
    EXPECT_EQ(0, deleted);  // the source had nothing left to delete
    target.Reset();
    EXPECT_EQ(1, deleted);

    // The trace line of a message to a child, with the link address.
    TestCamera camera;
    ZRN_Address address;
    address.Parse(L"10.0.0.5:55000");
    camera.m_params.SetAddress(address);
    m.SetCamera(&camera);
    // Empties the capture so that the flush below must account for exactly one line. With no text
    // gathered, the flush writes just the header line.
    log.Clear();
    m.FlushLogText(ZRN_LOG_MSGPARSED2);
    ASSERT_EQ(1u, log.Texts(ZRN_LOG_MSGPARSED2).size());
    EXPECT_EQ(L" ---> 10.0.0.5:55000  ----------------------------------------  Message to Child",
              log.Texts(ZRN_LOG_MSGPARSED2)[0]);
    // LogText only gathers; the line reaches the log at the flush, under the level given there.
    m.LogText() << L"Pan " << 12;
    m.FlushLogText(ZRN_LOG_CMD);
    EXPECT_EQ(1u, log.Count(L" ???  Pan 12"));
    m.SetResponseAddress(address);
    m.FlushLogText(ZRN_LOG_RSPPARSED);
    EXPECT_EQ(1u, log.Count(L" <= 10.0.0.5:55000  ------"));
}

// Two messages share one generator. Each takes the counter's present value and moves it on by one:
// a gets 5, b gets 6 and 7 remains for the next. Without a generator the number stays 0 and a line
// is logged.
TEST(MessageState, SequenceNumbersFromAGenerator) {
    LogCapture log;
    ZRN_MessageSequenceGenerator generator;
    generator.m_word1 = 11;
    generator.m_word2 = 22;
    generator.m_counter = 5;
    ImmediateMessage a(1), b(2), none(3);
    a.SetSequenceGenerator(&generator);
    b.SetSequenceGenerator(&generator);
    a.AssignSequenceFromGenerator();
    b.AssignSequenceFromGenerator();
    EXPECT_EQ(5u, a.GetSequenceNumber());
    EXPECT_EQ(6u, b.GetSequenceNumber());
    EXPECT_EQ(11u, b.GetSequenceWord1());
    EXPECT_EQ(22u, b.GetSequenceWord2());
    EXPECT_EQ(7u, generator.m_counter.load());
    none.AssignSequenceFromGenerator();
    EXPECT_EQ(1u, log.Count(L"Message - No sequence number generator"));
    EXPECT_EQ(0u, none.GetSequenceNumber());
}

// A message has at most one parent. A second AddChild is refused, and RemoveChild on a parent that
// does not hold the message returns null and leaves the real link alone. The message stays with
// the camera, whose destructor releases it.
TEST(MessageParentTree, AdoptionRules) {
    LogCapture log;
    TestCamera camera;
    ImmediateMessage other(1);
    auto* m = new ImmediateMessage(2);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.AddChild(nullptr));
    EXPECT_EQ(ZRN_STATUS_OK, camera.AddChild(m));
    EXPECT_EQ(ZRN_STATUS_INVALID_CALL, other.AddChild(m));
    EXPECT_EQ(&camera, m->GetParent());
    EXPECT_EQ(nullptr, other.RemoveChild(m));
    EXPECT_EQ(&camera, m->GetParent());
    EXPECT_EQ(m, camera.GetFirstChild());
    EXPECT_EQ(1u, camera.GetChildCount());
}

TEST(MessageParentTree, DestroyedParentOrphansItsChildren) {
    LogCapture log;
    ImmediateMessage a(1), b(2);
    {
        TestCamera parent;
        parent.AddChild(&a);
        parent.AddChild(&b);
        // The camera of the tests releases its children; take them back first.
        ZRN_MessageParent& base = parent;
        // Adds no cleanup of its own, so deleting it shows what the base destructor does with
        // remaining children: it cancels them, logs two lines for each and clears their parent
        // pointer. The messages are on the stack and must survive this.
        struct Plain : ZRN_MessageParent {
            ZRN_Status OnChildDone(ZRN_Message*) override { return ZRN_STATUS_OK; }
        };
        base.RemoveChild(&a);
        base.RemoveChild(&b);
        auto* plain = new Plain;
        plain->AddChild(&a);
        plain->AddChild(&b);
        delete plain;
    }
    EXPECT_EQ(2u, log.Count(L"being cancelled by parent"));
    EXPECT_EQ(2u, log.Count(L"                The message may be orphaned!"));
    EXPECT_EQ(nullptr, a.GetParent());
    EXPECT_EQ(nullptr, b.GetParent());
    EXPECT_TRUE(a.IsAborted());  // the parent cancelled them on its way out
}

// WaitIdle reports drained only when the tree has been cancelled and its last child has left. A
// timeout of 0 makes it a plain check of the present state.
TEST(MessageParentTree, CancelledTreeDrains) {
    TestCamera camera;
    // Not cancelled: the last child leaving does not signal drained.
    camera.Run(new ImmediateMessage(20));
    ASSERT_TRUE(camera.WaitDone());
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, camera.WaitIdle(0));

    // Two children that run until the tree is cancelled; then, as a transport does, they end
    // with 107.
    auto* first = new ImmediateMessage(21, ZRN_STATUS_OK, true);
    auto* second = new ImmediateMessage(22, ZRN_STATUS_OK, true);
    camera.Run(first);
    camera.Run(second);
    // Both held messages have been through Run once this returns, so the cancel below meets
    // started children and not queued ones.
    ASSERT_TRUE(DrainWorker());
    EXPECT_FALSE(first->IsAborted());
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, camera.WaitIdle(0));
    camera.CancelChildren();
    for (ZRN_Message* m : {static_cast<ZRN_Message*>(first), static_cast<ZRN_Message*>(second)}) {
        EXPECT_TRUE(m->IsAborted());
        EXPECT_EQ(ZRN_STATUS_OK, m->Delay(60000));  // a pending wait ends at once
        m->SetStatus(ZRN_STATUS_ABORT);
        m->Finish();
    }
    // Finish reports to the camera by way of the Worker, so the children leave some time after the
    // loop. This wait needs a real timeout, unlike the checks above.
    ASSERT_EQ(ZRN_STATUS_OK, camera.WaitIdle(30000));
    EXPECT_EQ(0u, camera.GetChildCount());
    auto done = camera.Done();
    // Entry 0 is message 20 from the uncancelled part; the two aborted children follow it.
    ASSERT_EQ(3u, done.size());
    EXPECT_EQ(ZRN_STATUS_ABORT, done[1].second);
    EXPECT_EQ(ZRN_STATUS_ABORT, done[2].second);
    EXPECT_TRUE(camera.IsAborted());
    EXPECT_EQ(ZRN_STATUS_OK, camera.Delay(60000));  // returns at once
}

TEST(MessageParentTree, CancelWithoutChildrenDrainsAtOnceAndReuseResets) {
    ImmediateMessage node(1);
    node.CancelChildren();
    EXPECT_EQ(ZRN_STATUS_OK, node.WaitIdle(0));
    EXPECT_TRUE(node.IsAborted());
    // Clears both the cancel and the drained signal. Were the signal kept, the next WaitIdle would
    // succeed at once for a node that is in use again.
    EXPECT_EQ(ZRN_STATUS_OK, node.PrepareReuse());
    EXPECT_FALSE(node.IsAborted());
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, node.WaitIdle(0));
    // A cancel reaches every level below.
    ImmediateMessage root(2);
    auto* mid = new ImmediateMessage(3);
    auto* leaf = new ImmediateMessage(4);
    root.AddChild(mid);
    mid->AddChild(leaf);
    root.CancelChildren();
    EXPECT_TRUE(leaf->IsAborted());
    EXPECT_EQ(ZRN_STATUS_OK, leaf->Delay(60000));
    // The root is on the stack and its class does not release children by itself, so the heap
    // messages below it are given up here.
    root.ReleaseChildren();
}

// Uses a pool of its own, so the counters can be checked as absolute values. Eleven objects come
// back: ten are kept and one is refused.
TEST(MessagePools, EleventhObjectIsRefused) {
    ZRN_ObjectPool<ZRN_TaskMessageNotifyParent> pool(L"TaskMsgNotify");
    std::vector<ZRN_TaskMessageNotifyParent*> tasks;
    for (int i = 0; i < 11; ++i) {
        // An empty pool returns null and leaves the creating to the caller, yet counts the request
        // as created, hence 11 below.
        ZRN_TaskMessageNotifyParent* t = pool.Get();
        EXPECT_EQ(nullptr, t);
        tasks.push_back(new ZRN_TaskMessageNotifyParent);
    }
    int refused = 0;
    for (auto* t : tasks) {
        // Return clears the pointer it is given even when it refuses, so a copy is passed and t
        // stays valid for the delete.
        ZRN_TaskMessageNotifyParent* p = t;
        if (pool.Return(p) != ZRN_STATUS_OK) {
            ++refused;
            delete t;
        }
        EXPECT_EQ(nullptr, p);  // the caller's pointer is cleared
    }
    auto c = pool.GetCounters();
    EXPECT_EQ(1, refused);
    EXPECT_EQ(10u, c.idle);
    EXPECT_EQ(10u, c.highWater);
    EXPECT_EQ(1u, c.refused);
    EXPECT_EQ(10u, c.returned);
    EXPECT_EQ(11u, c.created);
    // Three objects leave the pool: idle falls from 10 to 7, reused rises to 3 and the high-water
    // mark stays at 10. The caller owns what it got and may delete it.
    for (int i = 0; i < 3; ++i) {
        ZRN_TaskMessageNotifyParent* t = pool.Get();
        EXPECT_NE(nullptr, t);
        delete t;
    }
    c = pool.GetCounters();
    EXPECT_EQ(3u, c.reused);
    EXPECT_EQ(7u, c.idle);
    EXPECT_EQ(10u, c.highWater);
}

TEST(MessagePools, MessageStillAdoptedIsRefused) {
    LogCapture log;
    TestCamera camera;
    ZRN_Message* created = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, TestCodec::Create(0x4001, created));
    auto* codec = static_cast<TestCodec*>(created);
    camera.AddChild(codec);
    const uint32_t refusedBefore = TestCodec::Pool().GetCounters().refused;
    TestCodec* p = codec;
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, TestCodec::Pool().Return(p));
    EXPECT_EQ(refusedBefore + 1, TestCodec::Pool().GetCounters().refused);
    // The camera must let go first; otherwise it would still hold a pointer to the deleted
    // message.
    camera.RemoveChild(codec);
    delete codec;  // the owner deletes what the pool refused
}

TEST(MessagePools, ReleaseReturnsAPooledMessageWithoutItsResponses) {
    ZRN_Message* created = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, TestCodec::Create(0x4001, created));
    auto* response = new ImmediateMessage(0x4001);
    response->SetResultUint(5);
    created->AddChild(response);
    const auto before = TestCodec::Pool().GetCounters();
    // Release leads to ReturnToPool, which clears the message on its way in. The child and its
    // result 5 must not show up when the object is handed out again.
    created->Release();
    const auto after = TestCodec::Pool().GetCounters();
    EXPECT_EQ(before.returned + 1, after.returned);
    ZRN_Message* again = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, TestCodec::Create(0x4001, again));
    EXPECT_EQ(created, again);  // the same object, reset
    EXPECT_EQ(0u, again->GetChildCount());
    uint32_t count = 9;
    EXPECT_EQ(ZRN_STATUS_OK, again->GetResultCount(count));
    EXPECT_EQ(0u, count);
    again->Release();
}

TEST(MessageTasks, NotifyTasksComeBackToTheirPool) {
    TestCamera camera;
    const auto before = ZRN_TaskMessageNotifyParent::GetPool().GetCounters();
    for (int i = 0; i < 5; ++i) {
        camera.Run(new ImmediateMessage(100 + i));
        ASSERT_TRUE(camera.WaitDone());
    }
    // WaitDone wakes from inside OnChildDone, while the notifying task is still at work. Draining
    // the Worker lets the last task reach its pool before the counters are read.
    ASSERT_TRUE(DrainWorker());
    const auto after = ZRN_TaskMessageNotifyParent::GetPool().GetCounters();
    EXPECT_EQ(before.returned + 5, after.returned);
    EXPECT_GE(after.idle, 1u);

    LogCapture log;
    ZRN_TaskMessageRun noMessage(nullptr);
    EXPECT_EQ(ZRN_STATUS_INVALID_CALL, noMessage.Run());
    ZRN_TaskMessageNotifyParent empty;
    EXPECT_EQ(ZRN_STATUS_INVALID_CALL, empty.Run());
}

// Without a parent NotifyParent still succeeds. PrepareReuse has undone the cancel by then, so the
// call must not signal the node as drained.
TEST(MessageTasks, MessageWithoutParentSignalsItsOwnDrain) {
    ImmediateMessage m(1);
    m.CancelChildren();
    m.PrepareReuse();
    EXPECT_EQ(ZRN_STATUS_OK, m.NotifyParent());
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m.WaitIdle(0));  // not cancelled
}

}  // namespace
