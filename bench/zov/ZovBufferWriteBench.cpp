// A 4 MiB buffer write to the far camera of tests/peers/zov_file_camera.py on loopback, against a
// plain loop of the same file requests (open, 1024-byte writes, commit, close) sent one at a time
// to the same far camera, in the same run. Both report the time per chunk ("per_chunk"); the
// sequence's own share of a transfer is the first over the second (target: at most 3x).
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
#include "core/BufferRam.h"
#include "core/Condition.h"
#include "zov/MessageZov.h"
#include "ZovFarCamera.h"

namespace {

using zovbench::BenchCamera;
using zovbench::LinkOverUdp;
using zovbench::Root;
using zovbench::ZovFarCamera;

constexpr uint32_t kFileSize = 4u << 20;
constexpr uint32_t kChunk = 1024;
constexpr uint32_t kChunks = kFileSize / kChunk;

// The far camera, started once for the whole run and stopped with the program.
ZovFarCamera& FarCamera() {
    static ZovFarCamera camera({});
    return camera;
}

std::string Data() {
    std::string data(kFileSize, '\0');
    for (uint32_t i = 0; i < kFileSize; ++i) data[i] = static_cast<char>(i * 7);
    return data;
}

void BM_BufferWrite4MiB(benchmark::State& state) {
    const int port = FarCamera().Port();
    if (port == 0) {
        state.SkipWithError("no far camera");
        return;
    }
    ZRN_MessageZov::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    const std::string data = Data();
    BenchCamera camera;
    LinkOverUdp(camera, port);
    for (auto _ : state) {
        auto* buffer = new ZRN_BufferRam;
        uint32_t n = kFileSize;
        buffer->Write(data.data(), n);
        ZRN_Message* write = nullptr;
        if (CreateMessage3(&camera, 168, 1, 74, 0, write) != ZRN_STATUS_OK) {
            delete buffer;
            state.SkipWithError("create");
            break;
        }
        write->AddArgObject(buffer);
        Root root;
        root.AddChild(write);
        write->Start(0);
        root.m_done.Wait(600000);
        if (root.m_status != ZRN_STATUS_OK) state.SkipWithError("write failed");
    }
    state.counters["per_chunk"] =
        benchmark::Counter(kChunks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    camera.Close();
}
BENCHMARK(BM_BufferWrite4MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A var-int as the frame layout gives it.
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

// One file request sent and its answer read.
bool Exchange(int s, const sockaddr_in& to, uint32_t seq, std::initializer_list<uint32_t> fields, const char* data,
              uint32_t length) {
    std::vector<uint8_t> frame = {'<', 'Z', 'O', 'V', '>', 0};
    PutVarInt(frame, seq % 160 + 48);
    PutVarInt(frame, 4);
    for (uint32_t f : fields) PutVarInt(frame, f);
    frame.insert(frame.end(), data, data + length);
    sendto(s, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    uint8_t answer[4096];
    return recv(s, answer, sizeof(answer), 0) > 0;
}

void BM_PlainWriteLoop4MiB(benchmark::State& state) {
    const int port = FarCamera().Port();
    if (port == 0) {
        state.SkipWithError("no far camera");
        return;
    }
    const std::string data = Data();
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    timeval wait{2, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint32_t seq = 0;
    for (auto _ : state) {
        bool ok = Exchange(s, to, seq++, {1, 74, 0, kFileSize}, nullptr, 0);
        for (uint32_t i = 0; ok && i < kChunks; ++i)
            ok = Exchange(s, to, seq++, {3, 7, 4096 + i * kChunk, kChunk}, data.data() + i * kChunk, kChunk);
        ok = ok && Exchange(s, to, seq++, {5, 7}, nullptr, 0) && Exchange(s, to, seq++, {6, 7}, nullptr, 0);
        if (!ok) state.SkipWithError("no answer");
    }
    state.counters["per_chunk"] =
        benchmark::Counter(kChunks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    close(s);
}
BENCHMARK(BM_PlainWriteLoop4MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
