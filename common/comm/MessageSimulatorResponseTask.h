#pragma once
#include <atomic>
#include <cstdint>
#include "core/Status.h"
#include "core/Task.h"

class ZRN_Message;
class ZRN_MessageSimulator;

// Answers one simulator message on the Worker: applies the operation to the simulated device,
// adopts a response message with the results as the simulator message's child and tells the
// simulator message's parent at once.
class ZRN_MessageSimulatorResponseTask : public ZRN_Task {
public:
    explicit ZRN_MessageSimulatorResponseTask(ZRN_MessageSimulator* message) : m_message(message) {}
    ~ZRN_MessageSimulatorResponseTask() override = default;
    ZRN_Status Run() override;

    // The simulated device, shared by every simulated camera and never reset. Only the Worker
    // changes it; the fields are atomic so that anything may look at them.
    struct ZRN_stLens {
        std::atomic<bool> m_autoFocus{false};
        std::atomic<bool> m_autoIris{false};
        std::atomic<uint32_t> m_irType{0};
    };
    struct ZRN_stDevice {
        std::atomic<int32_t> m_pan{0};
        std::atomic<int32_t> m_tilt{0};
        ZRN_stLens m_lens;
        ZRN_stLens m_savedLens;
        std::atomic<int32_t> m_model{0};
    };
    static ZRN_stDevice& GetDevice();

    static constexpr int32_t PAN_MIN = 0;
    static constexpr int32_t PAN_MAX = 35999;
    static constexpr int32_t TILT_MIN = 0;
    static constexpr int32_t TILT_MAX = 35999;

private:
    // Acts on the operation and fills the response; a missing argument 0 gives 200.
    ZRN_Status Answer(ZRN_Message* response, const wchar_t*& logText);
    ZRN_MessageSimulator* m_message;
};
