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
constexpr int32_t kContinuous = 4;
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

// Tests 100 to 109: the privacy zones, evenly spaced over half a turn; the id's last two digits
// limit how many are made (0: all), the spacing stays that of all of them.
ZRN_Status DeveloperTestThread::TestPrivacyZones() {
    ZRN_Camera* camera = m_camera;
    ZRN_LOG(ZRN_LOG_INFO, L"This test Creates all the privacy zones evenly spaced out");
    int32_t first = 0, last = -1;
    camera->GetPrivacyZoneRange(first, last);
    if (last < first) return ZRN_STATUS_OK;
    const uint32_t count = static_cast<uint32_t>(last - first + 1);
    const uint32_t limit = m_testId % 100;
    const uint32_t spacing = 18000u / count;
    for (uint32_t i = 0; i < count && (limit == 0 || i < limit); ++i) {
        const int32_t zone = first + static_cast<int32_t>(i);
        ZRN_LOG(ZRN_LOG_INFO, L"=========== VIDEO ZONE INDEX %d (%d)===========", zone, static_cast<int>(i));
        // The statuses of these commands are not used: only a stop ends the test early.
        camera->MoveAxis(kPan, kAbsolute, kSpeed, static_cast<int32_t>(i * spacing + (spacing >> 2)));
        ZRN_TEST_WAIT(4000);
        camera->SetZoneLeftEdge(zone);
        ZRN_TEST_WAIT(5000);
        camera->MoveAxis(kPan, kAbsolute, kSpeed, static_cast<int32_t>(i * spacing + ((3 * spacing) >> 2)));
        ZRN_TEST_WAIT(4000);
        camera->SetZoneRightEdge(zone);
        ZRN_TEST_WAIT(5000);
        camera->SetPrivacyZoneVideoEnabled(zone, (i & 1) != 0);
        ZRN_TEST_WAIT(5000);
    }
    return ZRN_STATUS_OK;
}

// Tests 200 to 229: labelled sectors over half a turn. The units digit limits their number, the
// tens digit chooses touching sectors (0), sectors with gaps of half a spacing (1) or sectors that
// overlap by half a spacing (2).
ZRN_Status DeveloperTestThread::TestSectors() {
    ZRN_Camera* camera = m_camera;
    ZRN_LOG(ZRN_LOG_INFO, L"This test Creates Text Zones(Sectors).");
    const uint32_t sub = m_testId % 100;
    const uint32_t units = sub % 10;
    const uint32_t tens = sub / 10;
    int32_t first = 0, last = -1;
    camera->GetSectorRange(first, last);
    if (last < first) return ZRN_STATUS_OK;
    uint32_t count = static_cast<uint32_t>(last - first + 1);
    if (units != 0 && units < count) count = units;
    const uint32_t spacing = 18000u / count;
    ZRN_LOG(ZRN_LOG_INFO, L"Creating %d zones %d.%02d wide.", static_cast<int>(count), static_cast<int>(spacing / 100),
            static_cast<int>(spacing % 100));
    uint32_t offset = 0;
    uint32_t width = spacing;
    if (tens == 1) {
        ZRN_LOG(ZRN_LOG_INFO, L"50%% Gap between Sectors");
        offset = spacing >> 2;
        width = ((3 * spacing) >> 2) - (spacing >> 2);
    } else if (tens == 2) {
        ZRN_LOG(ZRN_LOG_INFO, L"50%% overlap between Sectors");
        width = (6 * spacing) >> 2;
    } else {
        ZRN_LOG(ZRN_LOG_INFO, L"No gaps between Sectors");
    }
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t zone = first + static_cast<int32_t>(i);
        const uint32_t start = offset + i * spacing;
        ZRN_LOG(ZRN_LOG_INFO, L"=========== Text ZONE INDEX %d (%d)===========", zone, static_cast<int>(i));
        camera->MoveAxis(kPan, kAbsolute, kSpeed, static_cast<int32_t>(start % 36000));
        ZRN_TEST_WAIT(4000);
        camera->SetZoneLeftEdge(zone);
        ZRN_TEST_WAIT(5000);
        camera->MoveAxis(kPan, kAbsolute, kSpeed, static_cast<int32_t>(start + width));
        ZRN_TEST_WAIT(4000);
        camera->SetZoneRightEdge(zone);
        ZRN_TEST_WAIT(5000);
        camera->SetSectorIdText(zone, L"The Zone " + std::to_wstring(zone));
        ZRN_TEST_WAIT(5000);
        camera->SetSectorIdEnabled(zone, (i & 1) != 0);
        ZRN_TEST_WAIT(5000);
    }
    return ZRN_STATUS_OK;
}

// Stores presets on a pan/tilt grid, row by row from tilt 350 degrees and pan 80 degrees, one
// degree apart, naming preset n prefix + (n + 1).
ZRN_Status DeveloperTestThread::StorePresetGrid(int32_t rows, int32_t columns, const wchar_t* prefix) {
    ZRN_Camera* camera = m_camera;
    int32_t preset = 0;
    for (int32_t row = 0; row < rows; ++row) {
        camera->MoveAxis(kTilt, kAbsolute, kSpeed, (35000 + row * 1000) % 36000);
        for (int32_t column = 0; column < columns; ++column) {
            camera->MoveAxis(kPan, kAbsolute, kSpeed, (8000 + column * 1000) % 36000);
            ZRN_TEST_WAIT(4000);
            camera->SavePreset(preset);
            ZRN_TEST_WAIT(5000);
            camera->SetPresetName(preset, prefix + std::to_wstring(preset + 1));
            ZRN_TEST_WAIT(5000);
            ++preset;
        }
    }
    return ZRN_STATUS_OK;
}

