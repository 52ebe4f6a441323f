// DeveloperTestThread: the motion, zone, preset and tour tests.
#include "camera/Camera.h"
#include "camera/DeveloperTestThread.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

constexpr int32_t kPan = 0;
constexpr int32_t kTilt = 1;
constexpr int32_t kRelative = 2;
constexpr int32_t kAbsolute = 3;
constexpr int32_t kSpeed = 127;

}  // namespace

// Test 300: stores seven presets at chosen positions, then cycles through them until stopped.
ZRN_Status DeveloperTestThread::TestPresets() {
    ZRN_Camera* camera = m_camera;
    ZRN_LOG(ZRN_LOG_INFO, L"This test Creates and runs a bunch of Presets");

    // Waits, stores the preset under its name, waits; the two commands' statuses are not used.
    auto store = [&](int32_t preset, const wchar_t* name) -> ZRN_Status {
        ZRN_TEST_WAIT(4000);
        ZRN_TEST_WAIT(5000);
        camera->SavePreset(preset);
        camera->SetPresetName(preset, name);
        ZRN_TEST_WAIT(5000);
        return ZRN_STATUS_OK;
    };
    auto move = [&](int32_t axis, int32_t mode, int32_t position) {
        return camera->MoveAxis(axis, mode, kSpeed, position);
    };
    ZRN_Status st;

    ZRN_TEST_CALL(move(kPan, kAbsolute, 500));
    ZRN_TEST_WAIT(4000);
    ZRN_TEST_CALL(move(kTilt, kAbsolute, 500));
    if ((st = store(0, L"5/5  First")) != ZRN_STATUS_OK) return st;

    ZRN_TEST_CALL(move(kPan, kRelative, 500));
    ZRN_TEST_CALL(move(kTilt, kRelative, 500));
    if ((st = store(1, L"10/10  2")) != ZRN_STATUS_OK) return st;

    for (int i = 0; i < 4; ++i) ZRN_TEST_CALL(move(kPan, kRelative, 500));
    for (int i = 0; i < 4; ++i) ZRN_TEST_CALL(move(kTilt, kRelative, 500));
    if ((st = store(2, L"30/30  3")) != ZRN_STATUS_OK) return st;

    for (int i = 0; i < 4; ++i) {
        ZRN_TEST_CALL(move(kPan, kRelative, 500));
        ZRN_TEST_CALL(move(kTilt, kRelative, 500));
    }
    if ((st = store(3, L"50/50  4")) != ZRN_STATUS_OK) return st;

    ZRN_TEST_CALL(move(kPan, kAbsolute, 4000));
    ZRN_TEST_WAIT(4000);
    ZRN_TEST_CALL(move(kTilt, kAbsolute, 2100));
    if ((st = store(4, L"40/21  5")) != ZRN_STATUS_OK) return st;

    ZRN_TEST_CALL(move(kPan, kAbsolute, 9000));
    ZRN_TEST_CALL(move(kTilt, kAbsolute, 2200));
    if ((st = store(5, L"90/22   6")) != ZRN_STATUS_OK) return st;

    ZRN_TEST_CALL(move(kPan, kAbsolute, 12000));
    ZRN_TEST_CALL(move(kTilt, kAbsolute, 2300));
    if ((st = store(6, L"120/23  7")) != ZRN_STATUS_OK) return st;

    for (int32_t k = 0; !IsStopRequested(); ++k) {
        ZRN_TEST_CALL(camera->GotoPreset(k % 7));
        ZRN_TEST_WAIT(5000);
    }
    return ZRN_STATUS_OK;
}
