// A press the user makes while the controller waits for the answer to a read, through the
// program's own start-up with a Pelco-D camera on UDP (the far camera of tests/pelcod on
// loopback) that works long on its position queries: the test holds their answers and lets them
// go. The press and its release both wait behind the read in flight; once its answer came, the
// move reaches the camera, and then its stop, before the reads still to come.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include "QuorrelE2eSupport.h"
#include "camera/Camera.h"
#include "core/Clock.h"
#include "pelcod/PelcoDFarCamera.h"

namespace {

using PelcoDRequest = pelcodtest::FarCamera::Request;

// Keeps the camera's time standing still while it lives: a held answer is then never late.
class StillCameraClock {
public:
    StillCameraClock() { ZRN_Clock::Freeze(); }
    ~StillCameraClock() { ZRN_Clock::Reset(); }
    StillCameraClock(const StillCameraClock&) = delete;
    StillCameraClock& operator=(const StillCameraClock&) = delete;
};

class PressDuringReadE2e : public QuorrelE2eFixture {
protected:
    // A move or a stop (an even second command byte, the extended ones aside).
    static bool Motion(const PelcoDRequest& r) { return r.command1 == 0 && r.command2 % 2 == 0 && r.command2 < 0x40; }
    static std::string Text(const std::vector<PelcoDRequest>& requests) {
        std::string text;
        char word[32];
        for (const PelcoDRequest& r : requests) {
            std::snprintf(word, sizeof(word), " %04X:%04X", r.Command(), r.Data());
            text += word;
        }
        return text;
    }

    pelcodtest::FarCamera m_far;
};

}  // namespace

// The Lens panel's zoom in pressed for a moment, and the pad pressed right of its centre, each
// while the camera owes the answer to a position read after a recall from the Tour/Preset bar.
TEST_F(PressDuringReadE2e, APressWhileAPelcoDReadIsOwedReachesTheCameraAsTheMoveAndThenItsStop) {
    ASSERT_TRUE(m_far.StartUdp());
    StartProgram();
    ConnectOnLoopback(3, m_far.Port(), L"Pelco D/UDP");
    ASSERT_FALSE(HasFailure());
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    ASSERT_NE(nullptr, camera);
    const auto idle = [&] { return !camera->IsBusy() && camera->GetChildCount() == 0; };
    ASSERT_TRUE(Until([&] { return idle() && camera->CountPendingStates() == 0; }, 30000));
    m_boxes->Clear();

    const struct {
        const char* what;
        std::function<void()> press;  // the press and, a moment later, its release
        uint16_t move;                // the move's command (0x20 zoom in, 0x02 right)
    } cases[] = {
        {"the Lens panel's zoom in", [&] { HoldLensButton(1028, 100); }, 0x0020},
        {"the pad right of its centre", [&] { PressPadRight(100); }, 0x0002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Until(idle, 30000));
        m_far.ClearReadings();
        m_far.HoldQueryAnswers();
        // A recall, whose positions are read back a moment later: the first query's answer is owed.
        PresetCommand(1, 33127);
        ASSERT_TRUE(Until([&] { return m_far.HeldQueryAnswers() == 1; }, 30000)) << Text(m_far.Requests());
        size_t owed = 0;
        {
            StillCameraClock still;
            owed = m_far.Requests().size();
            c.press();
            EXPECT_EQ(owed, m_far.Requests().size()) << "a request went out while an answer was owed";
            m_far.ReleaseQueryAnswers();
            const auto after = [&] {
                std::vector<PelcoDRequest> requests = m_far.Requests();
                requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(owed));
                return requests;
            };
            const auto motions = [&] {
                const std::vector<PelcoDRequest> r = after();
                return std::count_if(r.begin(), r.end(), Motion);
            };
            ASSERT_TRUE(Until([&] { return motions() >= 2; }, 30000)) << "after the owed answer:" << Text(after());
            const std::vector<PelcoDRequest> requests = after();
            // Right after the owed answer: the move, then its stop; the move never again.
            EXPECT_EQ(c.move, requests[0].Command()) << Text(requests);
            EXPECT_EQ(0x0000, requests[1].Command()) << Text(requests);
            EXPECT_EQ(0x0000, requests[1].Data()) << Text(requests);
            ASSERT_TRUE(Until(idle, 30000));
            EXPECT_EQ(2, motions()) << Text(after());
        }
    }
    EXPECT_TRUE(m_boxes->Texts().empty()) << QString::fromStdWString(m_boxes->Texts().front()).toStdString();
    DisconnectAndExpectIdle();
}