// Test 409: nine presets on a three by three grid, for the tour tests.
ZRN_Status DeveloperTestThread::TestPresetGrid9() {
    ZRN_LOG(ZRN_LOG_INFO, L"Set Presets for Tours Tests");
    return StorePresetGrid(3, 3, L"My Nine Preset Grid ");
}

// Test 464: all 64 presets on an eight by eight grid.
ZRN_Status DeveloperTestThread::TestPresetGrid64() {
    ZRN_LOG(ZRN_LOG_INFO, L"Set All 64 Presets to get ride of errors");
    return StorePresetGrid(8, 8, L"My 64 Preset Grid ");
}

// Tests 500 to 504: programs tours 0 to 2 over presets 0 to 8 (test 409 stores them), then runs
// one of them until stopped.
ZRN_Status DeveloperTestThread::TestTours() {
    ZRN_Camera* camera = m_camera;
    using Step = ZRN_Camera::ZRN_stTourStep;
    static const Step tour0[] = {{0, 4}, {1, 4}, {2, 4}, {5, 4}, {4, 4}, {3, 4}, {6, 4}, {7, 4}, {8, 4}};
    static const Step tour1[] = {{0, 2}, {3, 2}, {1, 2}, {6, 2}, {4, 2}, {2, 2}, {7, 2}, {5, 2}, {8, 2}};
    static const Step tour2[] = {{0, 2}, {2, 2}, {8, 2}, {6, 2}, {0, 2}, {8, 2}, {6, 2}, {2, 2},
                                 {0, 2}, {4, 4}, {1, 1}, {7, 1}, {1, 1}, {7, 1}, {4, 4}};
    static const struct {
        const Step* steps;
        int32_t count;
    } tours[] = {{tour0, 9}, {tour1, 9}, {tour2, 15}};
    constexpr int32_t kTours = 3;

    ZRN_LOG(ZRN_LOG_INFO, L"Tour Tests");
    for (int32_t t = 0; t < kTours; ++t) {
        ZRN_LOG(ZRN_LOG_INFO, L"Program Tour %d", t);
        ZRN_TEST_CALL(camera->SetTour(t, tours[t].count, tours[t].steps));
    }
    const int32_t run = static_cast<int32_t>((m_testId % 100) % kTours);
    ZRN_LOG(ZRN_LOG_INFO, L"Run Tour %d of %d", run, kTours);
    const ZRN_Status st = camera->StartTour(run);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        camera->StopTour(run);
        return st;
    }
    WaitForStop(ZRN_INFINITE);
    camera->StopTour(run);
    return ZRN_STATUS_OK;
}

// Test 600: marks every preset name for re-reading.
ZRN_Status DeveloperTestThread::TestPresetNames() {
    ZRN_Camera* camera = m_camera;
    ZRN_LOG(ZRN_LOG_INFO, L"Read Preset Names");
    const int32_t count = camera->GetPresetCount();
    for (int32_t preset = 0; preset < count; ++preset) ZRN_TEST_CALL(camera->RequestPresetName(preset));
    return ZRN_STATUS_OK;
}

// Test 2001: a pattern of continuous pan and tilt speeds, repeated until stopped; a stop sends the
// camera to pan 90 degrees, tilt 0.
ZRN_Status DeveloperTestThread::TestPanSpeeds() {
    ZRN_LOG(ZRN_LOG_INFO, L"Pan Speed Tests");
    const ZRN_Status st = PanSpeedPattern();
    if (st == ZRN_STATUS_SHUTTING_DOWN) {
        m_camera->MoveAxis(kPan, kAbsolute, kSpeed, 9000);
        m_camera->MoveAxis(kTilt, kAbsolute, kSpeed, 0);
    }
    return st;
}

// The pattern of test 2001; ends only with 204 at a stop or with a failing command.
ZRN_Status DeveloperTestThread::PanSpeedPattern() {
    ZRN_Camera* camera = m_camera;
    auto pan = [&](int32_t speed) { return camera->MoveAxis(kPan, kContinuous, speed, 0); };
    auto tilt = [&](int32_t speed) { return camera->MoveAxis(kTilt, kContinuous, speed, 0); };
    ZRN_TEST_CALL(tilt(0));
    ZRN_TEST_WAIT(0);
    for (;;) {
        ZRN_TEST_CALL(pan(0));
        ZRN_TEST_WAIT(5000);
        ZRN_TEST_CALL(pan(0x4FFF));
        ZRN_TEST_WAIT(2000);
        ZRN_TEST_CALL(pan(0x5FFF));
        ZRN_TEST_WAIT(2000);
        ZRN_TEST_CALL(pan(0x6FFF));
        ZRN_TEST_WAIT(2750);
        ZRN_TEST_CALL(pan(-0xCFFF));
        ZRN_TEST_WAIT(250);
        ZRN_TEST_CALL(pan(0xCFFF));
        ZRN_TEST_WAIT(3000);
        ZRN_TEST_CALL(pan(0xBFFF));
        ZRN_TEST_WAIT(0);
        ZRN_TEST_CALL(tilt(0xBFFF));
        ZRN_TEST_WAIT(333);
        ZRN_TEST_CALL(tilt(0x3FFF));
        ZRN_TEST_WAIT(333);
        for (int i = 0; i < 5; ++i) {
            ZRN_TEST_CALL(pan(0xBFFF));
            ZRN_TEST_WAIT(0);
            ZRN_TEST_CALL(tilt(0xBFFF));
            ZRN_TEST_WAIT(333);
            ZRN_TEST_CALL(pan(-0x3FFF));
            ZRN_TEST_WAIT(0);
            ZRN_TEST_CALL(tilt(-0x3FFF));
            ZRN_TEST_WAIT(333);
        }
        ZRN_TEST_CALL(tilt(0));
        ZRN_TEST_WAIT(0);
    }
}
