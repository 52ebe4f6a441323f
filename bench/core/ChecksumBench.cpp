// Throughput of the CRC-16 and of SHA-1 on a 64 MiB buffer, with OpenSSL's SHA-1 on the same
// buffer in the same run for comparison.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <cstdint>
#include <vector>
#include "core/Crc16XModem.h"
#include "core/HashSha1.h"

namespace {

constexpr size_t kSize = 64u * 1024u * 1024u;

// The buffer is filled once, on the first call, and then shared. Each benchmark calls this before
// its timed loop, so filling is not measured, and the fixed seed gives all of them the same bytes.
const std::vector<uint8_t>& Data() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(kSize);
        uint32_t x = 0x12345678;
        for (auto& b : d) {
            x = x * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of this generator repeat quickly:
            // multiplier and increment are both odd, so the lowest bit just alternates.
            b = static_cast<uint8_t>(x >> 24);
        }
        return d;
    }();
    return data;
}

void BM_Crc16XModem(benchmark::State& state) {
    const auto& data = Data();
    for (auto _ : state) {
        // A new object for each pass, so no pass continues from the previous checksum.
        ZRN_Crc16XModem crc;
        crc.Update(data.data(), data.size());
        benchmark::DoNotOptimize(crc.GetValue());
    }
    // Widened before multiplying: 32 passes of 2^26 bytes already make 2^31, too much for a signed
    // 32-bit count.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

void BM_Sha1(benchmark::State& state) {
    const auto& data = Data();
    HashSha1SelectPortable(state.range(0) != 0);
    uint8_t digest[20];
    for (auto _ : state) {
        HashSha1(data.data(), data.size(), digest, sizeof digest);
        benchmark::DoNotOptimize(digest);
    }
    // The choice outlasts this function, so it is put back for whatever hashes next.
    HashSha1SelectPortable(false);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
    state.SetLabel(state.range(0) != 0 ? "portable code" : "best for this processor");
}

void BM_Sha1OpenSsl(benchmark::State& state) {
    const auto& data = Data();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha1(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

}  // namespace

BENCHMARK(BM_Crc16XModem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1OpenSsl)->Unit(benchmark::kMillisecond);
