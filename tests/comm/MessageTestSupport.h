#pragma once
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/Message.h"
#include "comm/MessageParent.h"
#include "comm/MessagePhysical.h"
#include "comm/MessageSequence.h"
#include "comm/ObjectPool.h"
#include "core/Condition.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"

namespace commtest {

// Order in which things happened on the Worker, shared by the helpers below.
class Journal {
public:
    static Journal& Get() {
        static Journal journal;
        return journal;
    }
    void Add(const std::string& what) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(what);
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        out.swap(m_entries);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// Runs on the Worker and returns when the test opens the gate: holds the Worker still while
// the test arranges its queue.
class GateTask : public ZRN_Task {
public:
    explicit GateTask(ZRN_Condition& open, ZRN_Condition& entered) : m_open(open), m_entered(entered) {}
    ZRN_Status Run() override {
        m_entered.Set();
        m_open.Wait(30000);
        return ZRN_STATUS_OK;
    }

private:
    ZRN_Condition& m_open;
    ZRN_Condition& m_entered;
};

class RecordTask : public ZRN_Task {
public:
    explicit RecordTask(std::string what) : m_what(std::move(what)) {}
    ZRN_Status Run() override {
        Journal::Get().Add(m_what);
        return ZRN_STATUS_OK;
    }

private:
    std::string m_what;
};

class SignalTask : public ZRN_Task {
public:
    explicit SignalTask(ZRN_Condition& done) : m_done(done) {}
    ZRN_Status Run() override { return m_done.Set(); }

private:
    ZRN_Condition& m_done;
};

// Returns once everything posted to the Worker so far has run. The condition is never destroyed:
// the Worker may still be inside Set when the waiter wakes, even at exit.
inline bool DrainWorker() {
    static std::mutex serial;
    static ZRN_Condition& done = *new ZRN_Condition;
    std::lock_guard<std::mutex> lock(serial);
    done.Reset();
    ZRN_WorkerThread::Post(new SignalTask(done));
    return done.Wait(30000) == ZRN_STATUS_OK;
}

// Returns once the Worker has no more work that the work before it posted (a few hops deep).
inline bool SettleWorker() {
    for (int i = 0; i < 6; ++i) {
        if (!DrainWorker()) return false;
    }
    return true;
}

// A camera as far as messages see one: a root parent that records and releases its finished
// children.
class TestCamera : public ZRN_MessageParent, public ZRN_CameraContext {
public:
    explicit TestCamera(int32_t protocol = 3, bool withParams = true) : m_protocol(protocol), m_withParams(withParams) {}
    // The Worker may still be returning from this camera's OnChildDone.
    ~TestCamera() override {
        DrainWorker();
        ReleaseChildren();
    }

    ZRN_CameraCommParams* GetCommParams() override { return m_withParams ? &m_params : nullptr; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return m_protocol; }
    bool IsFeatureSupported(int32_t feature) override { return m_features.count(feature) != 0; }
    int32_t GetModelType() override { return m_modelType; }

    ZRN_Status OnChildDone(ZRN_Message* child) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done.push_back({child->GetMessageId(), child->GetStatus()});
        }
        Journal::Get().Add("done " + std::to_string(child->GetMessageId()));
        ChildDone(child);
        child->Release();
        m_doneCount.Release(1);
        return ZRN_STATUS_OK;
    }

    // Waits for one more finished child (up to 10 s).
    bool WaitDone() { return m_doneCount.Wait(10000) == ZRN_STATUS_OK; }
    std::vector<std::pair<uint32_t, ZRN_Status>> Done() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }
    // Adopts and starts a message.
    void Run(ZRN_Message* message, uint32_t key = 0) {
        message->SetCamera(this);
        AddChild(message);
        message->Start(key);
    }

    ZRN_CameraCommParams m_params;
    int32_t m_protocol;
    bool m_withParams;
    std::set<int32_t> m_features;
    int32_t m_modelType = -1;

private:
    std::mutex m_mutex;
    std::vector<std::pair<uint32_t, ZRN_Status>> m_done;
    ZRN_Semaphore m_doneCount{0, 0x7FFFFFFF};
};

// A message that finishes in its Run with a result, or (held) waits for the test to finish it.
class ImmediateMessage : public ZRN_Message {
public:
    explicit ImmediateMessage(uint32_t id, ZRN_Status status = ZRN_STATUS_OK, bool hold = false) : m_hold(hold) {
        SetMessageId(id);
        m_finishStatus = status;
    }
    ZRN_Status Run() override {
        Journal::Get().Add("run " + std::to_string(GetMessageId()));
        if (m_hold) return ZRN_STATUS_OK;
        SetStatus(m_finishStatus);
        if (m_finishStatus == ZRN_STATUS_OK) AddResultUint(GetMessageId());
        return Finish();
    }

private:
    bool m_hold;
    ZRN_Status m_finishStatus;
};

// A codec for tests: pooled in "MsgTest", a frame of id byte and the arguments.
class TestCodec : public ZRN_MessagePhysical {
public:
    static ZRN_ObjectPool<TestCodec>& Pool() {
        static ZRN_ObjectPool<TestCodec> pool(L"MsgTest");
        return pool;
    }
    static ZRN_Status Create(ZRN_eMessageId, ZRN_Message*& out) {
        TestCodec* codec = Pool().Get();
        if (!codec) codec = new TestCodec;
        out = codec;
        return ZRN_STATUS_OK;
    }
    ZRN_Status Run() override {
        Journal::Get().Add("run " + std::to_string(GetMessageId()));
        return ZRN_MessagePhysical::Run();
    }
    ZRN_Status ReturnToPool() override {
        TestCodec* self = this;
        return Pool().Return(self);
    }
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t*, uint32_t&, uint32_t& needed, uint32_t& length) override {
        needed = 0;
        length = 0;
        return ZRN_STATUS_NOT_IMPLEMENTED;
    }
};

}  // namespace commtest
