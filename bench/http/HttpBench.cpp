// A 4 MiB body from lighttpd on loopback: fetched through the TCP transport and the HTTP codec
// (request written, answer read in 4 KiB reads, head parsed, body gathered), and fetched by
// `curl -s -o /dev/null` of the same URL, in the same run. The target is at most twice curl's
// time. curl's figure is the fetch's own time as curl reports it (%{time_total}: connection,
// request and the whole body), without the start of its process, which would outweigh the fetch;
// BM_TransportAndCodecRatio takes both in the same iterations.
#include <benchmark/benchmark.h>
#include <chrono>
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

// One fetch by curl: the seconds of the fetch as curl reports them, or a negative value when the
// body did not arrive whole.
double CurlFetch(const std::string& url) {
    CommandOutput curl;
    if (!curl.Run({"curl", "-s", "-o", "/dev/null", "-w", "%{size_download} %{time_total}", url}, 30)) return -1;
    const size_t space = curl.text.find(' ');
    if (space == std::string::npos || curl.text.substr(0, space) != std::to_string(kBodySize)) return -1;
    return std::stod(curl.text.substr(space + 1));
}

std::string CurlUrl() { return "http://127.0.0.1:" + std::to_string(Server().Port()) + "/body.bin"; }

void BM_Curl(benchmark::State& state) {
    const std::string url = CurlUrl();
    for (auto _ : state) {
        const double seconds = CurlFetch(url);
        if (seconds < 0) {
            state.SkipWithError("curl failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Our fetch and curl's in each iteration; "ratio" is ours over curl's own time (target: at most 2).
void BM_TransportAndCodecRatio(benchmark::State& state) {
    httptest::Lighttpd& server = Server();
    httptest::HttpLink link(server.Port());
    const std::wstring url = server.Url("/body.bin");
    const std::string curlUrl = CurlUrl();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const httptest::Answer a = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, url));
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double seconds = CurlFetch(curlUrl);
        if (a.status != ZRN_STATUS_OK || a.body.size() != kBodySize || seconds < 0) {
            state.SkipWithError("a fetch failed");
            break;
        }
        theirs += seconds;
    }
    const double n = state.iterations() ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["curl_ms"] = theirs / n * 1e3;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["target"] = 2;
}
BENCHMARK(BM_TransportAndCodecRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
