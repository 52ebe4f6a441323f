// A mouse move on the pan/tilt pad to the Pelco-D pan frame arriving at a UDP listener on
// loopback (the far camera of the Pelco-D tests, which answers every frame), against a direct
// MoveAxes call that puts the same frame on the wire, measured in the same iterations on Qt's
// offscreen platform. The benchmark's time is the pad's path; the counters give both paths and
// what the pad adds, as mean and median (target: added under 1000 us).
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>
#include "BenchComponent.h"
#include "PanTiltWindow.h"
#include "pelcod/PelcoDCameraHarness.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void Mouse(QWidget& pad, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&pad, &event);
}

// Until the camera has had the answer to everything it sent (the far camera answers in
// microseconds; polled finely so that the pause between iterations stays short).
bool Settle(pelcodtest::LinkedCamera& camera) {
    for (int i = 0; i < 20000; ++i) {
        zrntest::DrainWorker();
        if (!camera.Camera().IsBusy() && camera.Camera().GetChildCount() == 0) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

void BM_PadMoveToPelcoDFrame(benchmark::State& state) {
    BenchOffscreenApp("operate_bench");
    pelcodtest::FarCamera far;
    pelcodtest::LinkedCamera camera;
    if (!camera.LinkUdp(far)) {
        state.SkipWithError("far camera did not start");
        return;
    }
    camera.MarkOpened();
    ZRN_CameraAxisState& pan = camera.Camera().GetAxisStates()[ZRN_CameraParameters::ZRN_AXIS_PAN];
    std::vector<double> padUs, directUs, addedUs;
    {
        ZRN_PanTiltWindow pad;
        pad.resize(201, 201);
        pad.show();
        QCoreApplication::processEvents();
        pad.AttachCamera(&camera.Camera());
        Mouse(pad, QEvent::MouseButtonPress, QPoint(100, 100));  // the dead band: nothing sent
        QCoreApplication::processEvents();
        if (!Settle(camera)) state.SkipWithError("camera did not settle");
        // Two points right of the centre, taken in turn, so that every move changes the speed.
        const QPoint points[2] = {QPoint(200, 100), QPoint(160, 100)};
        int turn = 0;
        for (auto _ : state) {
            far.ClearReadings();
            const QPoint at = points[turn ^= 1];
            const auto padStart = Clock::now();
            Mouse(pad, QEvent::MouseMove, at);
            const bool padFrame = far.WaitFrames(1);
            const auto padEnd = Clock::now();
            const std::vector<std::vector<uint8_t>> padFrames = far.Frames();
            QCoreApplication::processEvents();  // the pad's repaint, as the event loop does after the move
            if (!padFrame || !Settle(camera)) {
                state.SkipWithError("the pad's frame did not arrive");
                break;
            }

            far.ClearReadings();
            const int32_t speed = pan.m_speed.load();
            const auto directStart = Clock::now();
            camera.Camera().MoveAxesV(2, ZRN_CameraParameters::ZRN_AXIS_PAN, 4, speed, 0,
                                      ZRN_CameraParameters::ZRN_AXIS_TILT, 4, 0, 0);
            const bool directFrame = far.WaitFrames(1);
            const auto directEnd = Clock::now();
            if (!directFrame || !Settle(camera)) {
                state.SkipWithError("the direct frame did not arrive");
                break;
            }
            if (far.Frames().front() != padFrames.front()) {
                state.SkipWithError("the two paths put different frames on the wire");
                break;
            }
            const double p = Micros(padStart, padEnd), d = Micros(directStart, directEnd);
            padUs.push_back(p);
            directUs.push_back(d);
            addedUs.push_back(p - d);
            state.SetIterationTime(p / 1e6);
        }
        Mouse(pad, QEvent::MouseButtonRelease, points[turn]);
        Settle(camera);
        pad.AttachCamera(nullptr);
    }
    auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        return v.empty() ? 0 : sum / static_cast<double>(v.size());
    };
    state.counters["pad_us"] = mean(padUs);
    state.counters["direct_us"] = mean(directUs);
    state.counters["added_us"] = mean(addedUs);
    state.counters["pad_med_us"] = Median(padUs);
    state.counters["direct_med_us"] = Median(directUs);
    state.counters["added_med_us"] = Median(addedUs);
}
BENCHMARK(BM_PadMoveToPelcoDFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
