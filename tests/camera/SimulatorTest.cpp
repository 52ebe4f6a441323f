/*
 * Runs simulator messages one at a time against a simulated device that they share, and checks the
 * status, results and log line of each. CreateMessage builds a message for the camera, the probe
 * adopts it as its parent, and Start sets it going. When it finishes, the probe copies the outcome
 * under a lock and lets the message go, while the test polls the number of outcomes and then reads
 * the last one. The order of the rows matters, because pan, tilt and lens values stay in the
 * device from one message to the next.
 */
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "CameraTestSupport.h"
#include "comm/MessageSimulatorResponseTask.h"
#include "support/LogCapture.h"

using namespace cameratest;

namespace {

// Adopts simulator messages in place of the camera and keeps what each finished with.
class Probe : public ZRN_MessageParent {
public:
    // Copies status and results out before Release, because the message may be gone once the
    // reference is given up. A message that gives no result count is kept with an empty list.
    ZRN_Status OnChildDone(ZRN_Message* child) override {
        Finished f;
        f.status = child->GetStatus();
        uint32_t count = 0;
        if (child->GetResultCount(count) == ZRN_STATUS_OK) {
            for (uint32_t i = 0; i < count; ++i) {
                ZRN_Variant v;
                child->GetResult(i, v);
                std::wostringstream text;
                text << v;
                f.results.push_back(text.str());
            }
        }
        {
            // Held just for the append, since the test polls Count while messages finish; f is
            // local and needs no lock.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished.push_back(f);
        }
        RemoveChild(child);
        child->Release();
        return ZRN_STATUS_OK;
    }
    struct Finished {
        ZRN_Status status = ZRN_STATUS_OK;
        std::vector<std::wstring> results;
    };
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_finished.size();
    }
    // Returns a copy, so the caller can compare it after the lock is gone. Call it once Count is
    // above zero, as back() on an empty vector is undefined.
    Finished Last() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_finished.back();
    }

private:
    std::mutex m_mutex;
    std::vector<Finished> m_finished;
};

struct Row {
    uint32_t id;
    std::vector<uint32_t> args;
    ZRN_Status status;
    std::vector<std::wstring> results;
    const wchar_t* line;  // the line logged, or null for none
};

}  // namespace

