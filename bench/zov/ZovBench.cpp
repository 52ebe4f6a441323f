// The maker's protocol codec against the network it runs on, and flash images against zlib.
//
// A pan get and its answer through the codec (request built, answer parsed into typed results,
// adopted, validated, read) is compared with a plain UDP round trip of the same two datagrams
// over loopback, in the same run: the codec's share of an exchange is the first over the second.
// Reading a 16 MiB image (every chunk's CRC checked, the data copied into the file buffer) is
// compared with zlib's crc32 over the same 16 MiB.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>
#include <vector>
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "core/BufferRam.h"
#include "zov/DataEncodingBinaryDefault.h"
#include "zov/FlashImageFile.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageZov.h"

namespace {

class Context : public ZRN_CameraContext {
public:
    Context() {
        ZRN_Address address;
        address.Parse(L"127.0.0.1:53935");
        m_comm.SetAddress(address);
    }
    ZRN_CameraCommParams* GetCommParams() override { return &m_comm; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return 0; }
    bool IsFeatureSupported(int32_t) override { return false; }
    int32_t GetModelType() override { return 6; }
    ZRN_CameraCommParams m_comm;
};

// The answer to a pan get: item 30 with a two-byte integer, then its status item.
const uint8_t kAnswer[] = {'<', 'Z', 'O', 'V', '>', 0, 100, 1, 2, 30, 2, 0x03, 0xE8, 120, 18, 0, 0, 0, 0};

void BM_CodecPanGetAndAnswer(benchmark::State& state) {
    Context context;
    ZRN_MessageZov request;
    request.SetCamera(&context);
    request.SetMessageId(33);
    request.SetSequenceNumber(100);
    request.SetSequenceAssigned(true);
    ZRN_MessageZov response;
    response.SetCamera(&context);
    response.SetMessageId(33);
    uint32_t pan = 0;
    for (auto _ : state) {
        request.GenerateRawSendBuffer();
        response.SetRawBuffer(kAnswer, sizeof(kAnswer));
        if (response.ParseRawReadBufferForAResponse() != ZRN_STATUS_OK) state.SkipWithError("parse");
        request.AddChild(&response);
        request.ValidateResponse();
        request.GetResultUint(0, pan);
        request.RemoveChild(&response);
        benchmark::DoNotOptimize(pan);
    }
}
BENCHMARK(BM_CodecPanGetAndAnswer);

int LoopbackSocket(sockaddr_in& address) {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    return s;
}

void BM_LoopbackUdpRoundTrip(benchmark::State& state) {
    Context context;
    ZRN_MessageZov request;
    request.SetCamera(&context);
    request.SetMessageId(33);
    request.GenerateRawSendBuffer();
    sockaddr_in ours{}, theirs{};
    const int a = LoopbackSocket(ours);
    const int b = LoopbackSocket(theirs);
    uint8_t buffer[4096];
    for (auto _ : state) {
        sendto(a, request.GetRawBuffer(), request.GetByteCount(), 0, reinterpret_cast<sockaddr*>(&theirs), sizeof(theirs));
        recv(b, buffer, sizeof(buffer), 0);
        sendto(b, kAnswer, sizeof(kAnswer), 0, reinterpret_cast<sockaddr*>(&ours), sizeof(ours));
        benchmark::DoNotOptimize(recv(a, buffer, sizeof(buffer), 0));
    }
    close(a);
    close(b);
}
BENCHMARK(BM_LoopbackUdpRoundTrip);

constexpr uint32_t kImageData = 16u << 20;

std::vector<uint8_t>& FileData() {
    static std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(kImageData);
        uint32_t x = 12345;
        for (auto& b : d) {
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>(x >> 24);
        }
        return d;
    }();
    return data;
}

void BM_FlashImageRead16MiB(benchmark::State& state) {
    ZRN_DataEncodingBinaryDefault encoding;
    ZRN_BufferRam image;
    {
        ZRN_FlashImageFile writer;
        auto* file = new ZRN_BufferRam;
        uint32_t length = kImageData;
        file->Write(FileData().data(), length);
        writer.AddFile(file, ZRN_ZMFTID_UIMAGE, "Kernel");
        writer.Write(image, encoding);
    }
    for (auto _ : state) {
        image.RewindRead();
        ZRN_FlashImageFile read;
        if (read.Read(image, encoding) != ZRN_STATUS_OK) state.SkipWithError("read");
        ZRN_Buffer* file = nullptr;
        read.GetFile(ZRN_ZMFTID_UIMAGE, file);
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImageData);
}
BENCHMARK(BM_FlashImageRead16MiB)->Unit(benchmark::kMillisecond);

void BM_ZlibCrc32_16MiB(benchmark::State& state) {
    const std::vector<uint8_t>& data = FileData();
    for (auto _ : state) {
        uLong crc = crc32(0L, Z_NULL, 0);
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kImageData);
}
BENCHMARK(BM_ZlibCrc32_16MiB)->Unit(benchmark::kMillisecond);

}  // namespace
