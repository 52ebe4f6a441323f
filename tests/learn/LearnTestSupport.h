#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include "cameras/LearnDevice.h"
#include "comm/Message.h"
#include "comm/MessageParent.h"
#include "core/Condition.h"
#include "support/WorkerDrain.h"

namespace learntest {

// A reply with the given unsigned results, as a model-get sequence leaves it.
class Reply : public ZRN_Message {
public:
    Reply(std::initializer_list<uint32_t> results) {
        for (uint32_t r : results) AddResultUint(r);
    }
    ZRN_Status Run() override { return ZRN_STATUS_OK; }
};

// The owner of one root sequence: starts it, waits for its end, keeps its status.
class Root : public ZRN_MessageParent {
public:
    ~Root() override { Release(); }
    ZRN_Status OnChildDone(ZRN_Message* child) override {
        m_status = child->GetStatus();
        m_done.Set();
        return ZRN_STATUS_OK;
    }
    void Start(ZRN_Message* sequence) {
        m_sequence = sequence;
        AddChild(sequence);
        m_done.Reset();
        PrepareReuse();
        sequence->Start(0);
    }
    // Waits up to the real time (whatever the clock's scale) for the end: the status, or -1
    // when it did not end.
    int32_t Wait(std::chrono::milliseconds limit = std::chrono::milliseconds(60000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_done.Wait(5) != ZRN_STATUS_OK) {
            if (std::chrono::steady_clock::now() > end) return -1;
        }
        zrntest::DrainWorker();
        return m_status;
    }
    // A sequence still running is cancelled and awaited first.
    void Release() {
        if (!m_sequence) return;
        if (!m_done.IsSet()) {
            CancelChildren();
            Wait(std::chrono::milliseconds(30000));
        }
        zrntest::DrainWorker();
        RemoveChild(m_sequence);
        m_sequence->Release();
        m_sequence = nullptr;
        zrntest::DrainWorker();
    }

private:
    ZRN_Message* m_sequence = nullptr;
    ZRN_Condition m_done;
    int32_t m_status = -1;
};

// A link record; an address text that does not parse leaves the record empty.
inline ZRN_LearnDevice Record(const std::wstring& address, int32_t protocol, int32_t transportType,
                              uint8_t connect = 0, uint8_t probeLess = 0, int32_t extraTime = 0) {
    ZRN_Address a;
    ZRN_LearnDevice d;
    if (a.Parse(address) != ZRN_STATUS_OK) return d;
    if (a.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL) a.SetDeviceId(1);  // the first unit on the line
    d.Set(a, protocol, transportType, transportType == 2 ? address : L"Ethernet", 0, connect, probeLess);
    d.SetTimeout(extraTime);
    return d;
}

}  // namespace learntest