TEST(Simulator, AnswersEachOperationFromTheSharedDevice) {
    RegisterProtocols();
    LogCapture log;
    TestCamera camera(7, 0);
    Probe probe;
    // Arguments are unsigned, so -3 travels as 4294967293 and the device has to read the sign
    // back. The speed gives a direction and not a distance: it takes tilt from 101 to 100, not to
    // 98.
    const uint32_t minusThree = static_cast<uint32_t>(-3);
    // A script over the one simulated device: each row sees what the rows before it left.
    const Row rows[] = {
        {16, {}, ZRN_STATUS_OK, {L"0", L"0"}, L"Simulator <-- ModelGet"},
        {32, {40000}, ZRN_STATUS_OK, {L"40000"}, L"Simulator <-- PanSet"},  // no clamping on a set
        {33, {}, ZRN_STATUS_OK, {L"40000"}, L"Simulator <-- PanGet"},
        {34, {5}, ZRN_STATUS_OK, {}, L"Simulator <-- PanSpeedSet"},  // one step, then the limits
        {33, {}, ZRN_STATUS_OK, {L"35999"}, L"Simulator <-- PanGet"},
        {34, {0}, ZRN_STATUS_OK, {}, L"Simulator <-- PanSpeedSet"},  // speed 0 moves down
        {33, {}, ZRN_STATUS_OK, {L"35998"}, L"Simulator <-- PanGet"},
        {32, {0}, ZRN_STATUS_OK, {L"0"}, L"Simulator <-- PanSet"},
        {34, {minusThree}, ZRN_STATUS_OK, {}, L"Simulator <-- PanSpeedSet"},
        {33, {}, ZRN_STATUS_OK, {L"0"}, L"Simulator <-- PanGet"},  // at 0 it stays at 0
        {48, {100}, ZRN_STATUS_OK, {L"100"}, L"Simulator <-- TiltSet"},
        {50, {1}, ZRN_STATUS_OK, {}, L"Simulator <-- TiltSpeedSet"},
        {49, {}, ZRN_STATUS_OK, {L"101"}, L"Simulator <-- TiltGet"},
        {50, {minusThree}, ZRN_STATUS_OK, {}, L"Simulator <-- TiltSpeedSet"},
        {49, {}, ZRN_STATUS_OK, {L"100"}, L"Simulator <-- TiltGet"},
        {64, {}, ZRN_STATUS_OK, {}, L"Simulator <-- ZoomRangeGet"},
        {80, {}, ZRN_STATUS_OK, {}, L"Simulator <-- IrisMoveOpen"},
        {81, {}, ZRN_STATUS_OK, {}, L"Simulator <-- IrisMoveClose"},
        {82, {}, ZRN_STATUS_OK, {}, L"Simulator <-- IrisStop"},
        {83, {1}, ZRN_STATUS_OK, {}, L"Simulator <-- IrisEnabledSet"},
        {84, {}, ZRN_STATUS_OK, {L"8"}, L"Simulator <-- IrisEnabledGet"},
        {83, {0}, ZRN_STATUS_OK, {}, L"Simulator <-- IrisEnabledSet"},
        {84, {}, ZRN_STATUS_OK, {L"0"}, L"Simulator <-- IrisEnabledGet"},
        {99, {1}, ZRN_STATUS_OK, {}, L"Simulator <-- AutoFocusEnabledSet"},
        {100, {}, ZRN_STATUS_OK, {L"8"}, L"Simulator <-- AutoFocusEnabledGet"},
        {99, {0}, ZRN_STATUS_OK, {}, L"Simulator <-- AutoFocusEnabledSet"},
        {100, {}, ZRN_STATUS_OK, {L"0"}, L"Simulator <-- AutoFocusEnabledGet"},
        // A preset saves the lens record (auto focus off) and the go-to brings it back.
        {128, {7}, ZRN_STATUS_OK, {}, L"Simulator <-- PresetSave"},
        {99, {1}, ZRN_STATUS_OK, {}, L"Simulator <-- AutoFocusEnabledSet"},
        {129, {3}, ZRN_STATUS_OK, {}, L"Simulator <-- PresetGoto"},
        {100, {}, ZRN_STATUS_OK, {L"0"}, L"Simulator <-- AutoFocusEnabledGet"},
        {166, {2}, ZRN_STATUS_OK, {}, L"Simulator <-- IRTypeSet"},
        {167, {}, ZRN_STATUS_OK, {L"2"}, nullptr},
        {170, {5}, ZRN_STATUS_OK, {}, L"Simulator <-- BrightnessSet (Not Implemented)"},
        {171, {}, ZRN_STATUS_OK, {L"0"}, L"Simulator <-- BrightnessGet (Not Implemented)"},
        {130, {1}, ZRN_STATUS_OK, {}, nullptr},  // not simulated: no results, no line
        {32, {}, ZRN_STATUS_INVALID_PARAMETER, {}, nullptr},  // argument 0 missing
        {166, {}, ZRN_STATUS_INVALID_PARAMETER, {}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // The log grows over the whole script, so each row is measured against counts taken before
        // its message starts.
        const size_t before = log.Count(L"Simulator <--");
        const size_t lineBefore = row.line ? log.Count(row.line) : 0;
        ZRN_Message* message = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(&camera, row.id, message));
        ASSERT_NE(nullptr, dynamic_cast<ZRN_MessageSimulator*>(message));
        // An empty list is accepted here even where an argument is needed; the lack shows later,
        // as ZRN_STATUS_INVALID_PARAMETER in the finished status.
        ASSERT_EQ(ZRN_STATUS_OK, message->SetUintArgList(row.args));
        // Read before the message is adopted and started; otherwise a quick finish could already
        // be counted, and the wait would never see done + 1.
        const size_t done = probe.Count();
        ASSERT_EQ(ZRN_STATUS_OK, probe.AddChild(message));
        message->Start(0);
        ASSERT_TRUE(WaitUntil([&] { return probe.Count() == done + 1; }));
        const Probe::Finished f = probe.Last();
        EXPECT_EQ(row.status, f.status);
        if (row.status == ZRN_STATUS_OK) {
            EXPECT_EQ(row.results, f.results);
        }
        if (row.line) {
            EXPECT_EQ(lineBefore + 1, log.Count(row.line));
            // With the check above, this proves that the message logged a single simulator line
            // and that it was the expected one.
            EXPECT_EQ(before + 1, log.Count(L"Simulator <--"));
        } else {
            EXPECT_EQ(before, log.Count(L"Simulator <--"));
        }
    }
    const auto& device = ZRN_MessageSimulatorResponseTask::GetDevice();
    // The last two rows lack their argument and must leave the device alone, so pan is still 0 and
    // the IR type still 2. Tilt went from 100 to 101 and back.
    EXPECT_EQ(0, device.m_pan.load());
    EXPECT_EQ(100, device.m_tilt.load());
    EXPECT_EQ(2u, device.m_lens.m_irType.load());
}

TEST(Simulator, EveryOperationOfASimulatedCameraIsASimulatorMessage) {
    RegisterProtocols();
    TestCamera camera(7, 0);
    for (uint32_t id : {16u, 33u, 112u, 181u, 253u, 0x2003u}) {
        ZRN_Message* message = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(&camera, id, message));
        EXPECT_NE(nullptr, dynamic_cast<ZRN_MessageSimulator*>(message)) << id;
        EXPECT_EQ(&camera, message->GetCamera());
        // This message was neither adopted nor started, so no parent releases it and the test
        // gives up the reference itself.
        message->Release();
    }
}
