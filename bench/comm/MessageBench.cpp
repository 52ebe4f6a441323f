// The life of one message without a link: taken from its pool, adopted and started, run on the
// Worker (it answers at once), finished, delivered to its parent by a pooled notify task, and
// released back to its pool.
#include <benchmark/benchmark.h>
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

    ZRN_Status OnChildDone(ZRN_Message* child) override {
        uint32_t value = 0;
        child->GetResultUint(0, value);
        ChildDone(child);
        child->Release();
        m_done.Release(1);
        return ZRN_STATUS_OK;
    }
    ZRN_Status Wait() { return m_done.Wait(10000); }

private:
    ZRN_CameraCommParams m_params;
    ZRN_Semaphore m_done{0, 0x7FFFFFFF};
};

void BM_MessageLifeWithoutLink(benchmark::State& state) {
    Owner owner;
    for (auto _ : state) {
        AnswerMessage* m = AnswerMessage::Get();
        m->SetRequest(&owner, 129, 1, 5);
        owner.AddChild(m);
        m->Start(0);
        if (owner.Wait() != ZRN_STATUS_OK) {
            state.SkipWithError("the message did not come back");
            break;
        }
    }
}
BENCHMARK(BM_MessageLifeWithoutLink)->Repetitions(15)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
