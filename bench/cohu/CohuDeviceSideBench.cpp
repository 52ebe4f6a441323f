// The Cohu device side on a pseudo terminal: the time from the last byte of a request written by
// the controller to the first byte of the answer, beside the wire time of request and answer at
// 9600 baud (target: under a tenth). A pseudo terminal has no baud timing, so what is measured is
// the feed's and the codec's own time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>
#include "BenchSerialLink.h"
#include "camera/Camera.h"
#include "camera/DeviceSideFeed.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraParametersCorvane.h"
#include "cohu/MessageCohu.h"

namespace {

class DeviceCamera : public ZRN_Camera {
public:
    DeviceCamera() : ZRN_Camera(6, ZRN_MessageCohu::ZRN_PROTOCOL_COHU) {
        SetCameraParameters(new ZRN_CameraParametersCorvane);
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

std::vector<uint8_t> Frame(const std::string& body) {
    std::vector<uint8_t> f = {0xF8, 0x01};
    f.insert(f.end(), body.begin(), body.end());
    uint8_t x = 0;
    for (size_t i = 1; i < f.size(); ++i) x ^= f[i];
    f.push_back(static_cast<uint8_t>(0x80 | (x & 0x0F)));
    return f;
}

// Reads until the answer is complete (its length known) or nothing more comes.
bool ReadAnswer(int fd, size_t length, double& firstByteMs, const std::chrono::steady_clock::time_point& sent) {
    size_t got = 0;
    uint8_t buffer[256];
    while (got < length) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) return false;
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n <= 0) return false;
        if (got == 0)
            firstByteMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
        got += static_cast<size_t>(n);
    }
    return true;
}

// "A?" (answered 06 F8 01 A001 and its checksum), "cPS" (06 F8 01 cP, eight digits and the
// checksum) and "ZS" (answered 06).
void BM_CohuDeviceSideAnswerOnPty(benchmark::State& state) {
    static const struct {
        const char* body;
        size_t answer;  // bytes of the answer
        const char* label;
    } kRequests[] = {{"A?", 1 + 2 + 4 + 1, "address query"}, {"cPS", 1 + 2 + 10 + 1, "pan/tilt query"},
                     {"ZS", 1, "zoom stop"}};
    const auto& r = kRequests[state.range(0)];
    ZRN_MessageCohu::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    termios t{};
    tcgetattr(master, &t);
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);
    const std::string slave = ptsname(master);
    auto camera = std::make_unique<DeviceCamera>();
    ZRN_DeviceSideFeed::Entry entry;
    entry.protocol = ZRN_MessageCohu::ZRN_PROTOCOL_COHU;
    entry.devicePath = std::wstring(slave.begin(), slave.end());
    const std::vector<uint8_t> request = Frame(r.body);
    const size_t answerLength = r.answer;
    double total = 0;
    {
        ZRN_DeviceSideFeed feed(camera.get(), entry);
        if (feed.Open() != ZRN_STATUS_OK) {
            state.SkipWithError("feed did not open");
            close(master);
            return;
        }
        for (auto _ : state) {
            if (write(master, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
                state.SkipWithError("write failed");
                break;
            }
            const auto sent = std::chrono::steady_clock::now();
            double first = 0;
            if (!ReadAnswer(master, answerLength, first, sent)) {
                state.SkipWithError("no answer");
                break;
            }
            total += first;
            state.SetIterationTime(first / 1000.0);
        }
    }
    camera->Close();
    close(master);
    const double software = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
    const double wire = ZRN_BenchSerialLink::WireMilliseconds(static_cast<double>(request.size() + answerLength));
    state.counters["software_ms"] = software;
    state.counters["wire_ms"] = wire;
    state.counters["software_share"] = wire > 0 ? software / wire : 0;  // target: under 0.1
    state.SetLabel(r.label);
}
BENCHMARK(BM_CohuDeviceSideAnswerOnPty)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
