#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include "CameraTestSupport.h"

using namespace cameratest;

namespace {

constexpr int kCameras = 8;
constexpr int kThreads = 4;
constexpr int kCallsPerCamera = 10000;

// One random setter call of the kinds a user interface and the codecs' device side make.
void RandomCall(ZRN_Camera& c, std::mt19937& random) {
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    switch (pick(32)) {
        case 0: c.SetAutoFocusEnabled(pick(2) == 1); break;
        case 1: c.SetAutoIrisEnabled(pick(2) == 1); break;
        case 2: c.SetBrightness(pick(32)); break;
        case 3: c.SetCameraPower(pick(3)); break;
        case 4: c.SetWiper(pick(2)); break;
        case 5: c.SetVideoOutput(pick(3)); break;
        case 6: c.SetVideoOutputFormat(pick(19)); break;
        case 7: c.SetWhiteBalance(pick(16)); break;
        case 8: c.SetWhiteBalanceGain(pick(11), pick(256)); break;
        case 9: c.SetExposureMode(pick(9)); break;
        case 10: c.SetDefogMode(pick(3)); break;
        case 11: c.SetWideDynamicRangeMode(pick(2)); break;
        case 12: c.SetImageStabilization(pick(3)); break;
        case 13: c.SetEisPanTilt(pick(2) == 1); break;
        case 14: c.SetMaxDigitalZoom(pick(2) == 1 ? 1200 : 100); break;
        case 15: c.SetMaxAgc(pick(256)); break;
        case 16: c.SetShutterSpeed(pick(10000)); break;
        case 17: c.SetSlowShutterMode(pick(4)); break;
        case 18: c.SetDayNightMode(pick(3)); break;
        case 19: c.SetMaintenanceMode(pick(2)); break;
        case 20: c.SetPassThrough(pick(2) == 1); break;
        case 21: c.SetSerialNumber(L"SN-" + std::to_wstring(pick(1000))); break;
        case 22: c.SetPressureLimits(pick(100), 100 + pick(100)); break;
        case 23: c.SetIdLineText(pick(5), L"Line " + std::to_wstring(pick(100))); break;
        case 24: c.SetPresetName(pick(64), L"Preset " + std::to_wstring(pick(100))); break;
        case 25: c.SavePreset(pick(64)); break;
        case 26: c.GotoPreset(pick(64)); break;
        case 27: c.MoveAxis(pick(7), 1 + pick(3), pick(64), pick(36000)); break;
        case 28: c.SetZoomSpeedNormalized(1 + pick(0xFFFF)); break;
        case 29: {
            const ZRN_Camera::ZRN_stTourStep steps[2] = {{pick(64), pick(61)}, {pick(64), pick(61)}};
            c.SetTour(pick(8), 2, steps);
            break;
        }
        case 30: c.DeleteZone(pick(24)); break;
        default: c.SetSectorIdText(pick(16), L"Sector"); break;
    }
}

}  // namespace

// Eight simulated cameras, each under 10,000 random setter calls from four threads: every
// message finishes, every setting ends written or read, and nothing deadlocks.
TEST(ThreadsCameraStress, EightSimulatedCamerasUnderRandomSetters) {
    RegisterProtocols();
    std::vector<std::unique_ptr<TestCamera>> cameras;
    auto fast = std::make_unique<ScopedClockScale>(100);  // delayed re-reads come a second later
    for (int i = 0; i < kCameras; ++i) {
        cameras.push_back(std::make_unique<TestCamera>(7, 0));
        cameras.back()->m_acceptedModel = 0;
        ASSERT_EQ(ZRN_STATUS_OK, cameras.back()->Reopen(true));
    }

    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(1234u + static_cast<uint32_t>(t));
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int i = 0; i < kCameras * kCallsPerCamera / kThreads; ++i) {
                ZRN_Camera& camera = *cameras[static_cast<size_t>(i % kCameras)];
                RandomCall(camera, random);
                // The getters of the user interface run beside the setters.
                if (i % 16 == 0) {
                    std::wstring name;
                    camera.GetPresetName(i % 64, name);
                    int32_t red = 0, blue = 0;
                    camera.GetWhiteBalanceGain(red, blue);
                    camera.GetZoomSliderPosition();
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    // Everything that the calls left pending goes out and comes back. A delayed re-read may
    // start at any time, so the cameras are judged by one pass that finds them all settled.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool settled = false;
    std::string unsettled;
    while (!settled && std::chrono::steady_clock::now() < end) {
        DrainWorker();
        settled = true;
        unsettled.clear();
        for (size_t i = 0; i < cameras.size(); ++i) {
            std::wstring pending;
            const int count = cameras[i]->CountPendingStates(&pending);
            if (cameras[i]->IsIdle() && count == 0 && cameras[i]->GetChildCount() == 0 &&
                cameras[i]->IsReadingFinished())
                continue;
            settled = false;
            unsettled += "camera " + std::to_string(i) + ": idle " + std::to_string(cameras[i]->IsIdle()) +
                         ", children " + std::to_string(cameras[i]->GetChildCount()) + ", reading finished " +
                         std::to_string(cameras[i]->IsReadingFinished()) + ", pending " +
                         std::string(pending.begin(), pending.end()) + "; ";
        }
        if (!settled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(settled) << unsettled;
    // The cameras close at the clock's own pace: their waits for the last messages are not cut short.
    fast.reset();
    cameras.clear();
}
