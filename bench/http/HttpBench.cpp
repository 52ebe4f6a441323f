// A 4 MiB body from lighttpd on loopback: fetched through the TCP transport and the HTTP codec
// (request written, answer read in 4 KiB reads, head parsed, body gathered), and fetched by
// `curl -s -o /dev/null` of the same URL, in the same run. The target is at most twice curl's
// time; curl's figure includes starting its process, as a fetch by curl always does.
#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include "HttpTestSupport.h"
#include "support/CommandOutput.h"

namespace {

constexpr size_t kBodySize = 4 * 1024 * 1024;

httptest::Lighttpd& Server() {
    static httptest::Lighttpd* server = [] {
        auto* s = new httptest::Lighttpd;
        if (!s->Start("")) return s;
        std::mt19937 generator(4);
        std::string body(kBodySize, '\0');
        for (char& c : body) c = static_cast<char>(generator() & 0xFF);
        s->AddFile("body.bin", body);
        return s;
    }();
    return *server;
}

void BM_TransportAndCodec(benchmark::State& state) {
    httptest::Lighttpd& server = Server();
    httptest::HttpLink link(server.Port());
    const std::wstring url = server.Url("/body.bin");
    for (auto _ : state) {
        const httptest::Answer a = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, url));
        if (a.status != ZRN_STATUS_OK || a.body.size() != kBodySize) {
            state.SkipWithError("the body did not arrive whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_TransportAndCodec)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_Curl(benchmark::State& state) {
    const std::string url = "http://127.0.0.1:" + std::to_string(Server().Port()) + "/body.bin";
    for (auto _ : state) {
        CommandOutput curl;
        if (!curl.Run({"curl", "-s", "-o", "/dev/null", "-w", "%{size_download}", url}, 30) ||
            curl.text != std::to_string(kBodySize)) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
