// The life of one message without a link: taken from its pool, adopted and started, run on the
// Worker (it answers at once), finished, delivered to its parent by a pooled notify task, and
// released back to its pool.
//   Chained: as the camera's scheduler runs messages: the parent's OnChildDone (on the Worker)
//   starts the next one, so a message's life stays on the Worker.
//   FromAnotherThread: each message is started from the benchmark's thread, which waits for it:
//   the life plus two thread wake-ups.
#include <benchmark/benchmark.h>
#include <atomic>
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/Message.h"
#include "comm/MessageParent.h"
#include "comm/ObjectPool.h"
#include "core/Semaphore.h"

namespace {

class AnswerMessage : public ZRN_Message {
public:
    static ZRN_ObjectPool<AnswerMessage>& Pool() {
        static ZRN_ObjectPool<AnswerMessage> pool(L"MsgBench");
        return pool;
    }
    static AnswerMessage* Get() {
        AnswerMessage* m = Pool().Get();
        return m ? m : new AnswerMessage;
    }
    ZRN_Status Run() override {
        SetResultUint(GetMessageId());
        return Finish();
    }
    ZRN_Status ReturnToPool() override {
        AnswerMessage* self = this;
        return Pool().Return(self);
    }
};

class Owner : public ZRN_MessageParent, public ZRN_CameraContext {
public:
    ZRN_CameraCommParams* GetCommParams() override { return &m_params; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return 7; }
    bool IsFeatureSupported(int32_t) override { return false; }
    int32_t GetModelType() override { return -1; }

    void StartOne() {
        AnswerMessage* m = AnswerMessage::Get();
        m->SetRequest(this, 129, 1, 5);
        AddChild(m);
        m->Start(0);
    }
    // Runs a chain of messages, each started when the one before it came back.
    void StartChain(int32_t count) {
        m_remaining.store(count);
        StartOne();
    }

    ZRN_Status OnChildDone(ZRN_Message* child) override {
        uint32_t value = 0;
        child->GetResultUint(0, value);
        ChildDone(child);
        child->Release();
        if (m_remaining.fetch_sub(1) > 1) {
            StartOne();
            return ZRN_STATUS_OK;
        }
        m_done.Release(1);
        return ZRN_STATUS_OK;
    }
    ZRN_Status Wait() { return m_done.Wait(10000); }

private:
    ZRN_CameraCommParams m_params;
    ZRN_Semaphore m_done{0, 0x7FFFFFFF};
    std::atomic<int32_t> m_remaining{1};
};

void BM_MessageLifeChained(benchmark::State& state) {
    constexpr int32_t kChain = 200;
    Owner owner;
    for (auto _ : state) {
        owner.StartChain(kChain);
        if (owner.Wait() != ZRN_STATUS_OK) {
            state.SkipWithError("the chain did not come back");
            break;
        }
    }
    // One message's life: the chain's time over its length.
    state.counters["per_message"] =
        benchmark::Counter(kChain, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MessageLifeChained)->Repetitions(15)->ReportAggregatesOnly(true)->UseRealTime();

void BM_MessageLifeFromAnotherThread(benchmark::State& state) {
    Owner owner;
    for (auto _ : state) {
        owner.StartChain(1);
        if (owner.Wait() != ZRN_STATUS_OK) {
            state.SkipWithError("the message did not come back");
            break;
        }
    }
}
BENCHMARK(BM_MessageLifeFromAnotherThread)->Repetitions(15)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
