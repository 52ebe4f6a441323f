// A whole-configuration get with three users from the far camera of
// tests/peers/zov_file_camera.py on loopback (the 177-item get, then a name and a password get per
// user, answers applied to the camera's device properties), against the same request frames sent
// as bare request-and-answer round trips to the same far camera, in the same run. The sequence's
// own share is the first time over the second (target: at most 3x); BM_PropertiesGetRatio times
// both in the same iterations.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "camera/Camera.h"
#include "camera/MessageSequenceUnsupported.h"
#include "comm/MessageFactory.h"
#include "comm/MessageParent.h"
#include "core/Condition.h"
#include "properties/DeviceProperties.h"
#include "zov/MessageSequenceZovPropertiesGet.h"
#include "zov/MessageZov.h"
#include "BenchRatio.h"
#include "ZovFarCamera.h"

namespace {

using zovbench::BenchCamera;
using zovbench::LinkOverUdp;
using zovbench::Root;
using zovbench::ZovFarCamera;

// The far camera with three users and a configuration, started once and stopped with the program.
ZovFarCamera& ConfiguredCamera() {
    std::vector<std::string> options = {"--null-default"};
    for (const char* item : {"16=s:Gate 4", "15=0", "11=s:10.1.2.3", "12=s:10.1.0.1", "13=s:255.255.0.0",
                             "131=3", "133=1", "134=0", "135=0", "157=65566", "158=983070", "266=s:10.0.0.1, 10.0.0.2",
                             "270=s:EST5EDT,M3.2.0,M11.1.0;Eastern", "231=1", "232=s:cameras"}) {
        options.push_back("--item");
        options.push_back(item);
    }
    for (const char* user : {"alice:http-md5:0123456789abcdef0123456789abcdef,onvif-normal:QUJD",
                             "bob:http-md5:0123456789abcdef0123456789abcdee,onvif-normal:QUJE",
                             "carol:http-md5:0123456789abcdef0123456789abcded,onvif-normal:QUJF"}) {
        options.push_back("--user");
        options.push_back(user);
    }
    static ZovFarCamera camera(options);
    return camera;
}

// The message rows and the device properties' factory, installed before a camera is made (it
// makes its device properties through the factory) and removed after it is gone.
struct Factories {
    Factories() {
        ZRN_MessageZov::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        ZRN_DeviceProperties::InstallFactory();
    }
    ~Factories() { ZRN_IDeviceProperties::SetFactory(nullptr); }
};

// The camera object on a UDP transport to the far camera; closed at the end.
class GetThroughCamera {
public:
    explicit GetThroughCamera(int port) { LinkOverUdp(m_camera, port); }
    ~GetThroughCamera() { m_camera.Close(); }
    GetThroughCamera(const GetThroughCamera&) = delete;
    GetThroughCamera& operator=(const GetThroughCamera&) = delete;
    // One whole get started and waited for; false when it failed.
    bool Get() {
        ZRN_Message* get = nullptr;
        if (CreateMessage(&m_camera, 18, get) != ZRN_STATUS_OK) return false;
        Root root;
        root.AddChild(get);
        get->Start(0);
        root.m_done.Wait(60000);
        return root.m_status == ZRN_STATUS_OK;
    }

private:
    Factories m_factories;
    BenchCamera m_camera;
};

void BM_PropertiesGetThreeUsers(benchmark::State& state) {
    const int port = ConfiguredCamera().Port();
    if (port == 0) {
        state.SkipWithError("no far camera");
        return;
    }
    GetThroughCamera camera(port);
    for (auto _ : state) {
        if (!camera.Get()) {
            state.SkipWithError("properties get failed");
            break;
        }
    }
}
BENCHMARK(BM_PropertiesGetThreeUsers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void PutVarInt(std::vector<uint8_t>& out, uint32_t v) {
    if (v <= 247) {
        out.push_back(static_cast<uint8_t>(v));
    } else if (v <= 0xFF) {
        out.insert(out.end(), {249, static_cast<uint8_t>(v)});
    } else if (v <= 0xFFFF) {
        out.insert(out.end(), {250, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    } else if (v <= 0xFFFFFF) {
        out.insert(out.end(), {251, static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    } else {
        out.insert(out.end(), {252, static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                               static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
}

// A get request of the items.
std::vector<uint8_t> GetFrame(uint32_t seq, const std::vector<uint32_t>& items) {
    std::vector<uint8_t> frame = {'<', 'Z', 'O', 'V', '>', 0};
    PutVarInt(frame, seq % 160 + 48);
    PutVarInt(frame, 0);
    PutVarInt(frame, static_cast<uint32_t>(items.size()));
    for (uint32_t item : items) PutVarInt(frame, item);
    return frame;
}

// The get's request frames (the items, then a name and a password get per user) sent over a
// plain UDP socket, each answer awaited before the next request.
class BareRoundTrips {
public:
    explicit BareRoundTrips(int port) {
        const uint32_t* ids = ZRN_MessageSequenceZovPropertiesGet::GetItemIds();
        m_requests.emplace_back(ids, ids + ZRN_MessageSequenceZovPropertiesGet::ITEM_COUNT);
        for (uint32_t user = 0; user < 3; ++user) {
            m_requests.push_back({235 + user * 65536});
            m_requests.push_back({236 + user * 65536});
        }
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        timeval wait{2, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        m_to.sin_family = AF_INET;
        m_to.sin_port = htons(static_cast<uint16_t>(port));
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~BareRoundTrips() { close(m_socket); }
    BareRoundTrips(const BareRoundTrips&) = delete;
    BareRoundTrips& operator=(const BareRoundTrips&) = delete;
    // Every request answered; false at the first one left unanswered.
    bool RoundTrips() {
        for (const auto& items : m_requests) {
            const std::vector<uint8_t> frame = GetFrame(m_seq++, items);
            sendto(m_socket, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&m_to), sizeof(m_to));
            uint8_t answer[8192];
            if (recv(m_socket, answer, sizeof(answer), 0) <= 0) return false;
        }
        return true;
    }

private:
    std::vector<std::vector<uint32_t>> m_requests;
    int m_socket = -1;
    sockaddr_in m_to{};
    uint32_t m_seq = 0;
};

void BM_BareRoundTripsThreeUsers(benchmark::State& state) {
    const int port = ConfiguredCamera().Port();
    if (port == 0) {
        state.SkipWithError("no far camera");
        return;
    }
    BareRoundTrips bare(port);
    for (auto _ : state) {
        if (!bare.RoundTrips()) {
            state.SkipWithError("no answer");
            break;
        }
    }
}
BENCHMARK(BM_BareRoundTripsThreeUsers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Both in each iteration, one after the other, to the same far camera, so that both meet the
// same load of the machine.
void BM_PropertiesGetRatio(benchmark::State& state) {
    const int port = ConfiguredCamera().Port();
    if (port == 0) {
        state.SkipWithError("no far camera");
        return;
    }
    GetThroughCamera camera(port);
    BareRoundTrips bare(port);
    ZRN_BenchRatio(state, "properties_get", "bare_round_trips", 3.0, [&] { return camera.Get(); },
                   [&] { return bare.RoundTrips(); });
}
BENCHMARK(BM_PropertiesGetRatio)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
